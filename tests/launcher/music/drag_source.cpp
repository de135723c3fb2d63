// Another program to drag files from: a window titled "Drag Source" that, when the mouse is pressed
// in it, drags the files named on its command line as file URLs. Usage:
//   drag_source X Y FILE...
// puts the 200 x 100 window at X, Y; prints "shown" once it is on the screen, "dragging" when a drag
// starts, "action N" each time the window under the pointer changes what it would take (1 copy, 0
// none) and "dropped N" when the drag ends (N the drop action taken).
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource final : public QWidget
{
public:
    explicit DragSource(const QList<QUrl> &urls) : m_urls(urls) { setWindowTitle(QStringLiteral("Drag Source")); }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        // The drag starts at the press: the pointer that moves on from here carries it.
        auto *mime = new QMimeData;
        mime->setUrls(m_urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            std::printf("action %d\n", int(action));
            std::fflush(stdout);
        });
        std::printf("dragging\n");
        std::fflush(stdout);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("dropped %d\n", int(action));
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: drag_source X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (const QString &file : arguments.mid(3))
        urls << QUrl::fromLocalFile(file);
    DragSource window(urls);
    window.setGeometry(arguments[1].toInt(), arguments[2].toInt(), 200, 100);
    window.show();
    QTimer::singleShot(0, &window, [] {
        std::printf("shown\n");
        std::fflush(stdout);
    });
    return app.exec();
}
