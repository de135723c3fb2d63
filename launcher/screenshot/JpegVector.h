#pragma once

// The hot loops are written with the compiler's vector extensions. On x86-64 they are built twice,
// for AVX2 and for the baseline (SSE2), and the loader picks the one the processor runs; elsewhere
// the compiler maps the vectors onto what the target has.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define JPEG_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define JPEG_VECTOR_CLONES
#endif

#define JPEG_ALWAYS_INLINE inline __attribute__((always_inline))
#define JPEG_ALWAYS_INLINE_LAMBDA __attribute__((always_inline))
