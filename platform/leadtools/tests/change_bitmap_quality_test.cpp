/*
 * Tests drive LT_ChangeBitmapQuality through KxBitmap handles and check its pixels three ways:
 * hand-picked cases with worked expected values, a double-precision restatement of the colour
 * model applied to pseudo-random pixels, and agreement between paths (every position in a row,
 * separate destination against in place). Handle owns each KxBitmap and frees it at scope end, so
 * a test reads results through bitmap() after the call. Most calls adjust a bitmap in place.
 * Clamping of out-of-range amounts and refusal of null or empty bitmaps are checked last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "leadtools/leadtools_api.h"

namespace kadrix::platform {
namespace {

// Wraps a Bitmap into a KxBitmap for the API and frees it once on destruction; copying is deleted
// so no two Handles free the same pointer.
struct Handle {
    explicit Handle(Bitmap bitmap) : handle(releaseToHandle(std::move(bitmap))) {}
    ~Handle() { kx_bitmap_free(handle); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Reads through the handle, so it shows whatever the API wrote there, not the Bitmap passed
    // in.
    const Bitmap& bitmap() const { return handle->bitmap; }
    KxBitmap* handle;
};

Bitmap filled(int width, int height, Bgr colour) {
    Bitmap bitmap = Bitmap::create(width, height).value();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, colour);
    }
    return bitmap;
}

// Every channel value at some pixel, so that a table error anywhere shows.
Bitmap allValues() {
    Bitmap bitmap = Bitmap::create(37, 7).value();
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 37; ++x) {
            // 37 x 7 gives 259 pixels, so v takes every value 0..255 in the first channel, and 255
            // - v and v * 7 % 256 reach every value in the other two.
            const int v = (y * 37 + x) % 256;
            bitmap.setPixel(x, y,
                            Bgr{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v),
                                static_cast<uint8_t>(v * 7 % 256)});
        }
    }
    return bitmap;
}

bool sameBitmap(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Compares whole pixels via Bgr's operator==, so one differing channel fails the
            // bitmap.
            if (!(a.pixel(x, y) == b.pixel(x, y)))
                return false;
        }
    }
    return true;
}

double luma(Bgr p) {
    return 0.299 * p.red + 0.587 * p.green + 0.114 * p.blue;
}
int spread(Bgr p) {
    return std::max({p.red, p.green, p.blue}) - std::min({p.red, p.green, p.blue});
}

// The bitmap is 3 x 2 and adjusted in place, so every pixel is the same and the last one, (2, 1),
// stands for all; at 3 pixels wide it only exercises the per-pixel path, never a 16-pixel block.
Bgr adjusted(Bgr colour, int brightness, int contrast, int saturation, int hue) {
    Handle h(filled(3, 2, colour));
    EXPECT_EQ(LT_ChangeBitmapQuality(h.handle, h.handle, brightness, contrast, saturation, hue),
              KX_LT_OK);
    return h.bitmap().pixel(2, 1);
}

TEST(ChangeBitmapQuality, AllZeroGivesAnUnchangedCopyOfTheSourceSize) {
    Handle source(allValues());
    Handle destination(filled(5, 5, Bgr{1, 2, 3}));
    ASSERT_EQ(LT_ChangeBitmapQuality(destination.handle, source.handle, 0, 0, 0, 0), KX_LT_OK);
    EXPECT_TRUE(sameBitmap(destination.bitmap(), allValues()));
    ASSERT_EQ(LT_ChangeBitmapQuality(source.handle, source.handle, 0, 0, 0, 0), KX_LT_OK);
    EXPECT_TRUE(sameBitmap(source.bitmap(), allValues()));
}

TEST(ChangeBitmapQuality, EachControlMovesPixelsItsWay) {
    const Bgr mid{140, 120, 100}, dark{60, 60, 60}, light{200, 200, 200}, red{40, 40, 200};
    struct Case {
        const char* what;
        Bgr input;
        int brightness, contrast, saturation, hue;
        std::function<bool(Bgr in, Bgr out)> holds;
    };
    const Case cases[] = {
        {"brighter adds", mid, 500, 0, 0, 0,
         [](Bgr i, Bgr o) {
             // Brightness 500 adds 500 * 255 / 1000 = 127.5, and lround rounds the half away from
             // zero: a channel of 100 gives 227.5, then 228, which is +128, while 140 + 127.5
             // passes 255 and clamps.
             return o.red == i.red + 128 && o.green == i.green + 128 && o.blue == 255;
         }},
        {"darker subtracts", mid, -200, 0, 0, 0,
         [](Bgr i, Bgr o) { return o.red == i.red - 51 && o.blue == i.blue - 51; }},
        {"full brightness is white", dark, 1000, 0, 0, 0,
         [](Bgr, Bgr o) {
             return o == Bgr{255, 255, 255};
         }},
        {"no brightness is black", light, -1000, 0, 0, 0, [](Bgr, Bgr o) { return o == Bgr{}; }},
        {"contrast darkens the dark", dark, 0, 500, 0, 0,
         [](Bgr i, Bgr o) { return o.red < i.red - 30; }},
        {"contrast lightens the light", light, 0, 500, 0, 0,
         [](Bgr i, Bgr o) { return o.red > i.red + 30; }},
        {"less contrast nears mid-grey", dark, 0, -500, 0, 0,
         [](Bgr, Bgr o) { return o.red == 94; }},
        {"no contrast is flat grey", light, 0, -1000, 0, 0,
         [](Bgr, Bgr o) {
             // Contrast -1000 makes the factor 0, so every value lands on 127.5, which rounds to
             // 128.
             return o == Bgr{128, 128, 128};
         }},
        {"full contrast thresholds", mid, 0, 1000, 0, 0,
         [](Bgr, Bgr o) {
             // Factor 256 pushes 140 to 127.5 + 12.5 * 256, clamped to 255, while 120 and 100 fall
             // far below 0 and clamp to 0.
             return o == Bgr{255, 0, 0};
         }},
        {"no saturation is grey", red, 0, 0, -1000, 0,
         [](Bgr i, Bgr o) {
             // A luma difference under one level is allowed, since each channel is rounded to a
             // byte after the chroma stage.
             return o.red == o.green && o.green == o.blue && std::abs(luma(o) - luma(i)) < 1;
         }},
        {"saturation spreads the channels", mid, 0, 0, 800, 0,
         [](Bgr i, Bgr o) {
             return spread(o) > spread(i) + 30 && std::abs(luma(o) - luma(i)) < 1.5;
         }},
        {"positive hue turns red to yellow", red, 0, 0, 0, 33,
         [](Bgr i, Bgr o) { return o.green > i.green + 40 && o.blue <= i.blue + 5; }},
        {"negative hue turns red to magenta", red, 0, 0, 0, -33,
         [](Bgr i, Bgr o) { return o.blue > i.blue + 40 && o.green <= i.green + 5; }},
        {"half a turn gives the opposite", red, 0, 0, 0, 100,
         [](Bgr, Bgr o) { return o.green > o.red && o.blue > o.red; }},
        {"hue keeps a grey grey", light, 0, 0, 0, 70, [](Bgr i, Bgr o) { return o == i; }},
    };
    for (const Case& c : cases) {
        const Bgr out = adjusted(c.input, c.brightness, c.contrast, c.saturation, c.hue);
        EXPECT_TRUE(c.holds(c.input, out))
            << c.what << ": " << int(out.red) << "," << int(out.green) << "," << int(out.blue);
    }
}

// The colour model in doubles, pixel by pixel: what the prepared integer paths approximate.
Bgr modelled(Bgr p, int brightness, int contrast, int saturation, int hue) {
    const auto toByte = [](double v) {
        return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    double b = p.blue, g = p.green, r = p.red;
    if (saturation != 0 || hue != 0) {
        const double scale = 1.0 + saturation / 1000.0;
        // Hue 33 turns the chroma pair by 33 * 1.8 = 59.4 degrees; hue 100 by 180.
        const double angle = hue * 1.8 * 3.14159265358979323846 / 180.0;
        const double cosine = scale * std::cos(angle), sine = scale * std::sin(angle);
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double cb = (b - y) / 1.772, cr = (r - y) / 1.402;
        const double cb2 = cb * cosine - cr * sine, cr2 = cb * sine + cr * cosine;
        const double r2 = y + 1.402 * cr2, b2 = y + 1.772 * cb2;
        const double g2 = (y - 0.299 * r2 - 0.114 * b2) / 0.587;
        b = toByte(b2), g = toByte(g2), r = toByte(r2);
    }
    double factor = 1.0;
    if (contrast < 0)
        factor = 1.0 + contrast / 1000.0;
    if (contrast > 0)
        factor = contrast >= 1000 ? 256.0 : 1000.0 / (1000.0 - contrast);
    const double offset = brightness * 255.0 / 1000.0;
    const auto tone = [&](double v) { return toByte(127.5 + (v - 127.5) * factor + offset); };
    // Without tone the rounded chroma bytes come back unchanged, since toByte of a whole value in
    // 0..255 is that value.
    if (brightness == 0 && contrast == 0)
        return Bgr{toByte(b), toByte(g), toByte(r)};
    return Bgr{tone(b), tone(g), tone(r)};
}

Bitmap noise(int width, int height, uint32_t seed) {
    Bitmap bitmap = Bitmap::create(width, height).value();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A linear congruential step; each pixel takes three different bytes of the 32-bit
            // state, so the picture depends only on the seed.
            seed = seed * 1664525u + 1013904223u;
            bitmap.setPixel(x, y,
                            Bgr{static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                                static_cast<uint8_t>(seed >> 8)});
        }
    }
    return bitmap;
}

struct Amounts {
    int brightness, contrast, saturation, hue;
};
// The mixes cover each control alone, negative and positive, every control at its upper end, and
// small values that land near rounding edges.
const Amounts mixes[] = {{300, 0, 0, 0},       {0, 450, 0, 0},          {0, -333, 0, 0},
                         {-120, 999, 0, 0},    {0, 0, 700, 0},          {0, 0, -1000, 0},
                         {0, 0, 0, 37},        {0, 0, 0, -100},         {250, -400, 600, 55},
                         {-70, 300, -250, -9}, {1000, 1000, 1000, 100}, {3, 7, 11, 1}};

TEST(ChangeBitmapQuality, FollowsTheColourModelWithinOneLevel) {
    // The same seed rebuilds the identical picture as the one adjusted below; 61 = 3 * 16 + 13
    // pixels per row.
    const Bitmap input = noise(61, 9, 7);  // rows of 16-pixel blocks and a tail
    for (const Amounts& a : mixes) {
        Handle h(noise(61, 9, 7));
        ASSERT_EQ(LT_ChangeBitmapQuality(h.handle, h.handle, a.brightness, a.contrast, a.saturation,
                                         a.hue),
                  KX_LT_OK);
        const bool toneOnly = a.saturation == 0 && a.hue == 0;
        int worst = 0;
        for (int y = 0; y < input.height(); ++y) {
            for (int x = 0; x < input.width(); ++x) {
                const Bgr want =
                    modelled(input.pixel(x, y), a.brightness, a.contrast, a.saturation, a.hue);
                const Bgr got = h.bitmap().pixel(x, y);
                // The largest channel difference anywhere in the picture; any pixel differing by
                // more fails the whole mix.
                worst = std::max({worst, std::abs(want.blue - got.blue),
                                  std::abs(want.green - got.green), std::abs(want.red - got.red)});
            }
        }
        // The tone curve alone is exact; the chroma turn in integers may round the other way
        // where the model lands on a half.
        EXPECT_LE(worst, toneOnly ? 0 : 1)
            << a.brightness << " " << a.contrast << " " << a.saturation << " " << a.hue;
    }
}

TEST(ChangeBitmapQuality, EveryPlaceInARowGivesTheSameResult) {
    // Blocks of 16 pixels and the pixels after the last block take different paths.
    const Bgr colour{201, 33, 90};
    for (const Amounts& a : mixes) {
        // A single colour everywhere: 40 pixels are two 16-pixel blocks and an 8-pixel tail, and
        // every pixel of row 1 must match pixel (0, 0).
        Handle h(filled(40, 2, colour));
        ASSERT_EQ(LT_ChangeBitmapQuality(h.handle, h.handle, a.brightness, a.contrast, a.saturation,
                                         a.hue),
                  KX_LT_OK);
        for (int x = 0; x < 40; ++x) EXPECT_EQ(h.bitmap().pixel(x, 1), h.bitmap().pixel(0, 0)) << x;
    }
}

// The same-size destination starts as a different grey, so any pixel left unwritten would show
// against the in-place result.
TEST(ChangeBitmapQuality, ADestinationOfTheSameSizeGetsTheSameAsInPlace) {
    Handle source(noise(50, 4, 3));
    Handle destination(filled(50, 4, Bgr{9, 9, 9}));
    Handle inPlace(noise(50, 4, 3));
    ASSERT_EQ(LT_ChangeBitmapQuality(destination.handle, source.handle, 100, 200, 300, 40),
              KX_LT_OK);
    ASSERT_EQ(LT_ChangeBitmapQuality(inPlace.handle, inPlace.handle, 100, 200, 300, 40), KX_LT_OK);
    EXPECT_TRUE(sameBitmap(destination.bitmap(), inPlace.bitmap()));
    EXPECT_TRUE(sameBitmap(source.bitmap(), noise(50, 4, 3)));  // the source untouched
}

TEST(ChangeBitmapQuality, ValuesBeyondTheRangesAreTheirEnds) {
    const Bgr mid{140, 120, 100};
    // Each amount beyond its range must act exactly like the nearest end: ±1000 for brightness,
    // contrast and saturation, ±100 for hue.
    EXPECT_EQ(adjusted(mid, 5000, 0, 0, 0), adjusted(mid, 1000, 0, 0, 0));
    EXPECT_EQ(adjusted(mid, 0, -9999, 0, 0), adjusted(mid, 0, -1000, 0, 0));
    EXPECT_EQ(adjusted(mid, 0, 0, 1500, 0), adjusted(mid, 0, 0, 1000, 0));
    EXPECT_EQ(adjusted(mid, 0, 0, 0, 300), adjusted(mid, 0, 0, 0, 100));
}

TEST(ChangeBitmapQuality, RefusesMissingOrEmptyBitmaps) {
    Handle some(filled(2, 2, Bgr{}));
    Handle empty{Bitmap()};
    EXPECT_EQ(LT_ChangeBitmapQuality(nullptr, some.handle, 0, 0, 0, 0), KX_LT_BAD_ARGUMENT);
    EXPECT_EQ(LT_ChangeBitmapQuality(some.handle, nullptr, 0, 0, 0, 0), KX_LT_BAD_ARGUMENT);
    EXPECT_EQ(LT_ChangeBitmapQuality(some.handle, empty.handle, 0, 0, 0, 0), KX_LT_BAD_ARGUMENT);
    // The refused calls must leave the valid bitmap as it was.
    EXPECT_EQ(some.bitmap().width(), 2);
}

}  // namespace
}  // namespace kadrix::platform
