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
    // What Acquire found.
    enum class Outcome {
        Held, // this process holds the lock (now, or already did)
        HeldByOther, // another live process of the program holds it
        FolderRefused // no lock could be taken: the runtime folder or the lock file in it is unusable
    };
    struct Result
    {
        Outcome outcome = Outcome::HeldByOther;
        // FolderRefused only: a run-time error number (75 path/file access, 76 path not found, 70
        // permission denied) and a description that names the folder and what is wrong with it.
        int errorNumber = 0;
        QString description;
    };

    explicit SingleInstance(const QString &programName);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Takes the lock, or says why not. Never throws: a refused runtime folder is not "another
    // instance", and the caller reports it as the failure it is.
    Result Acquire();

    // True when this process now holds the lock (or already did). A refused runtime folder throws
    // its basic::RuntimeError; a lock file that cannot be made counts as not taken.
    bool tryLock();

private:
    QString m_programName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
