#pragma once

#include <QByteArray>
#include <QIODevice>

#include <deque>

namespace media {

// The decoded sound waiting for the audio output, on the audio thread: the output pulls from it,
// the decoder's pieces are appended to it. It asks for more while it holds less than its target.
class PcmQueue final : public QIODevice
{
    Q_OBJECT

public:
    explicit PcmQueue(qint64 targetBytes, QObject *parent = nullptr);

    void append(const QByteArray &pcm);
    void setEnded() { m_ended = true; }
    bool ended() const { return m_ended; }
    // Nothing left to hand out and nothing more to come.
    bool drained() const { return m_ended && m_size == 0; }
    qint64 bufferedBytes() const { return m_size; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_size + QIODevice::bytesAvailable(); }

signals:
    void wantsMore();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void askIfLow();

    std::deque<QByteArray> m_chunks;
    qsizetype m_offset = 0; // into the first chunk
    qint64 m_size = 0;
    qint64 m_target;
    bool m_asked = false;
    bool m_ended = false;
};

} // namespace media
