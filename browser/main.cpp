// tvb, the game browser.
#include "browser/shell/Main.h"
#include "browser/base/basExplorer.h"

#include "common/basic/ProgramUsage.h"
#include "common/gui/Form.h"
#include "common/gui/MessageBox.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QStringList>

namespace {

const char Usage[] = "Usage: tvb [-wait | ADDRESS]\n"
                     "Tarvel Browser, the Emberhold game browser: the game's pages in tabs.\n"
                     "\n"
                     "  (nothing)  open the game site's home page, with a tray icon whose menu has Exit\n"
                     "  ADDRESS    open that http: address in the first tab\n"
                     "  -wait      show nothing and wait for the launcher's commands\n"
                     "  --help     show this text and end\n"
                     "  --version  show the version and end\n"
                     "\n"
                     "The game site's addresses come from the file named by TARVEL_SITES, else sites.ini beside\n"
                     "the program; settings are in $XDG_CONFIG_HOME/tarvel/.\n";

} // namespace

int main(int argc, char *argv[])
{
    if (basic::AnswerUsageOptions(argc, argv, Usage, "tvb"))
        return 0;
    QCoreApplication::setApplicationName(QStringLiteral("tvb"));
    webbrowser::PrepareWebEngine();
    QApplication app(argc, argv);
    // Not Qt's display name: Qt would append it to every window title.
    gui::SetProgramTitle(browser::basExplorer::BrowserApplication);
    QApplication::setWindowIcon(browser::basExplorer::ProgramIcon());
    // The program ends with its last loaded window (the status window stays hidden), not its last
    // visible one.
    QApplication::setQuitOnLastWindowClosed(false);

    // The command line as one text, without the program's path (and without Qt's own options).
    browser::basExplorer::CommandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    browser::Main();
    if (gui::Form::Forms().isEmpty())
        return 0;
    return app.exec();
}
