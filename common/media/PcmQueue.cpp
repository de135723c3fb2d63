/*
 * Holds decoded sound as a queue of byte chunks that the audio output reads as a QIODevice, and
 * emits wantsMore once per shortfall until an append answers it.
 */
#include "common/media/PcmQueue.h"

#include "common/media/MediaSource.h"

#include <algorithm>
#include <cstring>

namespace media {

PcmQueue::PcmQueue(qint64 targetBytes, QObject *parent) : QIODevice(parent), m_target(targetBytes) { }

void PcmQueue::append(const QByteArray &pcm)
{
    // Any append, even an empty one, answers the last request, so askIfLow may ask again.
    m_asked = false;
    if (!pcm.isEmpty()) {
        m_chunks.push_back(pcm);
        m_size += pcm.size();
    }
    askIfLow();
}

void PcmQueue::askIfLow()
{
    if (!m_ended && !m_asked && m_size < m_target) {
        m_asked = true;
        emit wantsMore();
    }
}

qint64 PcmQueue::readData(char *data, qint64 maxSize)
{
    // Whole frames only, so that the channels never swap.
    qint64 wanted = std::min(maxSize, m_size);
    // With 1023 bytes held and asked, 1020 are copied (255 frames); the other 3 wait.
    wanted -= wanted % BytesPerFrame;
    qint64 copied = 0;
    while (copied < wanted) {
        const QByteArray &chunk = m_chunks.front();
        const qint64 part = std::min<qint64>(wanted - copied, chunk.size() - m_offset);
        std::memcpy(data + copied, chunk.constData() + m_offset, std::size_t(part));
        copied += part;
        m_offset += part;
        if (m_offset == chunk.size()) {
            m_chunks.pop_front();
            m_offset = 0;
        }
    }
    m_size -= copied;
    // Reading may bring the size below the target, which asks for more here.
    askIfLow();
    return copied;
}

} // namespace media
