#include "launcher/screenshot/jpeg/JpegFrame.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace launcher::jpeg {
namespace {

constexpr int MaxBlocksPerMcu = 10;
constexpr int MaxComponentsPerScan = 3;

int CeilDiv(int64_t a, int64_t b)
{
    return static_cast<int>((a + b - 1) / b);
}

} // namespace

void CoefficientBuffer::Allocate(size_t count)
{
    // Whole 2 MiB pages let the system map the buffer in large pages: a 1080p screenshot's
    // coefficients would otherwise take thousands of page faults.
    constexpr size_t LargePage = size_t(2) << 20;
    const size_t bytes = (count * sizeof(CoefficientBlock) + LargePage - 1) / LargePage * LargePage;
    void *memory = std::aligned_alloc(LargePage, std::max(bytes, LargePage));
    if (!memory)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    m_blocks.reset(static_cast<CoefficientBlock *>(memory));
    m_count = count;
}

void CoefficientBuffer::Release::operator()(CoefficientBlock *blocks) const
{
    std::free(blocks);
}

JpegFrame LayOutFrame(int width, int height, const std::vector<SamplingFactors> &factors)
{
    JpegFrame frame;
    frame.width = width;
    frame.height = height;
    for (const SamplingFactors &f : factors) {
        frame.hMax = std::max(frame.hMax, f.h);
        frame.vMax = std::max(frame.vMax, f.v);
    }
    for (size_t i = 0; i < factors.size(); ++i) {
        JpegComponent component;
        component.id = static_cast<int>(i) + 1;
        component.factors = factors[i];
        component.table = i == 0 ? 0 : 1;
        component.width = CeilDiv(int64_t(width) * factors[i].h, frame.hMax);
        component.height = CeilDiv(int64_t(height) * factors[i].v, frame.vMax);
        component.blocksWide = CeilDiv(component.width, 8);
        component.blocksHigh = CeilDiv(component.height, 8);
        frame.components.push_back(std::move(component));
    }
    return frame;
}

std::vector<JpegScan> GroupScans(const JpegFrame &frame)
{
    std::vector<JpegScan> scans;
    int blocks = 0;
    for (int i = 0; i < static_cast<int>(frame.components.size()); ++i) {
        const SamplingFactors &f = frame.components[i].factors;
        const int componentBlocks = f.h * f.v;
        if (scans.empty() || scans.back().components.size() == MaxComponentsPerScan
            || blocks + componentBlocks > MaxBlocksPerMcu) {
            scans.emplace_back();
            blocks = 0;
        }
        scans.back().components.push_back(i);
        blocks += componentBlocks;
    }
    return scans;
}

} // namespace launcher::jpeg
