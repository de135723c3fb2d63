#include <shell/basExplorer.h>
#include <platform/MessageBox.h>
#include <webbrowser/WebProfile.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    platform::PrepareWebEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qellauncher"));
    platform::SetProgramTitle(QStringLiteral("Tarvel Explorer Standard"));
    // The hub is never shown; the launcher ends when its last form unloads.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!launcher::basExplorer::Main())
        return 0;
    return QApplication::exec();
}
