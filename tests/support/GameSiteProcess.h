#pragma once

// Starts tools/gamesite on a free port for a test and reads its request log.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

class GameSiteProcess
{
public:
    GameSiteProcess() = default;
    ~GameSiteProcess() { stop(); }
    GameSiteProcess(const GameSiteProcess &) = delete;
    GameSiteProcess &operator=(const GameSiteProcess &) = delete;

    // False when the site did not come up within 10 s. Port 0 takes a free one; another is the port
    // of a site stopped before, started again.
    bool start(quint16 port = 0)
    {
        m_logPath = m_dir.path() + QStringLiteral("/requests.jsonl");
        m_process.start(QStringLiteral(TARVEL_BIN_DIR "/gamesite"),
                        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--log"), m_logPath});
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray line;
        QElapsedTimer clock;
        clock.start();
        while (!line.contains('\n') && clock.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            line += m_process.readAllStandardOutput();
        }
        m_address = QString::fromLatin1(line.left(line.indexOf('\n'))).trimmed();
        return m_address.startsWith(QLatin1String("http://127.0.0.1:"));
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // "http://127.0.0.1:<port>"
    const QString &address() const { return m_address; }
    QString url(const QString &path) const { return m_address + path; }
    quint16 port() const { return quint16(m_address.section(QLatin1Char(':'), -1).toUInt()); }
    const QString &logPath() const { return m_logPath; }

    // Every request so far, oldest first.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile file(m_logPath);
        if (!file.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                list << QJsonDocument::fromJson(line).object();
        }
        return list;
    }

    // The requests for one path.
    QList<QJsonObject> requestsFor(const QString &path) const
    {
        QList<QJsonObject> list;
        for (const QJsonObject &request : requests()) {
            if (request.value(QLatin1String("path")).toString() == path)
                list << request;
        }
        return list;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
    QString m_logPath;
};
