#include "common/platform/store/Settings.h"

#include "common/platform/store/IniDocument.h"
#include "common/basic/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {
namespace {

// Settings files are small; anything larger is not ours and is not read whole.
constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

QString configHome()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.config");
    return home;
}

IniDocument load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSettingsFileSize)
        return {};
    return IniDocument::parse(file.readAll());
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

QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue)
{
    if (!isSafeApplicationName(application))
        return defaultValue;
    return load(SettingsFilePath(application)).value(section, key).value_or(defaultValue);
}

void WriteSetting(const QString &application, const QString &section, const QString &key, const QString &text)
{
    if (!isSafeApplicationName(application))
        throw RuntimeError(ErrInvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    const QString path = SettingsFilePath(application);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw RuntimeError(ErrPathNotFound, QStringLiteral("Path not found"));
    IniDocument doc = load(path);
    doc.setValue(section, key, text);
    // Written whole to a new file and renamed over the old one: a crash leaves one or the other.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(doc.serialize()) < 0 || !file.commit())
        throw RuntimeError(ErrPathFileAccess, QStringLiteral("Path/File access error"));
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
    throw RuntimeError(ErrTypeMismatch, QStringLiteral("Type mismatch"));
}

} // namespace platform
