#pragma once

// A PulseAudio daemon of this process's own whose only sink is a null sink: what the programs play
// there can be recorded from its monitor ("null.monitor") with parec. The daemon listens in
// $XDG_RUNTIME_DIR (or a temporary folder), and this process's sound clients are pointed at it
// through PULSE_SERVER. It ends with the object. Runs as root too (with a warning from the daemon).

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

class NullSink
{
public:
    NullSink() = default;
    ~NullSink() { stop(); }
    NullSink(const NullSink &) = delete;
    NullSink &operator=(const NullSink &) = delete;

    static constexpr const char *Monitor = "null.monitor";

    // Starts the daemon and waits (at most 20 s) until it takes connections and its sink runs.
    bool start(QString *error)
    {
        QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo(runtime).isWritable()) {
            if (!m_ownFolder.isValid()) {
                *error = QStringLiteral("no folder for the daemon");
                return false;
            }
            runtime = m_ownFolder.path();
        }
        const QString folder = runtime + QStringLiteral("/tarvel-null-sink");
        QDir().mkpath(folder);
        m_socket = folder + QStringLiteral("/native");
        QFile::remove(m_socket);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Neither the X display nor a session bus: the daemon reaches for nothing but its modules.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(folder + QStringLiteral("/daemon.log"));
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--high-priority=no"),
                        QStringLiteral("--realtime=no"),
                        QStringLiteral("--load=module-null-sink sink_name=null rate=44100 channels=2"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_socket});
        if (!m_daemon.waitForStarted(5000)) {
            *error = QStringLiteral("pulseaudio does not start: ") + m_daemon.errorString();
            return false;
        }
        for (int i = 0; i < 200 && !QFileInfo::exists(m_socket); ++i) {
            if (m_daemon.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        if (!QFileInfo::exists(m_socket)) {
            *error = QStringLiteral("pulseaudio did not open its socket; see ") + folder
                     + QStringLiteral("/daemon.log");
            stop();
            return false;
        }
        // An idle null sink renders in blocks of up to 2 s, and a stream that comes in the middle of one
        // waits for its end. A listener asking for a short latency, kept on the monitor for the
        // sink's life, keeps the blocks short; once a second listener hears the first sound, the
        // sink plays what it is given at once.
        m_keepAwake.setStandardOutputFile(QProcess::nullDevice());
        m_keepAwake.start(QStringLiteral("parec"), recorderArguments());
        QProcess probe;
        probe.start(QStringLiteral("parec"), recorderArguments());
        const bool running = m_keepAwake.waitForStarted(5000) && probe.waitForReadyRead(10000);
        probe.kill();
        probe.waitForFinished(2000);
        if (!running) {
            *error = QStringLiteral("the null sink's monitor yields nothing");
            stop();
            return false;
        }
        qputenv("PULSE_SERVER", address().toLocal8Bit());
        return true;
    }

    QString address() const { return QStringLiteral("unix:") + m_socket; }

    void stop()
    {
        if (m_keepAwake.state() != QProcess::NotRunning) {
            m_keepAwake.kill();
            m_keepAwake.waitForFinished(2000);
        }
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(2000);
        }
    }

    // Points this process's sound clients at a server that is not there.
    static void PointAtNoServer() { qputenv("PULSE_SERVER", "unix:/nonexistent/tarvel/pulse/native"); }

private:
    QStringList recorderArguments() const
    {
        return {QStringLiteral("--server=") + address(), QStringLiteral("--device=") + QString::fromLatin1(Monitor),
                QStringLiteral("--raw"), QStringLiteral("--latency-msec=10")};
    }

    QTemporaryDir m_ownFolder;
    QProcess m_daemon;
    QProcess m_keepAwake;
    QString m_socket;
};
