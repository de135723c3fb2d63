// Writes the benchmark's screenshot-like picture to a file, for timing whole encoder processes
// (bench/jpeg/whole-process) on the same pixels the in-memory benchmark uses.
//
//   bench_jpeg_picture OUTPUT [WIDTHxHEIGHT]      (1920x1080 when left out; the format follows
//                                                  OUTPUT's suffix: .ppm, .png, ...)

#include "bench/jpeg/ScreenshotPicture.h"
#include "bench/support/BenchReport.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_jpeg_picture OUTPUT [WIDTHxHEIGHT]\n"
                      "Writes bench_jpeg's screenshot-like picture (1920x1080) to OUTPUT (PPM or PNG by its\n"
                      "ending), for timing whole encoder processes (bench/jpeg/whole-process).\n");
    // The picture is drawn into memory: no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr, "usage: bench_jpeg_picture OUTPUT [WIDTHxHEIGHT]\n");
        return 2;
    }
    QSize size(1920, 1080);
    if (arguments.size() == 3) {
        static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+)$"));
        const QRegularExpressionMatch match = pattern.match(arguments[2]);
        if (!match.hasMatch() || match.captured(1).toInt() < 1 || match.captured(2).toInt() < 1) {
            std::fprintf(stderr, "bench_jpeg_picture: the size must be WIDTHxHEIGHT\n");
            return 2;
        }
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    if (!MakeScreenshotPicture(size).save(arguments[1])) {
        std::fprintf(stderr, "bench_jpeg_picture: cannot write %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
