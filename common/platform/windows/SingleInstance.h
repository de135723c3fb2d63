#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace platform {

// Holds a per-user lock for one program while it runs; a second process of the same program and user
// cannot take it. A lock left by a process that died is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when this process now holds the lock (or already did).
    bool tryLock();

private:
    QString m_programName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
