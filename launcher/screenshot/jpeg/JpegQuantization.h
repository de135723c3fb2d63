#pragma once

#include <array>
#include <cstdint>

// Quantization of the baseline encoder: the base tables, the zig-zag order, the quality scaling and
// the divisors that fold the scale factors of the AAN DCT into the quantization step.
namespace launcher::jpeg {

using QuantizationTable = std::array<uint16_t, 64>; // zig-zag order
using DivisorTable = std::array<float, 64>; // natural (row-major) order

// Zig-zag index to row-major position (T.81 Figure A.6).
extern const std::array<uint8_t, 64> ZigZagToNatural;

// T.81 Tables K.1 (luminance) and K.2 (chrominance), in zig-zag order.
QuantizationTable BaseLuminanceTable();
QuantizationTable BaseChrominanceTable();

// The Independent JPEG Group's quality rule, quality 1..100; entries limited to 1..255.
QuantizationTable ScaleQuantizationTable(const QuantizationTable &base, int quality);

// For row r and column c: s(r) s(c) / Q with s(0) = 1 / (2 sqrt 2) and s(k) = 1 / (4 cos(k pi / 16)).
// Raises "Bad Quantization Table" for an entry outside 1..255.
DivisorTable ComputeDivisors(const QuantizationTable &table);

} // namespace launcher::jpeg
