#include "common/platform/store/Settings.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/store/IniDocument.h"
#include "common/platform/store/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace platform {
namespace {

// The files found unreadable in this run, each with the settings the program uses instead.
QHash<QString, IniDocument> &refusedStores()
{
    static QHash<QString, IniDocument> stores;
    return stores;
}

struct Reporting
{
    SettingsReporter reporter;
    QStringList waiting; // told as soon as a reporter is set
};

Reporting &reporting()
{
    static Reporting state;
    return state;
}

QString problemText(const QString &path, const QString &problem)
{
    return QStringLiteral("The settings file \"") + QDir::toNativeSeparators(path)
           + QStringLiteral("\" cannot be read: ") + problem
           + QStringLiteral(".\r\n\r\nThe program runs on its default settings this time and leaves that file "
                            "as it is.");
}

void report(const QString &prompt)
{
    qWarning("%s", qPrintable(QString(prompt).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))));
    Reporting &state = reporting();
    if (state.reporter)
        state.reporter(prompt);
    else
        state.waiting << prompt;
}

QString configHome()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.config");
    return home;
}

// The store of a file: what the file holds (empty when it is missing). A file that cannot be read
// is replaced by a store in memory, once, and the problem is told; `inMemory` then points at it.
IniDocument load(const QString &path, IniDocument **inMemory)
{
    auto refused = refusedStores().find(path);
    if (refused == refusedStores().end()) {
        const RegularFileContent content = ReadRegularFile(path, MaxSettingsFileSize);
        if (content.status != RegularFileContent::Refused)
            return IniDocument::parse(content.bytes);
        refused = refusedStores().insert(path, IniDocument());
        report(problemText(path, content.problem));
    }
    *inMemory = &refused.value();
    return *refused;
}

bool isSafeApplicationName(const QString &application)
{
    return !application.isEmpty() && !application.contains(QLatin1Char('/')) && application != QLatin1String(".")
           && application != QLatin1String("..");
}

} // namespace

QString SettingsFilePath(const QString &application)
{
    return configHome() + QStringLiteral("/tarvel/") + application + QStringLiteral(".ini");
}

QString ReadSetting(const QString &application, const QString &section, const QString &key, const QString &defaultValue)
{
    if (!isSafeApplicationName(application))
        return defaultValue;
    IniDocument *inMemory = nullptr;
    return load(SettingsFilePath(application), &inMemory).value(section, key).value_or(defaultValue);
}

void WriteSetting(const QString &application, const QString &section, const QString &key, const QString &text)
{
    if (!isSafeApplicationName(application))
        throw basic::RuntimeError(basic::ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    const QString path = SettingsFilePath(application);
    IniDocument *inMemory = nullptr;
    IniDocument doc = load(path, &inMemory);
    if (inMemory) {
        // Writing would put a near-empty file in place of one that we could not read.
        inMemory->setValue(section, key, text);
        return;
    }
    // The same text again changes nothing on disk: no rewrite (a login writes the remembered name
    // every time, and a synced rewrite costs tens of milliseconds before the game opens).
    if (doc.value(section, key) == text && QFileInfo(path).isFile())
        return;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw basic::RuntimeError(basic::ErrPathNotFound, QStringLiteral("Path not found"));
    doc.setValue(section, key, text);
    // Written whole to a new file and renamed over the old one: a crash leaves one or the other.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(doc.serialize()) < 0 || !file.commit())
        throw basic::RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error"));
}

SettingsReporter SetSettingsReporter(SettingsReporter reporter)
{
    Reporting &state = reporting();
    SettingsReporter previous = std::exchange(state.reporter, std::move(reporter));
    if (state.reporter) {
        const QStringList waiting = std::exchange(state.waiting, {});
        for (const QString &prompt : waiting)
            state.reporter(prompt);
    }
    return previous;
}

void ResetSettingsProblems()
{
    refusedStores().clear();
    reporting().waiting.clear();
}

double ReadAsNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

bool ReadAsTruthValue(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // A plain decimal number only: toDouble() alone would also take "inf" and "nan".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (number.match(trimmed).hasMatch())
        return trimmed.toDouble() != 0;
    throw basic::RuntimeError(basic::ErrTypeMismatch, QStringLiteral("Type mismatch"));
}

} // namespace platform
