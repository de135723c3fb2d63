#pragma once

#include <QString>
#include <QStringList>

// jpegenc's command line: its options, and how problems are told.
namespace jpegenc {

inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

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

// The arguments with the program's name first. Returns an empty text on success, else what is wrong.
QString ParseArguments(const QStringList &arguments, Options &options);

// "jpegenc: text" on the standard error.
void PrintError(const QString &text);

// The problem, if any, and the usage line; the exit status for a wrong command line.
// The usage text, for --help and after a wrong command line.
extern const char UsageText[];

int Usage(const QString &problem);

} // namespace jpegenc
