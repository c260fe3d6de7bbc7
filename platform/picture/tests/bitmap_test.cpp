/*
 * Exercises Bitmap end to end through files in a TempFolder: creation limits and row padding, the
 * exact bytes of a saved BMP, round trips, hand-built BMPs of several depths, content-based format
 * detection, QImage conversion, refusal of damaged or oversized input, CMYK JPEG colours and
 * reduced JPEG decoding. Pixels are compared against patternColour(x, y) from the shared fixtures,
 * so any swap of rows, columns or channels shows as a mismatch at a named coordinate.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <QImage>

#include "cmyk_jpeg.h"
#include "hostile_fixtures.h"
#include "kadrix/platform/picture.h"
#include "picture_fixtures.h"

namespace kadrix::platform {
namespace {

using test::patternBitmap;
using test::patternColour;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// The top byte is cast to uint32_t before its shift by 24, so a byte of 0x80 or more never reaches
// an int's sign bit.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The size asserts come first, so the loop never asks for a pixel outside the bitmap.
void expectPattern(const Bitmap& bitmap, int width, int height) {
    ASSERT_EQ(bitmap.width(), width);
    ASSERT_EQ(bitmap.height(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(bitmap.pixel(x, y), patternColour(x, y)) << x << "," << y;
        }
    }
}

TEST(Bitmap, CreateChecksSizesAndPadsRowsToFourBytes) {
    struct Case {
        int width, height;
        bool ok;
        size_t stride;
    };
    // Stride is width * 3 rounded up to a multiple of 4: width 4 gives 12, width 5 gives 15,
    // rounded to 16. The last case fails on total size even though each side equals MaxSide.
    const Case cases[] = {
        {1, 1, true, 4},
        {2, 1, true, 8},
        {3, 2, true, 12},
        {4, 1, true, 12},
        {5, 3, true, 16},
        {0, 1, false, 0},
        {1, 0, false, 0},
        {-3, 4, false, 0},
        {Bitmap::MaxSide + 1, 1, false, 0},
        {Bitmap::MaxSide, Bitmap::MaxSide, false, 0},
    };
    for (const Case& c : cases) {
        const Result<Bitmap> made = Bitmap::create(c.width, c.height);
        ASSERT_EQ(made.ok(), c.ok) << c.width << " x " << c.height;
        if (!c.ok) {
            EXPECT_FALSE(made.message().empty());
            continue;
        }
        EXPECT_EQ(made->stride(), c.stride);
        // Reading the far corner shows that the last row is addressable and that new pixels start
        // at zero.
        EXPECT_EQ(made->pixel(c.width - 1, c.height - 1), Bgr{});
    }
}

TEST(Bitmap, SavesA24BitBottomUpBmpWithPaddedRows) {
    TempFolder folder;
    const fs::path file = folder.file("golden.bmp");
    ASSERT_TRUE(patternBitmap(3, 2).saveBmp(file));
    const std::vector<uint8_t> b = readBytes(file);
    // 54 header bytes plus two 12-byte rows (3 pixels * 3 bytes + 3 padding).
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(read32(b, 2), 78u);
    EXPECT_EQ(read32(b, 10), 54u);
    EXPECT_EQ(read32(b, 14), 40u);
    EXPECT_EQ(read32(b, 18), 3u);
    EXPECT_EQ(read32(b, 22), 2u);
    EXPECT_EQ(b[26] | b[27] << 8, 1);
    EXPECT_EQ(b[28] | b[29] << 8, 24);
    EXPECT_EQ(read32(b, 30), 0u);
    EXPECT_EQ(read32(b, 34), 24u);
    // Bottom row (y = 1) first, then three zero bytes of padding.
    const std::vector<uint8_t> rows(b.begin() + 54, b.end());
    // Each pixel is stored blue, green, red.
    const std::vector<uint8_t> golden = {
        10, 80, 195, 50, 80, 178, 90, 80, 161, 0, 0, 0,  //
        10, 20, 200, 50, 20, 183, 90, 20, 166, 0, 0, 0,
    };
    EXPECT_EQ(rows, golden);
}

TEST(Bitmap, BmpRoundTripKeepsEveryPixelAtOddWidths) {
    TempFolder folder;
    // Widths 1, 3, 5 and 7 give rows of 3, 9, 15 and 21 bytes, padded by 1, 3, 1 and 3 bytes;
    // width 4 needs no padding.
    for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {5, 4}, {7, 3}, {4, 2}}) {
        const fs::path file = folder.file("round.bmp");
        ASSERT_TRUE(patternBitmap(width, height).saveBmp(file));
        const Result<Bitmap> loaded = Bitmap::load(file);
        ASSERT_TRUE(loaded) << loaded.message();
        expectPattern(*loaded, width, height);
    }
}

// BMP files as other writers make them: palettes, 32-bit pixels, top-down rows.
struct BmpLayout {
    int bits;
    // Top-down files store a negative height.
    bool topDown;
};

// Palette pixels use index (y * width + x) % colours, and that entry is overwritten with the
// pixel's colour, so every case keeps width * height within the palette: 2 of 2, 15 of 16, 21 and
// 12 of 256.
std::vector<uint8_t> handMadeBmp(const BmpLayout& layout, int width, int height) {
    // Palette pictures index a palette holding the pattern's colours, one entry per pixel.
    const int colours = layout.bits <= 8 ? 1 << layout.bits : 0;
    // For 4 bits at width 5: (20 + 31) / 32 * 4 = 4 bytes per row.
    const size_t stride = ((static_cast<size_t>(width) * layout.bits + 31) / 32) * 4;
    const size_t offset = 54 + 4 * static_cast<size_t>(colours);
    std::vector<uint8_t> b(offset + stride * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, static_cast<uint32_t>(offset));
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // The uint32_t cast stores -height in two's complement, which the reader takes as a signed
    // top-down height.
    put32(22, static_cast<uint32_t>(layout.topDown ? -height : height));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(layout.bits);
    // Bytes 46..49 give the number of palette entries; 0 for 24- and 32-bit pictures.
    put32(46, static_cast<uint32_t>(colours));
    for (int y = 0; y < height; ++y) {
        const int fileRow = layout.topDown ? y : height - 1 - y;
        uint8_t* row = b.data() + offset + fileRow * stride;
        for (int x = 0; x < width; ++x) {
            const Bgr c = patternColour(x, y);
            if (colours == 0) {
                // 3 bytes for 24-bit and 4 bytes for 32-bit pixels; the fourth byte stays 0.
                const size_t bytes = static_cast<size_t>(layout.bits) / 8;
                row[x * bytes] = c.blue;
                row[x * bytes + 1] = c.green;
                row[x * bytes + 2] = c.red;
                continue;
            }
            const int index = (y * width + x) % colours;
            uint8_t* entry = b.data() + 54 + 4 * index;
            entry[0] = c.blue;
            entry[1] = c.green;
            entry[2] = c.red;
            const int bit = x * layout.bits;
            // Packs the index from the high bits down: at 4 bits, x = 1 shifts by 8 - 4 - 4 = 0
            // into the low nibble; at 1 bit, x = 1 shifts by 6.
            row[bit / 8] |= static_cast<uint8_t>(index << (8 - layout.bits - bit % 8));
        }
    }
    return b;
}

TEST(Bitmap, LoadsBmpFilesOfEveryDepth) {
    TempFolder folder;
    // A 1-bit palette has two entries, so that picture holds just two pixels.
    struct Case {
        BmpLayout layout;
        int width, height;
    };
    const Case cases[] = {
        {{1, false}, 2, 1}, {{4, false}, 5, 3},  {{8, false}, 7, 3},
        {{24, true}, 5, 3}, {{32, false}, 3, 2}, {{8, true}, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.layout.bits << "-bit, top-down " << c.layout.topDown);
        const fs::path file = folder.file("depth.bmp");
        writeBytes(file, handMadeBmp(c.layout, c.width, c.height));
        const Result<Bitmap> loaded = Bitmap::load(file);
        ASSERT_TRUE(loaded) << loaded.message();
        expectPattern(*loaded, c.width, c.height);
    }
}

// The .jpg name doesn't matter: none of these start with the JPEG bytes, so Qt's detection from
// content decides, and the BMP also passes checkBmpComplete.
TEST(Bitmap, LoadsLosslessFormatsByContentWhateverTheName) {
    TempFolder folder;
    const QImage source = patternBitmap(5, 3).toImage();
    for (const char* format : {"PNG", "TIFF", "BMP"}) {
        SCOPED_TRACE(format);
        const fs::path file = folder.file("misnamed.jpg");
        ASSERT_TRUE(source.save(QString::fromStdString(file.string()), format));
        const Result<Bitmap> loaded = Bitmap::load(file);
        ASSERT_TRUE(loaded) << loaded.message();
        expectPattern(*loaded, 5, 3);
    }
}

TEST(Bitmap, ImageConversionKeepsColoursAndDropsAlpha) {
    QImage argb(3, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const Bgr c = patternColour(x, y);
            // Alpha runs 0, 40, 80 across x, so the colours must survive even fully transparent
            // pixels.
            argb.setPixel(x, y, qRgba(c.red, c.green, c.blue, 40 * x));
        }
    }
    const Result<Bitmap> bitmap = Bitmap::fromImage(argb);
    ASSERT_TRUE(bitmap);
    expectPattern(*bitmap, 3, 2);
    const QImage back = bitmap->toImage();
    EXPECT_EQ(back.pixel(2, 1),
              qRgb(patternColour(2, 1).red, patternColour(2, 1).green, patternColour(2, 1).blue));
    EXPECT_FALSE(Bitmap::fromImage(QImage()));
}

TEST(Bitmap, DamagedOrMissingFilesFailWithAReason) {
    TempFolder folder;
    std::vector<uint8_t> good = patternBitmap(7, 5).bmpBytes();
    std::vector<uint8_t> huge = good;
    // Bytes 18..19 and 22..23 set each side to 65535, which checkBmpComplete refuses as out of
    // range.
    huge[18] = huge[19] = huge[22] = huge[23] = 0xFF;  // 65535 x 65535 on 140 bytes
    const std::vector<uint8_t> jpeg =
        JpegImage::compress(test::gradientBitmap(64, 64), 90)->bytes();
    std::vector<uint8_t> badDepth = good;
    badDepth[28] = 7;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Every case is named .bmp, yet routing goes by content: the header cut at 20 bytes falls
    // under the 26-byte minimum, the pixel cut at 84 falls short of 174, the 7-bit depth passes
    // the length check and is left to Qt, and both JPEG fragments go to TurboJPEG.
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"pixels cut", std::vector<uint8_t>(good.begin(), good.begin() + 54 + 30)},
        {"huge", huge},
        {"bad depth", badDepth},
        {"jpeg cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"jpeg start only", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}},
    };
    for (const Case& c : cases) {
        const fs::path file = folder.file(std::string(c.name) + ".bmp");
        writeBytes(file, c.bytes);
        const Result<Bitmap> loaded = Bitmap::load(file);
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_FALSE(loaded.message().empty()) << c.name;
    }
    EXPECT_FALSE(Bitmap::load(folder.file("missing.bmp")));
    // A folder path must fail just like a missing file.
    EXPECT_FALSE(Bitmap::load(folder.path()));
}

TEST(Bitmap, JpegsTheDecoderFindsCutShortOrCorruptAreRefusedWhateverTheirColours) {
    TempFolder folder;
    const std::vector<uint8_t> cmyk = test::cmykJpeg(24, 16);
    const std::string junk = kadrix::test::hostileBytes("jpeg_junk_before_eoi.jpg");
    // The fixture ends with eight "JUNK" bytes followed by two more; removing just those eight
    // gives a file that must load, so the junk alone causes the refusal.
    ASSERT_EQ(junk.substr(junk.size() - 10, 8), "JUNKJUNK");
    std::string clean = junk;
    clean.erase(clean.size() - 10, 8);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    const auto bytesOf = [](const std::string& s) {
        return std::vector<uint8_t>(s.begin(), s.end());
    };
    const Case cases[] = {
        {"jpeg_cmyk_truncated_345.jpg",
         bytesOf(kadrix::test::hostileBytes("jpeg_cmyk_truncated_345.jpg")), false},
        {"jpeg_junk_before_eoi.jpg", bytesOf(junk), false},
        {"the same without its junk", bytesOf(clean), true},
        {"cmyk whole", cmyk, true},
        {"cmyk cut short", std::vector<uint8_t>(cmyk.begin(), cmyk.end() - cmyk.size() / 3), false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const fs::path file = folder.file("picture.jpg");
        writeBytes(file, c.bytes);
        // Each file is loaded whole and at 2 x 2, which for 24 x 16 takes the 1/8 reduction to 3 x
        // 2. Requiring "damaged JPEG" shows that the refusal comes from decompression rather than
        // from reading the header.
        for (const auto& loaded : {Bitmap::load(file), Bitmap::loadReduced(file, 2, 2)}) {
            EXPECT_EQ(bool(loaded), c.loads) << c.name << ": " << loaded.message();
            if (!c.loads) {
                EXPECT_NE(loaded.message().find("damaged JPEG"), std::string::npos) << c.name;
            }
        }
    }
}

TEST(Bitmap, CmykJpegsShowAsQtShowsThem) {
    TempFolder folder;
    const fs::path file = folder.file("print.jpg");
    writeBytes(file, test::cmykJpeg(24, 16));
    const Result<Bitmap> loaded = Bitmap::load(file);
    ASSERT_TRUE(loaded) << loaded.message();
    // Qt's own decode is the reference, so cmykToBgr must match it channel for channel at every
    // pixel.
    const QImage qt =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(qt.size(), QSize(24, 16));
    ASSERT_EQ(loaded->width(), 24);
    ASSERT_EQ(loaded->height(), 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) {
            const QRgb p = qt.pixel(x, y);
            EXPECT_EQ(loaded->pixel(x, y),
                      (Bgr{static_cast<uint8_t>(qBlue(p)), static_cast<uint8_t>(qGreen(p)),
                           static_cast<uint8_t>(qRed(p))}))
                << x << "," << y;
        }
    }
}

TEST(Bitmap, LoadReducedLetsTheJpegDecoderShrinkOnlyAsFarAsAsked) {
    TempFolder folder;
    const fs::path jpeg = folder.file("photo.jpg");
    ASSERT_TRUE(JpegImage::compress(test::gradientBitmap(64, 48), 90)->save(jpeg));
    const fs::path bmp = folder.file("photo.bmp");
    ASSERT_TRUE(test::gradientBitmap(64, 48).saveBmp(bmp));
    struct Case {
        fs::path file;
        int width, height;
        QSize expected;
    } cases[] = {
        {jpeg, 8, 6, {8, 6}},    {jpeg, 8, 7, {16, 12}},  {jpeg, 16, 12, {16, 12}},
        {jpeg, 17, 6, {32, 24}}, {jpeg, 33, 6, {64, 48}}, {jpeg, 100, 100, {64, 48}},
        {jpeg, 0, 0, {64, 48}},  {bmp, 8, 6, {64, 48}},
    };
    for (const Case& c : cases) {
        const Result<Bitmap> loaded = Bitmap::loadReduced(c.file, c.width, c.height);
        ASSERT_TRUE(loaded) << loaded.message();
        EXPECT_EQ(QSize(loaded->width(), loaded->height()), c.expected)
            << c.file << " for " << c.width << " x " << c.height;
    }
}

TEST(Bitmap, LoadReducedRefusesAJpegHeaderBeyondTheLimitsBeforeDecoding) {
    // A progressive header announcing 16500 x 16500 on a few hundred bytes: decoding even a
    // reduced picture would hold the whole picture's coefficients, most of a gigabyte.
    std::vector<uint8_t> bytes = JpegImage::compress(test::gradientBitmap(16, 16), 75)->bytes();
    const uint8_t frameMarker[] = {0xFF, 0xC0};
    const auto sof =
        std::search(bytes.begin(), bytes.end(), std::begin(frameMarker), std::end(frameMarker));
    ASSERT_NE(sof, bytes.end());
    sof[1] = 0xC2;
    // After the two marker bytes come a 2-byte length and a precision byte, then height and width,
    // each big-endian, at offsets 5..6 and 7..8.
    sof[5] = sof[7] = 16500 >> 8;
    sof[6] = sof[8] = 16500 & 0xFF;
    TempFolder folder;
    const fs::path file = folder.file("huge.jpg");
    writeBytes(file, bytes);
    const Result<Bitmap> loaded = Bitmap::loadReduced(file, 100, 100);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.message().find("16500 x 16500 is out of range"), std::string::npos)
        << loaded.message();
}

TEST(Bitmap, SaveReplacesWholeOrLeavesNothing) {
    TempFolder folder;
    const fs::path file = folder.file("target.bmp");
    // The old three-byte file must be replaced whole by the new picture.
    writeBytes(file, {'o', 'l', 'd'});
    ASSERT_TRUE(patternBitmap(3, 3).saveBmp(file));
    expectPattern(*Bitmap::load(file), 3, 3);
    // Only the target remains, so no temporary file is left beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"target.bmp"});

    EXPECT_FALSE(patternBitmap(3, 3).saveBmp(folder.file("no-such-folder/target.bmp")));
    // Saving onto the folder's own path must fail and leave the folder a folder.
    EXPECT_FALSE(patternBitmap(3, 3).saveBmp(folder.path()));  // a folder stays a folder
    EXPECT_FALSE(Bitmap().saveBmp(folder.file("empty.bmp")));
    EXPECT_TRUE(fs::is_directory(folder.path()));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"target.bmp"});
}

}  // namespace
}  // namespace kadrix::platform
