#include "launcher/shell/Main.h"
#include "common/basic/ProgramUsage.h"
#include "common/gui/MessageBox.h"
#include "common/webbrowser/WebProfile.h"
#include "launcher/shell/frmStatus.h"

#include <QApplication>

namespace {

const char Usage[] = "Usage: qellauncher [-debug] [-safe]\n"
                     "Tarvel Explorer Standard, the Emberhold launcher: the login window with the game's news,\n"
                     "a tray menu, background music, screenshots and the game browser tvb.\n"
                     "\n"
                     "  -debug     log the requests sent to the game site in logged.log\n"
                     "  -safe      do not ask about safe mode after an interrupted start\n"
                     "  --help     show this text and end\n"
                     "  --version  show the version and end\n"
                     "\n"
                     "The game site's addresses come from the file named by TARVEL_SITES, else sites.ini beside\n"
                     "the program; settings are in $XDG_CONFIG_HOME/tarvel/.\n";

} // namespace

int main(int argc, char *argv[])
{
    if (basic::AnswerUsageOptions(argc, argv, Usage, "qellauncher"))
        return 0;
    webbrowser::PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qellauncher"));
    gui::SetProgramTitle(QStringLiteral("Tarvel Explorer Standard"));
    // The flame for every window without an icon of its own: the login window has no owner to
    // take it from.
    QApplication::setWindowIcon(launcher::frmStatus::ProgramIcon());
    // The hub is never shown; the launcher ends when its last form unloads.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!launcher::basExplorer::Main())
        return 0;
    return QApplication::exec();
}
