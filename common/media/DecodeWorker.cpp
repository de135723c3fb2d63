#include "common/media/DecodeWorker.h"

namespace media {

DecodeWorker::DecodeWorker(std::unique_ptr<MediaSource> source)
    : m_source(std::move(source))
{
}

DecodeWorker::~DecodeWorker() = default;

void DecodeWorker::decode(int frames)
{
    if (m_ended)
        return;
    QByteArray pcm;
    pcm.reserve(qsizetype(frames) * BytesPerFrame);
    m_ended = !m_source->decode(frames, pcm);
    if (m_ended)
        m_source.reset(); // the decoder's memory goes as soon as the sound is out
    emit decoded(pcm, m_ended);
}

} // namespace media
