#include "launcher/screenshot/jpeg/JpegCodedBlocks.h"

#include <algorithm>
#include <new>

namespace launcher::jpeg {

void CodedBlocks::Allocate(int blocksWide, int blocksHigh)
{
    const size_t count = size_t(blocksWide) * size_t(blocksHigh);
    m_blocksWide = blocksWide;
    m_dc.reserve(count);
    m_start.reserve(count);
    m_rowStart.reserve(size_t(blocksHigh));
    // A few bytes a block suit a screenshot at the usual qualities; busier pictures grow it.
    m_capacity = std::max(count * 6, MaxBlockBytes);
    m_entries.reset(static_cast<uint8_t *>(std::malloc(m_capacity)));
    if (!m_entries)
        throw std::bad_alloc();
}

void CodedBlocks::Grow()
{
    const size_t capacity = m_capacity + m_capacity / 2 + MaxBlockBytes;
    auto *grown = static_cast<uint8_t *>(std::realloc(m_entries.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    (void)m_entries.release();
    m_entries.reset(grown);
    m_capacity = capacity;
}

} // namespace launcher::jpeg
