#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The hot loops are written with the compiler's vector extensions. On x86-64 they are built twice,
// for AVX2 and for the baseline (SSE2), and the loader picks the one the processor runs; elsewhere
// the compiler maps the vectors onto what the target has. Neither build fuses multiplications and
// additions, so both give the same file bit for bit.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define JPEG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define JPEG_VECTOR_CLONES
#endif

#define JPEG_ALWAYS_INLINE inline __attribute__((always_inline))
#define JPEG_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))

namespace launcher::jpeg {

// Bit i is set when values[i] (of 64) is not 0.
JPEG_ALWAYS_INLINE uint64_t NonZeroBits(const int16_t *values)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint64_t zeros = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + 16 * i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values + 16 * i + 8));
        const __m128i equal = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
        zeros |= uint64_t(uint16_t(_mm_movemask_epi8(equal))) << (16 * i);
    }
    return ~zeros;
#else
    uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= uint64_t(values[i] != 0) << i;
    return bits;
#endif
}

} // namespace launcher::jpeg
