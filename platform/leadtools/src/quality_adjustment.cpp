// The colour model of LT_ChangeBitmapQuality: a chroma turn and scale in YCbCr, then one tone
// curve (contrast around mid-grey, then brightness). Both are prepared once per call: the chroma
// stage as a 3 x 3 matrix in 16-bit fixed point whose rows keep a grey grey exactly, the tone
// curve as a table and, where it reproduces that table exactly, as one multiply and shift. Pixels
// then run through integer arithmetic only, 16 at a time where the processor has AVX2.
#include "quality_adjustment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include <immintrin.h>

namespace kadrix::leadtools {

namespace {

using Table = std::array<uint8_t, 256>;

constexpr int MatrixShift = 16;  // fraction bits of the chroma matrix
constexpr int ToneShift = 14;    // fraction bits of the tone line

uint8_t toByte(double value) {
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Contrast scales the distance from mid-grey (-1000 flat grey, +1000 a threshold), then
// brightness adds brightness * 255 / 1000.
Table toneTable(int brightness, int contrast) {
    double factor = 1.0;
    if (contrast < 0)
        factor = 1.0 + contrast / 1000.0;
    if (contrast > 0)
        factor = contrast >= 1000 ? 256.0 : 1000.0 / (1000.0 - contrast);
    const double offset = brightness * 255.0 / 1000.0;
    Table table{};
    for (int v = 0; v < 256; ++v) table[v] = toByte(127.5 + (v - 127.5) * factor + offset);
    return table;
}

// Full-range BT.601: luma kept, the chroma pair scaled by 1 + saturation / 1000 and turned by
// hue * 1.8 degrees. The map is linear in (blue, green, red): its matrix, in the pixel's order.
using Matrix = std::array<std::array<double, 3>, 3>;
Matrix chromaMatrix(int saturation, int hue) {
    const double scale = 1.0 + saturation / 1000.0;
    const double angle = hue * 1.8 * std::numbers::pi / 180.0;
    const double cosine = scale * std::cos(angle), sine = scale * std::sin(angle);
    Matrix m{};
    for (int j = 0; j < 3; ++j) {
        const double b = j == 0, g = j == 1, r = j == 2;
        const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
        const double cb = (b - luma) / 1.772, cr = (r - luma) / 1.402;
        const double cb2 = cb * cosine - cr * sine, cr2 = cb * sine + cr * cosine;
        const double r2 = luma + 1.402 * cr2, b2 = luma + 1.772 * cb2;
        const double g2 = (luma - 0.299 * r2 - 0.114 * b2) / 0.587;
        m[0][j] = b2;
        m[1][j] = g2;
        m[2][j] = r2;
    }
    return m;
}

// Everything one call needs, prepared before the first pixel.
struct Plan {
    bool chroma = false;
    std::array<std::array<int32_t, 3>, 3> m{};  // rows: blue, green, red out; columns: in
    bool tone = false;
    Table table{};
    bool toneLine = false;  // the table equals clamp((v * toneF + toneK) >> ToneShift)
    int32_t toneF = 0, toneK = 0;
};

// Each row of the matrix rounded to fixed point, then its largest entry corrected so that the
// row sums to exactly one: a grey pixel stays exactly that grey.
std::array<std::array<int32_t, 3>, 3> fixedMatrix(const Matrix& m) {
    std::array<std::array<int32_t, 3>, 3> f{};
    for (int c = 0; c < 3; ++c) {
        int32_t sum = 0;
        int largest = 0;
        for (int j = 0; j < 3; ++j) {
            f[c][j] = static_cast<int32_t>(std::lround(m[c][j] * (1 << MatrixShift)));
            sum += f[c][j];
            if (std::abs(m[c][j]) > std::abs(m[c][largest]))
                largest = j;
        }
        f[c][largest] += (1 << MatrixShift) - sum;
    }
    return f;
}

// A multiply and shift that gives exactly the table for every byte, when there is one: the
// slope rounded (or a step off), the offset anywhere in the range every byte allows.
bool findToneLine(const Table& table, double factor, Plan& plan) {
    const int64_t one = int64_t{1} << ToneShift;
    const int64_t base = std::llround(factor * one);
    for (int64_t f : {base, base - 1, base + 1, base - 2, base + 2}) {
        int64_t low = INT64_MIN / 4, high = INT64_MAX / 4;  // the offsets allowed: [low, high]
        for (int v = 0; v < 256; ++v) {
            const int64_t t = table[v];
            // floor((v * f + k) / one) must be t, or at most 0 for 0, at least 255 for 255.
            if (t > 0)
                low = std::max(low, t * one - v * f);
            if (t < 255)
                high = std::min(high, (t + 1) * one - 1 - v * f);
        }
        if (low > high)
            continue;
        const int64_t k = low / 2 + high / 2;
        // Every intermediate must stay within 32 bits.
        const int64_t extreme = std::max(std::abs(k), std::abs(255 * f + k));
        if (extreme >= (int64_t{1} << 31) || f >= (int64_t{1} << 31))
            continue;
        plan.toneF = static_cast<int32_t>(f);
        plan.toneK = static_cast<int32_t>(k);
        return true;
    }
    return false;
}

Plan makePlan(const QualityAdjustment& a) {
    Plan plan;
    if (a.saturation != 0 || a.hue != 0) {
        plan.chroma = true;
        plan.m = fixedMatrix(chromaMatrix(a.saturation, a.hue));
    }
    if (a.brightness != 0 || a.contrast != 0) {
        plan.tone = true;
        plan.table = toneTable(a.brightness, a.contrast);
        double factor = 1.0;
        if (a.contrast < 0)
            factor = 1.0 + a.contrast / 1000.0;
        if (a.contrast > 0)
            factor = a.contrast >= 1000 ? 256.0 : 1000.0 / (1000.0 - a.contrast);
        plan.toneLine = findToneLine(plan.table, factor, plan);
    }
    return plan;
}

// One pixel, the reference every faster path must match byte for byte.
inline void adjustPixel(const Plan& plan, const uint8_t* in, uint8_t* out) {
    uint8_t v[3] = {in[0], in[1], in[2]};
    if (plan.chroma) {
        for (int c = 0; c < 3; ++c) {
            const int32_t x = plan.m[c][0] * in[0] + plan.m[c][1] * in[1] + plan.m[c][2] * in[2] +
                              (1 << (MatrixShift - 1));
            v[c] = static_cast<uint8_t>(std::clamp(x >> MatrixShift, 0, 255));
        }
    }
    for (int c = 0; c < 3; ++c) out[c] = plan.tone ? plan.table[v[c]] : v[c];
}

void adjustRowScalar(const Plan& plan, const uint8_t* in, uint8_t* out, int pixels) {
    for (int x = 0; x < pixels; ++x, in += 3, out += 3) adjustPixel(plan, in, out);
}

// ---- 16 pixels at a time (AVX2)

constexpr int8_t Z = -128;  // a shuffle index that gives 0

// Which byte of 48 interleaved ones goes where, for the byte shuffles below.
template <int Part, int Channel>
constexpr std::array<int8_t, 16> gatherMask() {
    // Channel `Channel` of pixels 0..15 collected from the 16-byte part `Part`.
    std::array<int8_t, 16> mask{};
    for (int i = 0; i < 16; ++i) {
        const int byte = i * 3 + Channel - Part * 16;
        mask[i] = (byte >= 0 && byte < 16) ? static_cast<int8_t>(byte) : Z;
    }
    return mask;
}
template <int Part, int Channel>
constexpr std::array<int8_t, 16> scatterMask() {
    // The bytes of part `Part` that come from channel `Channel`.
    std::array<int8_t, 16> mask{};
    for (int i = 0; i < 16; ++i) {
        const int byte = Part * 16 + i;
        mask[i] = byte % 3 == Channel ? static_cast<int8_t>(byte / 3) : Z;
    }
    return mask;
}

template <int Part, int Channel, bool Gather>
__attribute__((target("avx2"))) inline __m128i shuffled(__m128i v) {
    static constexpr auto mask =
        Gather ? gatherMask<Part, Channel>() : scatterMask<Part, Channel>();
    return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data())));
}

template <int Channel>
__attribute__((target("avx2"))) inline __m128i gather(__m128i a, __m128i b, __m128i c) {
    return _mm_or_si128(_mm_or_si128(shuffled<0, Channel, true>(a), shuffled<1, Channel, true>(b)),
                        shuffled<2, Channel, true>(c));
}
template <int Part>
__attribute__((target("avx2"))) inline __m128i scatter(__m128i blue, __m128i green, __m128i red) {
    return _mm_or_si128(
        _mm_or_si128(shuffled<Part, 0, false>(blue), shuffled<Part, 1, false>(green)),
        shuffled<Part, 2, false>(red));
}

// Eight pixels of one output channel, as 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i channel8(const Plan& plan, int c, __m256i b,
                                                        __m256i g, __m256i r) {
    __m256i v;
    if (plan.chroma) {
        __m256i x = _mm256_add_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(plan.m[c][0])),
                                     _mm256_mullo_epi32(g, _mm256_set1_epi32(plan.m[c][1])));
        x = _mm256_add_epi32(x, _mm256_mullo_epi32(r, _mm256_set1_epi32(plan.m[c][2])));
        x = _mm256_add_epi32(x, _mm256_set1_epi32(1 << (MatrixShift - 1)));
        x = _mm256_srai_epi32(x, MatrixShift);
        v = _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    } else {
        v = c == 0 ? b : c == 1 ? g : r;
    }
    if (plan.tone) {
        v = _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(plan.toneF)),
                             _mm256_set1_epi32(plan.toneK));
        v = _mm256_srai_epi32(v, ToneShift);
    }
    return v;
}

// 16 lanes back to bytes, saturating to 0..255 in order.
__attribute__((target("avx2"))) inline __m128i toBytes(__m256i low, __m256i high) {
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

__attribute__((target("avx2"))) void adjustRowAvx2(const Plan& plan, const uint8_t* in,
                                                   uint8_t* out, int pixels) {
    int x = 0;
    for (; x + 16 <= pixels; x += 16, in += 48, out += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i blue = gather<0>(a, b, c), green = gather<1>(a, b, c),
                      red = gather<2>(a, b, c);
        const __m256i b0 = _mm256_cvtepu8_epi32(blue),
                      b1 = _mm256_cvtepu8_epi32(_mm_srli_si128(blue, 8));
        const __m256i g0 = _mm256_cvtepu8_epi32(green),
                      g1 = _mm256_cvtepu8_epi32(_mm_srli_si128(green, 8));
        const __m256i r0 = _mm256_cvtepu8_epi32(red),
                      r1 = _mm256_cvtepu8_epi32(_mm_srli_si128(red, 8));
        const __m128i outBlue =
            toBytes(channel8(plan, 0, b0, g0, r0), channel8(plan, 0, b1, g1, r1));
        const __m128i outGreen =
            toBytes(channel8(plan, 1, b0, g0, r0), channel8(plan, 1, b1, g1, r1));
        const __m128i outRed =
            toBytes(channel8(plan, 2, b0, g0, r0), channel8(plan, 2, b1, g1, r1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), scatter<0>(outBlue, outGreen, outRed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         scatter<1>(outBlue, outGreen, outRed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                         scatter<2>(outBlue, outGreen, outRed));
    }
    adjustRowScalar(plan, in, out, pixels - x);
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

}  // namespace

void adjustQuality(const platform::Bitmap& source, platform::Bitmap& destination,
                   QualityAdjustment amounts) {
    QualityAdjustment a;
    a.brightness = std::clamp(amounts.brightness, -1000, 1000);
    a.contrast = std::clamp(amounts.contrast, -1000, 1000);
    a.saturation = std::clamp(amounts.saturation, -1000, 1000);
    a.hue = std::clamp(amounts.hue, -100, 100);
    // A destination of another shape is replaced by a copy first (whole, so that a failing
    // allocation leaves it as it was); one of the same shape keeps its buffer.
    if (&destination != &source &&
        (destination.width() != source.width() || destination.height() != source.height())) {
        platform::Bitmap copy = source;
        destination = std::move(copy);
    }
    const Plan plan = makePlan(a);
    const size_t rowBytes = static_cast<size_t>(source.width()) * 3;
    if (!plan.chroma && !plan.tone) {
        // Neutral: the very same pixels.
        if (&destination != &source) {
            for (int y = 0; y < source.height(); ++y)
                std::memcpy(destination.row(y), source.row(y), rowBytes);
        }
        return;
    }
    const bool wide = hasAvx2() && (!plan.tone || plan.toneLine);
    for (int y = 0; y < source.height(); ++y) {
        const uint8_t* in = source.row(y);
        uint8_t* out = destination.row(y);
        if (wide)
            adjustRowAvx2(plan, in, out, source.width());
        else
            adjustRowScalar(plan, in, out, source.width());
    }
}

}  // namespace kadrix::leadtools
