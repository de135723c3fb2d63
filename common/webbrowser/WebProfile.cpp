/*
 * Builds the program's engine profile and the folders it keeps its data in. PrepareWebEngine sets
 * application-wide options before the application object exists. WebEngineProfile creates the
 * profile lazily on first call, parented to the application object, and forgets it when that
 * object deletes it, so a later call builds a new one. The folder functions fall back to this
 * program's name when given none.
 */
#include "common/webbrowser/WebProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWebEngineProfile>

namespace webbrowser {
namespace {

QString programName(const QString &program)
{
    // An empty name stands for this program, so the folders match the profile's own name.
    return program.isEmpty() ? QCoreApplication::applicationName() : program;
}

} // namespace

void PrepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine describes its whole set-up at every start: for whoever asks for it
    // (QT_LOGGING_RULES="qt.webenginecontext.info=true" overrides this), not for every terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

QString WebEngineCacheFolder(const QString &program)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tarvel/")
           + programName(program);
}

QString WebEngineStorageFolder(const QString &program)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarvel/")
           + programName(program);
}

QWebEngineProfile *WebEngineProfile()
{
    static QWebEngineProfile *profile = nullptr;
    if (!profile) {
        const QString program = programName({});
        // Parented to the application instance, so the profile is deleted along with it.
        profile = new QWebEngineProfile(program, QCoreApplication::instance());
        // mkpath also makes missing parent folders; a failure here is not checked.
        QDir().mkpath(WebEngineStorageFolder(program));
        QDir().mkpath(WebEngineCacheFolder(program));
        profile->setPersistentStoragePath(WebEngineStorageFolder(program));
        profile->setCachePath(WebEngineCacheFolder(program));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        // Clearing the static pointer on destruction keeps a later call from returning a deleted
        // profile.
        QObject::connect(profile, &QObject::destroyed, [] { profile = nullptr; });
    }
    return profile;
}

} // namespace webbrowser
