#pragma once

#include "launcher/screenshot/jpeg/JpegCodedBlocks.h"

#include <cstdint>
#include <vector>

// What the encoder keeps between sampling and saving: the frame's components with their
// quantized blocks, and how the components are grouped into scans.
namespace launcher::jpeg {

struct SamplingFactors
{
    int h = 1;
    int v = 1;
};

struct JpegComponent
{
    int id = 1;
    SamplingFactors factors;
    int table = 0; // quantization and Huffman table: 0 for the first component, 1 for the others
    int width = 0; // the component's plane, before padding
    int height = 0;
    int blocksWide = 0; // the padded plane in blocks
    int blocksHigh = 0;
    CodedBlocks blocks; // raster order over the padded plane
};

struct JpegFrame
{
    int width = 0;
    int height = 0;
    int hMax = 1;
    int vMax = 1;
    std::vector<JpegComponent> components;

    bool isEmpty() const { return components.empty(); }
    int mcusWide() const { return (width + 8 * hMax - 1) / (8 * hMax); }
    int mcusHigh() const { return (height + 8 * vMax - 1) / (8 * vMax); }
};

inline constexpr int MaxFrameSide = 65535; // SOF0 holds 16-bit sizes

inline bool FitsFrame(int width, int height)
{
    return width >= 1 && height >= 1 && width <= MaxFrameSide && height <= MaxFrameSide;
}

// Lays out the components of a width x height picture: plane sizes ceil(width * H / Hmax) by
// ceil(height * V / Vmax), padded to whole blocks; identifiers 1, 2, 3; tables 0, 1, 1.
JpegFrame LayOutFrame(int width, int height, const std::vector<SamplingFactors> &factors);

// The components of one scan, by index into the frame's components.
struct JpegScan
{
    std::vector<int> components;
    bool isInterleaved() const { return components.size() > 1; }
};

// Components in their order, at most three to a scan and at most ten blocks to an MCU; a component
// of more than ten blocks has a scan of its own.
std::vector<JpegScan> GroupScans(const JpegFrame &frame);

// Visits the blocks of a scan in coding order: visit(slot in the scan, block). An interleaved scan
// goes MCU by MCU and passes nullptr for the dummy blocks an MCU needs beyond a padded plane.
template <typename Visit>
void ForEachScanBlock(const JpegFrame &frame, const JpegScan &scan, Visit &&visit)
{
    if (!scan.isInterleaved()) {
        const JpegComponent &component = frame.components[size_t(scan.components.front())];
        for (int y = 0; y < component.blocksHigh; ++y) {
            for (int x = 0; x < component.blocksWide; ++x) {
                const CodedBlock block = component.blocks.At(x, y);
                visit(0, &block);
            }
        }
        return;
    }
    const int mcusWide = frame.mcusWide();
    const int mcusHigh = frame.mcusHigh();
    for (int my = 0; my < mcusHigh; ++my) {
        for (int mx = 0; mx < mcusWide; ++mx) {
            for (int slot = 0; slot < static_cast<int>(scan.components.size()); ++slot) {
                const JpegComponent &component = frame.components[size_t(scan.components[size_t(slot)])];
                const int h = component.factors.h;
                const int v = component.factors.v;
                for (int y = my * v; y < (my + 1) * v; ++y) {
                    for (int x = mx * h; x < (mx + 1) * h; ++x) {
                        if (x < component.blocksWide && y < component.blocksHigh) {
                            const CodedBlock block = component.blocks.At(x, y);
                            visit(slot, &block);
                        } else {
                            visit(slot, static_cast<const CodedBlock *>(nullptr));
                        }
                    }
                }
            }
        }
    }
}

} // namespace launcher::jpeg
