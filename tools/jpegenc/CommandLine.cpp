/*
 * Turns jpegenc's arguments into Options. Each of -q, -s and -c consumes the next argument. Any
 * other argument is positional unless it starts with '-' and is longer than one character, and
 * exactly two positionals are needed. Problems come back as text rather than ending the program,
 * so the caller can pass them to Usage, which prints them with the usage text and returns
 * ExitUsage.
 */
#include "tools/jpegenc/CommandLine.h"

#include <QRegularExpression>
#include <cstdio>

namespace jpegenc {
namespace {

bool ParseInteger(const QString &text, int &value)
{
    bool ok = false;
    // value is written even when parsing fails; toInt leaves it 0 then.
    value = text.toInt(&ok);
    return ok;
}

bool ParseSampling(const QString &text, int (&factors)[6])
{
    // Six digit groups in a fixed shape: "2x2,1x1,1x1" gives {2, 2, 1, 1, 1, 1}. Digit strings too
    // large for int still fail in ParseInteger.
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

} // namespace

QString ParseArguments(const QStringList &arguments, Options &options)
{
    QStringList positional;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Checked before ++i, so an option given last reports its own error instead of reading
        // past the list.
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
    // Both too few and too many positionals get this text, e.g. a single file name or three.
    if (positional.size() != 2)
        return QStringLiteral("INPUT and OUTPUT are needed");
    options.input = positional[0];
    options.output = positional[1];
    return {};
}

void PrintError(const QString &text)
{
    std::fprintf(stderr, "jpegenc: %s\n", qPrintable(text));
}

const char UsageText[] = "usage: jpegenc [-q QUALITY] [-s H1xV1,H2xV2,H3xV3] [-c COMMENT] INPUT OUTPUT\n"
                         "Encodes a PPM (P6) or PNG picture with the launcher's JPEG encoder.\n"
                         "  -q QUALITY          1..100 (75)\n"
                         "  -s H1xV1,H2xV2,H3xV3  sampling factors of Y, Cb, Cr (2x2,1x1,1x1); 1x1,0x0,0x0: grayscale\n"
                         "  -c COMMENT          a comment segment (ASCII)\n"
                         "  --help              show this text and end\n"
                         "OUTPUT must not exist: the encoder never writes over a file.\n";

int Usage(const QString &problem)
{
    if (!problem.isEmpty())
        PrintError(problem);
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

} // namespace jpegenc
