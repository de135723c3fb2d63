/*
 * Lays out a frame's components from their sampling factors and splits them into scans.
 * LayOutFrame comes first, since GroupScans reads each component's factors from the frame it
 * returns.
 */
#include "launcher/screenshot/jpeg/JpegFrame.h"

#include <algorithm>

namespace launcher::jpeg {
namespace {

constexpr int MaxBlocksPerMcu = 10;
constexpr int MaxComponentsPerScan = 3;

int CeilDiv(int64_t a, int64_t b)
{
    // Rounds up for positive operands: CeilDiv(13, 8) is (13 + 7) / 8 = 2.
    return static_cast<int>((a + b - 1) / b);
}

} // namespace

JpegFrame LayOutFrame(int width, int height, const std::vector<SamplingFactors> &factors)
{
    JpegFrame frame;
    frame.width = width;
    frame.height = height;
    for (const SamplingFactors &f : factors) {
        frame.hMax = std::max(frame.hMax, f.h);
        frame.vMax = std::max(frame.vMax, f.v);
    }
    // With factors (2,2), (1,1), (1,1) on a 1001 x 601 picture, Hmax = Vmax = 2. The first plane
    // is 126 x 76 blocks and the others are 63 x 38, which fits 63 x 38 MCUs.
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
        // Factors (2,2), (2,2), (2,2) put 4 and then 8 blocks in the first scan, and the third
        // component alone in a second scan, since 12 would pass ten.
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
