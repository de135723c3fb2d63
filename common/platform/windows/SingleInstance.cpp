#include "common/platform/windows/SingleInstance.h"

#include "common/platform/windows/RuntimeFolder.h"

#include <QLockFile>

namespace platform {

SingleInstance::SingleInstance(const QString &programName) : m_programName(programName) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(RuntimeFolder() + QLatin1Char('/') + m_programName + QStringLiteral(".lock"));
    // A lock file whose process is gone is removed by QLockFile itself; a live one is never stale.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

} // namespace platform
