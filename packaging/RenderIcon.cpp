// Renders a picture (the launcher's SVG icon) as square PNG files for the desktop's icon theme.
// Usage: RenderIcon <input> <output prefix> <size>...   writes <output prefix>-<size>.png
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: RenderIcon <input> <output prefix> <size>...\n");
        return 2;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0)
            return 2;
        // Read anew for each size: a vector picture is drawn at the size asked, not scaled afterwards.
        QImageReader reader(args.at(1));
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "RenderIcon: %s: %s\n", qPrintable(args.at(1)), qPrintable(reader.errorString()));
            return 1;
        }
        if (!image.convertToFormat(QImage::Format_ARGB32).save(args.at(2) + QStringLiteral("-%1.png").arg(size), "PNG"))
            return 1;
    }
    return 0;
}
