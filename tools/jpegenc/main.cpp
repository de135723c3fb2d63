// jpegenc: encodes a PPM (P6) or PNG picture with the launcher's JPEG encoder, for checks and
// benchmarks. See README.md beside this file.

#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/cJpeg.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

void PrintError(const QString &text)
{
    std::fprintf(stderr, "jpegenc: %s\n", qPrintable(text));
}

int Usage(const QString &problem)
{
    if (!problem.isEmpty())
        PrintError(problem);
    std::fprintf(stderr, "usage: jpegenc [-q QUALITY] [-s H1xV1,H2xV2,H3xV3] [-c COMMENT] INPUT OUTPUT\n");
    return ExitUsage;
}

struct Options
{
    bool hasQuality = false;
    int quality = 0;
    bool hasSampling = false;
    int sampling[6] = {};
    bool hasComment = false;
    QString comment;
    QString input;
    QString output;
};

bool ParseInteger(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

bool ParseSampling(const QString &text, int (&factors)[6])
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)x(\\d+),(\\d+)x(\\d+),(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 0; i < 6; ++i) {
        if (!ParseInteger(match.captured(i + 1), factors[i]))
            return false;
    }
    return true;
}

// Returns an empty text on success, else what is wrong.
QString ParseArguments(const QStringList &arguments, Options &options)
{
    QStringList positional;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("-q")) {
            if (!hasValue || !ParseInteger(arguments[++i], options.quality))
                return QStringLiteral("-q needs a whole number");
            options.hasQuality = true;
        } else if (argument == QLatin1String("-s")) {
            if (!hasValue || !ParseSampling(arguments[++i], options.sampling))
                return QStringLiteral("-s needs H1xV1,H2xV2,H3xV3");
            options.hasSampling = true;
        } else if (argument == QLatin1String("-c")) {
            if (!hasValue)
                return QStringLiteral("-c needs a text");
            options.comment = arguments[++i];
            options.hasComment = true;
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return QStringLiteral("unknown option ") + argument;
        } else {
            positional.append(argument);
        }
    }
    if (positional.size() != 2)
        return QStringLiteral("INPUT and OUTPUT are needed");
    options.input = positional[0];
    options.output = positional[1];
    return {};
}

// PPM of type P6 or PNG, read through Qt.
QImage ReadPicture(const QString &path, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString();
        return {};
    }
    const QByteArray head = file.peek(8);
    const bool ppm = head.startsWith("P6");
    const bool png = head.startsWith("\x89PNG\r\n\x1a\n");
    if (!ppm && !png) {
        problem = path + QStringLiteral(" is neither a PPM (P6) nor a PNG file");
        return {};
    }
    QImageReader reader(&file, ppm ? "ppm" : "png");
    QImage picture = reader.read();
    if (picture.isNull()) {
        problem = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + reader.errorString();
        return {};
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

int Encode(const Options &options)
{
    QString problem;
    const QImage picture = ReadPicture(options.input, problem);
    if (picture.isNull()) {
        PrintError(problem);
        return ExitFailure;
    }

    launcher::cJpeg jpeg;
    if (options.hasQuality) {
        if (options.quality < 1 || options.quality > 100)
            PrintError(QStringLiteral("quality %1 is outside 1..100 and is ignored").arg(options.quality));
        jpeg.SetQuality(options.quality);
    }
    if (options.hasSampling) {
        const int *f = options.sampling;
        jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
    }
    if (options.hasComment)
        jpeg.SetComment(options.comment);

    if (jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0) != 0) {
        PrintError(QStringLiteral("SampleHDC returned 1: the working bitmap cannot be made"));
        return ExitFailure;
    }
    switch (jpeg.SaveFile(options.output)) {
    case 0:
        return 0;
    case 1:
        PrintError(QStringLiteral("SaveFile returned 1: the file name is empty"));
        return ExitFailure;
    case 2:
        PrintError(QStringLiteral("SaveFile returned 2: ") + options.output + QStringLiteral(" already exists"));
        return ExitFailure;
    default:
        PrintError(QStringLiteral("SaveFile failed"));
        return ExitFailure;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    const QString problem = ParseArguments(QCoreApplication::arguments(), options);
    if (!problem.isEmpty())
        return Usage(problem);
    try {
        return Encode(options);
    } catch (const platform::RuntimeError &error) {
        PrintError(platform::ErrText(error));
        return ExitFailure;
    }
}
