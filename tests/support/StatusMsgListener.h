#pragma once

// statusmsg --listen: another program's status window, in its own process. It prints a line for each
// message it receives, to a file rather than a pipe: a long line must not block it while this process
// sends.

#include "common/platform/windows/WindowMessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>

inline const QString StatusMsgProgram = QStringLiteral(TARVEL_BIN_DIR "/statusmsg");

class StatusMsgListener
{
public:
    // extra: more statusmsg options, such as --answer or --result.
    explicit StatusMsgListener(const QString &title, const QStringList &extra = {}) : m_title(title)
    {
        m_output.open();
        m_process.setStandardOutputFile(m_output.fileName());
        m_process.start(StatusMsgProgram, QStringList {QStringLiteral("--listen"), title} + extra);
    }
    ~StatusMsgListener()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(3000);
        }
    }
    StatusMsgListener(const StatusMsgListener &) = delete;
    StatusMsgListener &operator=(const StatusMsgListener &) = delete;

    // True once its window can be found.
    bool waitUntilFound()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            if (platform::FindWindow(m_title))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    // The next line not yet taken, or an empty text when none comes in time.
    QString nextLine(int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            m_pending += m_output.readAll();
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = m_pending.left(end);
                m_pending.remove(0, end + 1);
                return QString::fromUtf8(line);
            }
            if (clock.elapsed() > timeoutMs)
                return {};
            QTest::qWait(5);
        }
    }

    // Every line printed so far, whether taken or not.
    QStringList lines() const
    {
        QFile file(m_output.fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QProcess &process() { return m_process; }

private:
    QString m_title;
    QTemporaryFile m_output;
    QByteArray m_pending;
    QProcess m_process;
};
