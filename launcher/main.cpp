#include <shell/basExplorer.h>

#include <QApplication>

int main(int argc, char *argv[])
{
    // The HTML engine shares its GL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qellauncher"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tarvel Explorer Standard"));
    // The hub is never shown; the launcher ends when its last form unloads.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!launcher::basExplorer::Main())
        return 0;
    return QApplication::exec();
}
