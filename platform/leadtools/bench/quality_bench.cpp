// One quality slider change on a 12 MP picture (all four amounts non-zero, as the zoom window
// passes them: three of them times ten) against a plain copy of the same bitmap into a destination
// of its size, in the same run. The window adjusts into the shown picture, which has that size.
#include <benchmark/benchmark.h>

#include <cstring>

#include "leadtools/leadtools_api.h"

namespace {

using kadrix::platform::Bgr;
using kadrix::platform::Bitmap;

constexpr int Width = 4000, Height = 3000;

struct Pictures {
    Pictures() {
        Bitmap picture = Bitmap::create(Width, Height).value();
        uint32_t noise = 12345;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = static_cast<int>(noise >> 28);
                picture.setPixel(x, y,
                                 Bgr{static_cast<uint8_t>((x / 16 + n) & 0xFF),
                                     static_cast<uint8_t>((y / 12 + n) & 0xFF),
                                     static_cast<uint8_t>(((x + y) / 28 + n) & 0xFF)});
            }
        }
        source = kadrix::platform::releaseToHandle(picture);
        shown = kadrix::platform::releaseToHandle(std::move(picture));
    }
    ~Pictures() {
        kx_bitmap_free(source);
        kx_bitmap_free(shown);
    }
    KxBitmap* source;
    KxBitmap* shown;
};

Pictures& pictures() {
    static Pictures instance;
    return instance;
}

void BM_PlainCopyBaseline(benchmark::State& state) {
    Pictures& p = pictures();
    const Bitmap& from = p.source->bitmap;
    Bitmap& to = p.shown->bitmap;
    for (auto _ : state) {
        for (int y = 0; y < from.height(); ++y)
            std::memcpy(to.row(y), from.row(y), static_cast<size_t>(from.width()) * 3);
        benchmark::ClobberMemory();
    }
}

void BM_ChangeBitmapQuality(benchmark::State& state) {
    Pictures& p = pictures();
    for (auto _ : state) {
        if (LT_ChangeBitmapQuality(p.shown, p.source, 30 * 10, 45 * 10, -25 * 10, 33) != KX_LT_OK)
            state.SkipWithError("LT_ChangeBitmapQuality failed");
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlainCopyBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ChangeBitmapQuality)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
