#pragma once

#include "launcher/screenshot/jpeg/JpegFrame.h"
#include "launcher/screenshot/jpeg/JpegHuffman.h"
#include "launcher/screenshot/jpeg/JpegSegments.h"

#include <array>

// Huffman coding of the scans (T.81 F.1.2): a counting pass that gathers each table's symbol
// statistics, and the coding pass that writes the scans' data.
namespace launcher::jpeg {

// Table 0 serves the first component, table 1 the others.
struct SymbolStatistics
{
    std::array<SymbolCounts, 2> dc {};
    std::array<SymbolCounts, 2> ac {};
    uint64_t extraBits = 0; // the magnitude bits that follow the codes
};

struct HuffmanCoders
{
    std::array<HuffmanCodeTable, 2> dc;
    std::array<HuffmanCodeTable, 2> ac;
};

// Adds the symbols of one scan, in the order they are written, dummy blocks included.
void CountScanSymbols(const JpegFrame &frame, const JpegScan &scan, SymbolStatistics &statistics);

// The size of the coded data in bits with these tables, byte stuffing and padding left out.
uint64_t CodedBits(const SymbolStatistics &statistics, const HuffmanCoders &coders);

// Writes one scan's coded data: bits most significant first, a 0x00 after every 0xFF, the last
// byte padded with 1 bits. Each component's DC prediction starts at 0.
void EncodeScan(const JpegFrame &frame, const JpegScan &scan, const HuffmanCoders &coders, ByteSink &out);

} // namespace launcher::jpeg
