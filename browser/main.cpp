// tvb, the game browser.
#include "browser/shell/Main.h"
#include "browser/shell/basExplorer.h"

#include "common/gui/Form.h"
#include "common/gui/MessageBox.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("tvb"));
    webbrowser::PrepareWebEngine();
    QApplication app(argc, argv);
    // Not Qt's display name: Qt would append it to every window title.
    platform::SetProgramTitle(browser::basExplorer::BrowserApplication);
    QApplication::setWindowIcon(browser::basExplorer::ProgramIcon());
    // The program ends with its last loaded window (the status window stays hidden), not its last
    // visible one.
    QApplication::setQuitOnLastWindowClosed(false);

    // The command line as one text, without the program's path (and without Qt's own options).
    browser::basExplorer::CommandLine = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
    browser::Main();
    if (platform::Form::Forms().isEmpty())
        return 0;
    return app.exec();
}
