/*
 * Supplies the standard base tables in zig-zag order, scales them by quality, and turns a table
 * into per-coefficient divisors in natural order. ComputeDivisors checks each entry, while
 * ScaleQuantizationTable already limits its entries to 1..255.
 */
#include "launcher/screenshot/jpeg/JpegQuantization.h"

#include "launcher/screenshot/jpeg/JpegErrors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace launcher::jpeg {
namespace {

// Row-major tables as printed in T.81 Annex K.
// clang-format off
constexpr std::array<uint8_t, 64> LuminanceK1 = {
    16, 11, 10, 16, 24, 40, 51, 61,      //
    12, 12, 14, 19, 26, 58, 60, 55,      //
    14, 13, 16, 24, 40, 57, 69, 56,      //
    14, 17, 22, 29, 51, 87, 80, 62,      //
    18, 22, 37, 56, 68, 109, 103, 77,    //
    24, 35, 55, 64, 81, 104, 113, 92,    //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,   //
};
// clang-format on

// clang-format off
constexpr std::array<uint8_t, 64> ChrominanceK2 = {
    17, 18, 24, 47, 99, 99, 99, 99, //
    18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, //
    47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, //
};
// clang-format on

QuantizationTable ToZigZag(const std::array<uint8_t, 64> &natural)
{
    QuantizationTable table {};
    // Reads the row-major table through the zig-zag map. Entry 2 maps to natural position 8, row 1
    // column 0, which holds 12 in the luminance table.
    for (int k = 0; k < 64; ++k)
        table[k] = natural[ZigZagToNatural[k]];
    return table;
}

} // namespace

// clang-format off
const std::array<uint8_t, 64> ZigZagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  //
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, //
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, //
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63, //
};
// clang-format on

QuantizationTable BaseLuminanceTable()
{
    return ToZigZag(LuminanceK1);
}
QuantizationTable BaseChrominanceTable()
{
    return ToZigZag(ChrominanceK2);
}

QuantizationTable ScaleQuantizationTable(const QuantizationTable &base, int quality)
{
    // nearbyint rounds half to even in the default rounding mode, as the scaling asks for.
    const double scale = quality >= 50 ? 200.0 - 2.0 * quality : std::nearbyint(5000.0 / quality);
    QuantizationTable scaled {};
    for (int k = 0; k < 64; ++k) {
        // At scale 50, base entry 16 becomes (800 + 50) / 100 = 8.5, which rounds to 8. At scale 0
        // every entry gives 0.5, which rounds to 0 and is then raised to 1 by the clamp.
        const double entry = std::nearbyint((scale * base[k] + 50.0) / 100.0);
        scaled[k] = static_cast<uint16_t>(std::clamp(entry, 1.0, 255.0));
    }
    return scaled;
}

DivisorTable ComputeDivisors(const QuantizationTable &table)
{
    std::array<double, 8> s {};
    s[0] = 1.0 / (2.0 * std::numbers::sqrt2);
    for (int k = 1; k < 8; ++k)
        s[k] = 1.0 / (4.0 * std::cos(k * std::numbers::pi / 16.0));

    DivisorTable divisors {};
    for (int k = 0; k < 64; ++k) {
        const int q = table[k];
        if (q < 1 || q > 255)
            RaiseJpegError(JpegError::BadQuantizationTable);
        const int natural = ZigZagToNatural[k];
        // The divisor is stored at the natural position so that it lines up with the transform's
        // output. For position 0 and Q = 16 it is (1/8) / 16 = 1/128.
        divisors[natural] = static_cast<float>(s[natural / 8] * s[natural % 8] / q);
    }
    return divisors;
}

} // namespace launcher::jpeg
