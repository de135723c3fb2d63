#include "common/platform/windows/SingleInstance.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/windows/RuntimeFolder.h"

#include <QLockFile>

namespace platform {

SingleInstance::SingleInstance(const QString &programName) : m_programName(programName) { }

SingleInstance::~SingleInstance() = default;

SingleInstance::Result SingleInstance::Acquire()
{
    if (m_lock && m_lock->isLocked())
        return {Outcome::Held, 0, {}};
    QString folder;
    try {
        folder = RuntimeFolder();
    } catch (const basic::RuntimeError &error) {
        m_lock.reset();
        return {Outcome::FolderRefused, error.number(), error.description()};
    }
    const QString path = folder + QLatin1Char('/') + m_programName + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(path);
    // A lock file whose process is gone is removed by QLockFile itself; a live one is never stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return {Outcome::Held, 0, {}};
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return {Outcome::HeldByOther, 0, {}};
    case QLockFile::PermissionError:
        return {Outcome::FolderRefused, basic::ErrPermissionDenied,
                QStringLiteral("Permission denied: the lock file ") + path + QStringLiteral(" cannot be created in ")
                    + folder};
    default:
        return {Outcome::FolderRefused, basic::ErrPathFileAccess,
                QStringLiteral("Path/File access error: the lock file ") + path
                    + QStringLiteral(" cannot be created or read")};
    }
}

bool SingleInstance::tryLock()
{
    const Result result = Acquire();
    // Only a refused folder throws here (no lock file was tried); a lock file that cannot be made
    // counts as not taken.
    if (result.outcome == Outcome::FolderRefused && !m_lock)
        throw basic::RuntimeError(result.errorNumber, result.description);
    return result.outcome == Outcome::Held;
}

} // namespace platform
