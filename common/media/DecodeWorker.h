#pragma once

#include "common/media/MediaSource.h"

#include <QByteArray>
#include <QObject>

#include <memory>

namespace media {

// Runs a source on the decoding thread: each request decodes a piece and sends it back.
class DecodeWorker final : public QObject
{
    Q_OBJECT

public:
    explicit DecodeWorker(std::unique_ptr<MediaSource> source);
    ~DecodeWorker() override;

public slots:
    void decode(int frames);

signals:
    // A decoded piece; `ended` with the last one.
    void decoded(const QByteArray &pcm, bool ended);

private:
    std::unique_ptr<MediaSource> m_source;
    bool m_ended = false;
};

} // namespace media
