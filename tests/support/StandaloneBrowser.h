#pragma once

// The game browser started by itself (no -wait), as a player starts it, for process tests on the
// shared display: a copy of the program in the test's folder, so that its message log lands there;
// the message box seam's file named in its environment; its frame found once the window manager
// shows it.

#include "tests/support/DesktopInput.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

class StandaloneBrowser
{
public:
    // The frame's title when no launcher has given it one.
    static inline const QString FrameTitle = QStringLiteral("Tarvel Browser");

    // Copies the program into the folder; false when it cannot.
    bool install(const QString &folder)
    {
        m_program = QDir(folder).filePath(QStringLiteral("tvb"));
        m_boxes = QDir(folder).filePath(QStringLiteral("boxes.jsonl"));
        QFile::remove(m_program);
        return QFile::copy(QStringLiteral(TARVEL_BIN_DIR "/tvb"), m_program);
    }

    // A variable for the next start (another test seam's file, for one).
    void setEnvironment(const QString &name, const QString &value) { m_extra.insert(name, value); }

    // Starts the copy; false when it does not run.
    bool launch()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
        env.insert(m_extra);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(m_program, {});
        if (m_process.waitForStarted())
            return true;
        qWarning("tvb did not start: %s", qPrintable(m_process.errorString()));
        return false;
    }

    // Starts the copy and returns its frame's window once the window manager shows it, or empty.
    QString start(int timeoutMs)
    {
        if (!launch())
            return {};
        const qint64 pid = m_process.processId();
        // The frame as the looks found it: a later look of its own could miss it, since a window
        // that goes while xdotool searches (a tooltip, a menu) can cut that search short.
        QString frame;
        const bool shown = desktop::waitSteadily(
            [pid, &frame] {
                const QStringList frames = WindowManager::windowsTitled(pid, FrameTitle);
                frame = frames.size() == 1 ? frames.first() : QString();
                return !frame.isEmpty();
            },
            timeoutMs);
        if (!shown) {
            qWarning("tvb showed no frame (running: %d)", int(m_process.state() == QProcess::Running));
            return {};
        }
        return frame;
    }

    // Ends it as a crash would: nothing of its own unload runs.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    QString program() const { return m_program; }
    // The file of the message boxes it showed (tests/support/RecordedBoxes.h reads it).
    QString boxes() const { return m_boxes; }

private:
    QString m_program;
    QString m_boxes;
    QProcessEnvironment m_extra;
    QProcess m_process;
};
