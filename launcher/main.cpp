#include "launcher/shell/basExplorer.h"
#include "common/gui/MessageBox.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    webbrowser::PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qellauncher"));
    platform::SetProgramTitle(QStringLiteral("Tarvel Explorer Standard"));
    // The hub is never shown; the launcher ends when its last form unloads.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!launcher::basExplorer::Main())
        return 0;
    return QApplication::exec();
}
