#include "launcher/screenshot/jpeg/JpegHuffman.h"

#include "launcher/screenshot/jpeg/JpegErrors.h"

#include <algorithm>
#include <limits>

namespace launcher::jpeg {
namespace {

constexpr int ReservedSymbol = 256;
constexpr int SymbolSlots = 257;

// The slot of the smallest non-zero frequency, the larger slot on ties; -1 when there is none.
int SmallestFrequency(const std::array<uint64_t, SymbolSlots> &freq, int except)
{
    int found = -1;
    uint64_t smallest = std::numeric_limits<uint64_t>::max();
    for (int i = 0; i < SymbolSlots; ++i) {
        if (freq[i] != 0 && freq[i] <= smallest && i != except) {
            smallest = freq[i];
            found = i;
        }
    }
    return found;
}

// Figure K.1: code sizes of every slot.
std::array<int, SymbolSlots> CodeSizes(const SymbolCounts &counts)
{
    std::array<uint64_t, SymbolSlots> freq {};
    std::copy(counts.begin(), counts.end(), freq.begin());
    freq[ReservedSymbol] = 1; // keeps the all-ones code out of the table

    std::array<int, SymbolSlots> codeSize {};
    std::array<int, SymbolSlots> others;
    others.fill(-1);

    for (;;) {
        int v1 = SmallestFrequency(freq, -1);
        int v2 = SmallestFrequency(freq, v1);
        if (v2 < 0)
            break;
        freq[v1] += freq[v2];
        freq[v2] = 0;
        // Every symbol in both branches moves one level down.
        ++codeSize[v1];
        while (others[v1] >= 0) {
            v1 = others[v1];
            ++codeSize[v1];
        }
        others[v1] = v2;
        ++codeSize[v2];
        while (others[v2] >= 0) {
            v2 = others[v2];
            ++codeSize[v2];
        }
    }
    return codeSize;
}

} // namespace

HuffmanSpec BuildHuffmanSpec(const SymbolCounts &counts)
{
    HuffmanSpec spec;
    const std::array<int, SymbolSlots> codeSize = CodeSizes(counts);

    // Lengths can reach 256 before the limit: one slot per possible length.
    std::array<int, SymbolSlots + 1> bits {};
    int longest = 0;
    for (int i = 0; i < SymbolSlots; ++i) {
        if (codeSize[i] > 0) {
            ++bits[codeSize[i]];
            longest = std::max(longest, codeSize[i]);
        }
    }
    if (longest == 0)
        return spec; // nothing was counted

    // Figure K.3: a pair of the longest codes makes room by taking the place of one shorter code.
    for (int i = longest; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    // The reserved symbol gives up the longest code.
    int i = 16;
    while (bits[i] == 0)
        --i;
    --bits[i];

    for (int n = 1; n <= 16; ++n)
        spec.bits[n] = static_cast<uint8_t>(bits[n]);

    // Figure K.4: symbols by their unlimited code size, then by value.
    for (int size = 1; size <= longest; ++size) {
        for (int symbol = 0; symbol < 256; ++symbol) {
            if (codeSize[symbol] == size)
                spec.values.push_back(static_cast<uint8_t>(symbol));
        }
    }
    return spec;
}

void CheckHuffmanSpec(const HuffmanSpec &spec, int maxSymbol)
{
    int total = 0;
    for (int n = 1; n <= 16; ++n)
        total += spec.bits[n];
    if (total == 0 || total > 256 || static_cast<size_t>(total) != spec.values.size())
        RaiseJpegError(JpegError::BadHuffmanTable);

    std::array<bool, 256> seen {};
    for (const uint8_t symbol : spec.values) {
        if (symbol > maxSymbol || seen[symbol])
            RaiseJpegError(JpegError::BadHuffmanTable);
        seen[symbol] = true;
    }

    // The next free code after each length must stay below the all-ones code of that length.
    uint32_t code = 0;
    for (int n = 1; n <= 16; ++n) {
        code += spec.bits[n];
        if (code >= (1u << n))
            RaiseJpegError(JpegError::BadHuffmanTable);
        code <<= 1;
    }
}

HuffmanCodeTable DeriveHuffmanCodes(const HuffmanSpec &spec)
{
    HuffmanCodeTable table;
    uint32_t code = 0;
    size_t k = 0;
    for (int n = 1; n <= 16; ++n) {
        for (int i = 0; i < spec.bits[n] && k < spec.values.size(); ++i, ++k) {
            table.code[spec.values[k]] = static_cast<uint16_t>(code);
            table.length[spec.values[k]] = static_cast<uint8_t>(n);
            ++code;
        }
        code <<= 1;
    }
    return table;
}

} // namespace launcher::jpeg
