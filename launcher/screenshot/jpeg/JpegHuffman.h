#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Huffman tables of the baseline encoder: built from the picture's symbol counts (T.81 Annex K.2)
// and turned into codes (T.81 Annex C).
namespace launcher::jpeg {

// How often each symbol is coded with one table.
using SymbolCounts = std::array<uint32_t, 256>;

// A table as a DHT segment carries it.
struct HuffmanSpec
{
    std::array<uint8_t, 17> bits {}; // bits[n]: number of codes of length n, n = 1..16
    std::vector<uint8_t> values; // symbols by code length, then by value
};

// Code and length of each symbol (EHUFCO, EHUFSI); length 0 for a symbol the table lacks.
struct HuffmanCodeTable
{
    std::array<uint16_t, 256> code {};
    std::array<uint8_t, 256> length {};
};

inline constexpr int MaxDcSymbol = 11;
inline constexpr int MaxAcSymbol = 255;

// T.81 K.2: code lengths from the counts with a reserved all-ones code (ties between equal counts
// go to the larger symbol value), limited to 16 bits (Figure K.3), symbols sorted (Figure K.4).
// Symbols with a count of 0 get no code. No counted symbol at all gives an empty table.
HuffmanSpec BuildHuffmanSpec(const SymbolCounts &counts);

// Raises "Bad Huffman Table" for a table that cannot be written: more than 256 symbols or none,
// a symbol above maxSymbol or listed twice, or more codes of one length than that length allows.
void CheckHuffmanSpec(const HuffmanSpec &spec, int maxSymbol);

// T.81 Annex C: canonical codes in the order of the symbols.
HuffmanCodeTable DeriveHuffmanCodes(const HuffmanSpec &spec);

} // namespace launcher::jpeg
