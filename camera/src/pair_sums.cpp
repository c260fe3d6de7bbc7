#include "pair_sums.h"

#include <emmintrin.h>

#include <algorithm>

namespace kadrix::camera {

// SSE2 is baseline on x86-64. Each 16-byte load splits into its even bytes (Y0 Y1 Y0 Y1 ...)
// and odd bytes (U V U V ...) as 16-bit words, which are added lane-wise: two instructions a
// load, so the sums keep up with memory where a byte loop into doubles manages a tenth of it.
void addPairSums(const unsigned char* row, std::size_t pairs, PairSums& sums) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i lowWords = _mm_set1_epi32(0x0000FFFF);
    __m128i y0 = zero, u = zero, y1 = zero, v = zero;  // 64-bit lanes
    auto widen = [zero](__m128i dwords, __m128i& total) {
        total = _mm_add_epi64(total, _mm_add_epi64(_mm_unpacklo_epi32(dwords, zero),
                                                   _mm_unpackhi_epi32(dwords, zero)));
    };
    // A word lane gets one byte per load: 256 loads (128 steps of two) stay below 65536.
    constexpr std::size_t kStepsPerBlock = 128;
    std::size_t i = 0;
    while (i + 8 <= pairs) {
        const std::size_t steps = std::min((pairs - i) / 8, kStepsPerBlock);
        __m128i luma = zero, chroma = zero;
        for (std::size_t s = 0; s < steps; ++s, i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4 + 16));
            luma = _mm_add_epi16(luma, _mm_and_si128(a, lowBytes));
            chroma = _mm_add_epi16(chroma, _mm_srli_epi16(a, 8));
            luma = _mm_add_epi16(luma, _mm_and_si128(b, lowBytes));
            chroma = _mm_add_epi16(chroma, _mm_srli_epi16(b, 8));
        }
        // Low words of the 32-bit lanes hold the first pixel's bytes, high words the second's.
        widen(_mm_and_si128(luma, lowWords), y0);
        widen(_mm_srli_epi32(luma, 16), y1);
        widen(_mm_and_si128(chroma, lowWords), u);
        widen(_mm_srli_epi32(chroma, 16), v);
    }
    auto total = [](__m128i lanes) {
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes)));
    };
    sums.y0 += total(y0);
    sums.u += total(u);
    sums.y1 += total(y1);
    sums.v += total(v);
    for (; i < pairs; ++i) {
        const unsigned char* group = row + i * 4;
        sums.y0 += group[0];
        sums.u += group[1];
        sums.y1 += group[2];
        sums.v += group[3];
    }
}

}  // namespace kadrix::camera
