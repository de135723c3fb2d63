#pragma once

// A headless Wayland compositor (weston) for a test: its own runtime folder and socket, started
// before and ended after the programs that use it. Plain POSIX, so that a test's main() can start it
// before the application object exists (Qt picks its platform then).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

class WestonSession
{
public:
    WestonSession() = default;
    ~WestonSession() { stop(); }
    WestonSession(const WestonSession &) = delete;
    WestonSession &operator=(const WestonSession &) = delete;

    // Empty when weston and Qt's Wayland platform plugin are both there, else what is missing.
    static QString missing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
            return QStringLiteral("weston");
        const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
        if (!QFileInfo::exists(platforms + QStringLiteral("libqwayland-generic.so")))
            return QStringLiteral("Qt's Wayland platform plugin (qt6-wayland)");
        return {};
    }

    // Starts weston with XDG_RUNTIME_DIR = runtimeFolder (made, private) and waits up to 10 s for its
    // socket. Its log goes to runtimeFolder/../weston.log. False when it did not come up.
    bool start(const QString &runtimeFolder, const QString &socketName = QStringLiteral("tarvel-wayland"))
    {
        m_socket = runtimeFolder + QLatin1Char('/') + socketName;
        m_log = QFileInfo(runtimeFolder).absolutePath() + QStringLiteral("/weston.log");
        if (!QDir().mkpath(runtimeFolder) || ::chmod(QFile::encodeName(runtimeFolder).constData(), 0700) != 0)
            return false;

        std::vector<QByteArray> environment;
        for (char **entry = environ; *entry; ++entry) {
            const QByteArray pair(*entry);
            // Its runtime folder is its own; no X display to fall back on.
            if (!pair.startsWith("XDG_RUNTIME_DIR=") && !pair.startsWith("DISPLAY=")
                && !pair.startsWith("WAYLAND_DISPLAY="))
                environment.push_back(pair);
        }
        environment.push_back("XDG_RUNTIME_DIR=" + QFile::encodeName(runtimeFolder));
        const std::vector<QByteArray> arguments {"weston",
                                                 "--backend=headless-backend.so",
                                                 "--socket=" + socketName.toUtf8(),
                                                 "--idle-time=0",
                                                 "--no-config",
                                                 "--width=1280",
                                                 "--height=1024",
                                                 "--log=" + QFile::encodeName(m_log)};
        std::vector<char *> argv, envp;
        for (const QByteArray &argument : arguments)
            argv.push_back(const_cast<char *>(argument.constData()));
        argv.push_back(nullptr);
        for (const QByteArray &pair : environment)
            envp.push_back(const_cast<char *>(pair.constData()));
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&m_pid, "weston", &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) {
            m_pid = 0;
            return false;
        }
        for (int waited = 0; waited < 10000; waited += 50) {
            if (QFileInfo(m_socket).exists())
                return true;
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return false;
            }
            QThread::msleep(50);
        }
        return false;
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int waited = 0; waited < 5000; waited += 50) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            QThread::msleep(50);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    // Still running (it did not end by itself).
    bool running()
    {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            m_pid = 0;
        return m_pid > 0;
    }

    // The socket's full path: a WAYLAND_DISPLAY that works from any runtime folder.
    const QString &socketPath() const { return m_socket; }
    const QString &logPath() const { return m_log; }

    // Qt in this process goes to the compositor (call before the application object exists).
    void useInThisProcess() const
    {
        qputenv("QT_QPA_PLATFORM", "wayland");
        qputenv("WAYLAND_DISPLAY", QFile::encodeName(m_socket));
        qunsetenv("DISPLAY");
    }

    // The environment for programs that are to run on the compositor, and only there.
    QProcessEnvironment programEnvironment(QProcessEnvironment environment) const
    {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        environment.remove(QStringLiteral("DISPLAY"));
        return environment;
    }

private:
    pid_t m_pid = 0;
    QString m_socket;
    QString m_log;
};
