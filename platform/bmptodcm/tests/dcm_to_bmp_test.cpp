/*
 * Tests DcmToBmp end to end: each test builds a DicomPicture with the helpers here, writes it
 * through test::writeDicom, converts it, and loads the resulting BMP back with Bitmap::load to
 * compare grey levels or colours. The fixture's convert does that whole round trip in one
 * temporary folder per test, reusing the same two file names. The cases cover window and
 * minimum-to-maximum scaling, enhanced functional groups, compressed encodings, colour layouts,
 * frame choice, refused inputs, byte-exact target names, and reloading the shared library by its
 * file name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

#include <QTemporaryDir>

#include "bmptodcm/dcm_to_bmp.h"
#include "dicom_fixtures.h"
#include "kadrix/platform/library.h"
#include "kadrix/platform/picture.h"

namespace kadrix::bmptodcm {
namespace {

using platform::Bgr;
using platform::Bitmap;
using test::DicomPicture;
using test::Encoding;
namespace fs = std::filesystem;

// Yields count values first, first + step, ...; ramp(15, 10, 10) gives 10, 20, ..., 150, one value
// per pixel of the 5 x 3 pictures below.
std::vector<int32_t> ramp(int count, int first, int step) {
    std::vector<int32_t> out(count);
    for (int i = 0; i < count; ++i) out[i] = first + i * step;
    return out;
}

// The samples must number 15 for the fixed 5 x 3 size; stored bits above 8 get 16 allocated bits,
// so monochrome(12, ...) gives 16 allocated and 12 stored.
DicomPicture monochrome(int bits, std::vector<int32_t> samples, bool isSigned = false) {
    DicomPicture p;
    p.width = 5;
    p.height = 3;
    p.bitsAllocated = bits > 8 ? 16 : 8;
    p.bitsStored = bits;
    p.isSigned = isSigned;
    p.samples = std::move(samples);
    return p;
}

// The grey value of each pixel in raster order; BMP pixels of a monochrome picture are grey.
std::vector<int> greys(const Bitmap& bitmap) {
    std::vector<int> out;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const Bgr p = bitmap.pixel(x, y);
            // A coloured pixel is recorded as a failure, but its red value is still returned so
            // the comparison of the caller goes on.
            EXPECT_TRUE(p.red == p.green && p.green == p.blue);
            out.push_back(p.red);
        }
    }
    return out;
}

// Each test owns its own QTemporaryDir, so files of one test never meet another's.
class DcmToBmpTest : public ::testing::Test {
  protected:
    fs::path file(const std::string& name) const {
        return fs::path(dir_.path().toStdString()) / name;
    }
    // Both file names are fixed, so each call overwrites the previous picture. Failures are only
    // EXPECTs; an empty Bitmap is then returned so the caller's size ASSERTs stop the case.
    Bitmap convert(const DicomPicture& picture, Encoding encoding = Encoding::Uncompressed) {
        const fs::path dicom = file("picture.dcm"), bmp = file("picture.bmp");
        std::string error;
        EXPECT_TRUE(test::writeDicom(dicom, picture, encoding, &error)) << error;
        EXPECT_EQ(DcmToBmp(dicom.c_str(), bmp.c_str()), 1);
        const platform::Result<Bitmap> bitmap = Bitmap::load(bmp);
        EXPECT_TRUE(bitmap) << bitmap.message();
        return bitmap ? *bitmap : Bitmap();
    }
    QTemporaryDir dir_;
};

TEST_F(DcmToBmpTest, MonochromeUsesTheFileWindowElseMinimumToMaximum) {
    struct Case {
        const char* what;
        DicomPicture picture;
        std::vector<int> expected;  // -1: any value between its neighbours
    };
    auto windowed = [](DicomPicture p, double centre, double width) {
        p.window = {centre, width};
        return p;
    };
    auto inverted = [](DicomPicture p) {
        p.photometric = "MONOCHROME1";
        return p;
    };
    // Worked numbers for the window cases: ramp(15, 0, 300) puts 900 at pixel 3, which is (900 -
    // 750) / 500 x 255, about 77, and 1200 at pixel 4, about 230; in the signed case pixel 7 holds
    // 0, the middle of -200..200, so 128. Each is checked within 2.
    const Case cases[] = {
        {"8-bit, no window",
         monochrome(8, ramp(15, 10, 10)),
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255}},
        {"8-bit MONOCHROME1 is inverted",
         inverted(monochrome(8, ramp(15, 10, 10))),
         {255, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0}},
        {"12-bit, no window",
         monochrome(12, ramp(15, 100, 250)),
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255}},
        // Centre 1000, width 500: 750 and below black, 1250 and above white.
        {"16-bit with window",
         windowed(monochrome(16, ramp(15, 0, 300)), 1000, 500),
         {0, 0, 0, 77, 230, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"16-bit signed with window",
         windowed(monochrome(16, ramp(15, -1400, 200), true), 0, 400),
         {0, 0, 0, 0, 0, 0, 0, 128, 255, 255, 255, 255, 255, 255, 255}},
        {"16-bit signed, no window",
         monochrome(16, ramp(15, -1400, 200), true),
         {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap bitmap = convert(c.picture);
        ASSERT_EQ(bitmap.width(), 5);
        ASSERT_EQ(bitmap.height(), 3);
        const std::vector<int> got = greys(bitmap);
        for (size_t i = 0; i < got.size(); ++i) {
            if (c.expected[i] >= 0) {
                EXPECT_NEAR(got[i], c.expected[i], 2) << "pixel " << i;
            } else {
                // The direction comes from the two ends, which are never -1, so pixel 0 always has
                // a fixed value and i - 1 is valid here.
                const bool rising = c.expected.front() < c.expected.back();
                EXPECT_TRUE(rising ? got[i] > got[i - 1] : got[i] < got[i - 1]) << "pixel " << i;
            }
        }
    }
}

// A width of 0 cannot scale anything, so the result must span 0..255 exactly as without a window.
TEST_F(DcmToBmpTest, AWindowOfNoWidthFallsBackToMinimumToMaximum) {
    DicomPicture p = monochrome(16, ramp(15, 0, 300));
    p.window = {1000, 0};
    const std::vector<int> got = greys(convert(p));
    EXPECT_EQ(got.front(), 0);
    EXPECT_EQ(got.back(), 255);
}

// Enhanced multi-frame files keep window and rescale in functional groups, shared or per frame;
// the first frame's values are used as a classic file's would be.
TEST_F(DcmToBmpTest, AnEnhancedFileTakesItsWindowFromTheFunctionalGroups) {
    DicomPicture classic = monochrome(16, ramp(15, 0, 300));
    classic.window = {1000, 500};
    classic.rescale = {2, -1000};
    const std::vector<int> expected = greys(convert(classic));
    // With slope 2 and intercept -1000, pixel 2 holds 600 and becomes 200; pixel 14 holds 4200 and
    // becomes 7400, far above the window.
    EXPECT_EQ(expected[2], 0);  // 600 is 200 after the rescale: below the window
    EXPECT_EQ(expected[14], 255);
    // The second frame repeats the first's samples, so the greys must match the classic file's
    // whichever frame the groups are read from.
    for (const auto groups : {DicomPicture::Groups::Shared, DicomPicture::Groups::PerFrame}) {
        DicomPicture enhanced = classic;
        enhanced.groups = groups;
        enhanced.frames = 2;
        enhanced.samples.insert(enhanced.samples.end(), classic.samples.begin(),
                                classic.samples.end());
        EXPECT_EQ(greys(convert(enhanced)), expected);
    }
}

TEST_F(DcmToBmpTest, CompressedFilesGiveWhatTheUncompressedOnesGive) {
    DicomPicture windowed16 = monochrome(16, ramp(15, 0, 300));
    windowed16.window = {2000, 3000};
    const DicomPicture plain8 = monochrome(8, ramp(15, 10, 10));
    struct Case {
        const char* what;
        DicomPicture picture;
        Encoding encoding;
    };
    const Case cases[] = {
        {"JPEG lossless, 16-bit", windowed16, Encoding::JpegLossless},
        {"JPEG lossless, 8-bit", plain8, Encoding::JpegLossless},
        {"RLE, 8-bit", plain8, Encoding::Rle},
        {"RLE, 16-bit", windowed16, Encoding::Rle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> expected = greys(convert(c.picture));
        // Exact equality: both encodings are lossless, so any difference is a decoding fault.
        EXPECT_EQ(greys(convert(c.picture, c.encoding)), expected);
    }
}

// Each of the 3 x 2 colours fills a block x block square, so that lossy coding with chroma
// subsampling still has flat areas to keep.
DicomPicture colour(const std::string& photometric, int planar, const std::vector<Bgr>& pixels,
                    auto&& toSamples, int block = 1) {
    // With block 16 the picture is 48 x 32 and pixel (x, y) takes colour (y / 16) * 3 + x / 16.
    DicomPicture p;
    p.photometric = photometric;
    p.width = 3 * block;
    p.height = 2 * block;
    p.planar = planar;
    std::vector<std::array<int, 3>> triples;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            triples.push_back(toSamples(pixels[(y / block) * 3 + x / block]));
        }
    }
    for (int plane = 0; plane < 3; ++plane) {
        for (size_t i = 0; i < triples.size(); ++i) {
            // Plane by plane (planar 1) writes all first samples, then all second, then all third;
            // interleaved data is written whole during the plane-0 pass only.
            if (planar == 1) {
                p.samples.push_back(triples[i][plane]);
            } else if (plane == 0) {
                p.samples.insert(p.samples.end(), triples[i].begin(), triples[i].end());
            }
        }
    }
    return p;
}

std::array<int, 3> rgb(Bgr c) {
    return {c.red, c.green, c.blue};
}
std::array<int, 3> ybrFull(Bgr c) {
    // Full-range YCbCr with the usual 0.299/0.587/0.114 weights and an offset of 128, clamped and
    // rounded; that rounding is why YBR_FULL is allowed a tolerance of 3.
    const double y = 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
    return {static_cast<int>(std::lround(y)),
            static_cast<int>(std::lround(std::clamp(128 + (c.blue - y) / 1.772, 0.0, 255.0))),
            static_cast<int>(std::lround(std::clamp(128 + (c.red - y) / 1.402, 0.0, 255.0)))};
}

TEST_F(DcmToBmpTest, ColourPicturesKeepTheirColours) {
    const std::vector<Bgr> pixels = {{0, 0, 250},  {0, 250, 0},     {250, 0, 0},
                                     {30, 60, 90}, {128, 128, 128}, {200, 220, 240}};
    struct Case {
        const char* what;
        DicomPicture picture;
        Encoding encoding;
        int tolerance;
        int block = 1;
    };
    const Case cases[] = {
        {"RGB interleaved", colour("RGB", 0, pixels, rgb), Encoding::Uncompressed, 0},
        {"RGB by plane", colour("RGB", 1, pixels, rgb), Encoding::Uncompressed, 0},
        {"YBR_FULL", colour("YBR_FULL", 0, pixels, ybrFull), Encoding::Uncompressed, 3},
        {"RGB, JPEG lossless", colour("RGB", 0, pixels, rgb), Encoding::JpegLossless, 0},
        {"RGB, JPEG baseline", colour("RGB", 0, pixels, rgb, 16), Encoding::JpegBaseline, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap bitmap = convert(c.picture, c.encoding);
        ASSERT_EQ(bitmap.width(), 3 * c.block);
        ASSERT_EQ(bitmap.height(), 2 * c.block);
        // Each colour is read at its block's centre, away from block edges where lossy coding
        // blurs; with block 16, colour 4 is read at (24, 24), with block 1 at (1, 1).
        for (int i = 0; i < 6; ++i) {
            const int centre = c.block / 2;
            const Bgr got = bitmap.pixel(i % 3 * c.block + centre, i / 3 * c.block + centre);
            const Bgr want = pixels[i];
            EXPECT_NEAR(got.red, want.red, c.tolerance) << "pixel " << i;
            EXPECT_NEAR(got.green, want.green, c.tolerance) << "pixel " << i;
            EXPECT_NEAR(got.blue, want.blue, c.tolerance) << "pixel " << i;
        }
    }
}

TEST_F(DcmToBmpTest, TakesTheFirstFrame) {
    DicomPicture p = monochrome(8, ramp(15, 10, 10));
    p.frames = 2;
    // The second frame is a uniform 200; scaling the first frame alone still gives 0 and 255 at
    // the ends.
    const std::vector<int32_t> second(15, 200);
    p.samples.insert(p.samples.end(), second.begin(), second.end());
    const std::vector<int> got = greys(convert(p));
    EXPECT_EQ(got.front(), 0);
    EXPECT_EQ(got.back(), 255);
}

std::vector<char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DcmToBmpTest, AnythingUnreadableFailsAndLeavesNoTarget) {
    const fs::path text = file("notes.dcm"), empty = file("empty.dcm"), bare = file("bare.dcm"),
                   cut = file("cut.dcm");
    std::ofstream(text) << "this is not a DICOM file\n";
    std::ofstream{empty};
    ASSERT_TRUE(test::writeDicomWithoutPicture(bare));
    DicomPicture big = monochrome(16, ramp(15, 0, 300));
    big.width = big.height = 64;
    // The 64 x 64 16-bit picture has 8192 bytes of samples, and the last 4000 bytes of the file
    // are cut off below.
    big.samples = ramp(64 * 64, 0, 1);
    ASSERT_TRUE(test::writeDicom(cut, big, Encoding::Uncompressed));
    std::vector<char> bytes = readBytes(cut);
    bytes.resize(bytes.size() - 4000);
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    const fs::path good = file("good.dcm");
    ASSERT_TRUE(test::writeDicom(good, monochrome(8, ramp(15, 10, 10)), Encoding::Uncompressed));

    const std::string target = file("out.bmp").string();
    // The folder "missing" does not exist; the conversion must neither write there nor create it.
    const std::string noFolder = file("missing/out.bmp").string();
    struct Case {
        const char* what;
        const char* dicom;
        const char* bitmap;
    };
    const Case cases[] = {
        {"text", text.c_str(), target.c_str()},
        {"empty", empty.c_str(), target.c_str()},
        {"no picture", bare.c_str(), target.c_str()},
        {"pixel data cut short", cut.c_str(), target.c_str()},
        {"missing", "/no/such/file.dcm", target.c_str()},
        {"null source", nullptr, target.c_str()},
        {"null target", good.c_str(), nullptr},
        {"empty target", good.c_str(), ""},
        {"no target folder", good.c_str(), noFolder.c_str()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DcmToBmp(c.dicom, c.bitmap), 0) << c.what;
        EXPECT_STRNE(DcmToBmpLastError(), "") << c.what;
        // The same target is checked after every case, so a file left by any earlier case would
        // fail all later ones.
        EXPECT_FALSE(fs::exists(target)) << c.what;
    }
    EXPECT_FALSE(fs::exists(file("missing")));

    // An existing target is kept as it was.
    std::ofstream(target) << "old";
    EXPECT_EQ(DcmToBmp(text.c_str(), target.c_str()), 0);
    EXPECT_EQ(readBytes(target), (std::vector<char>{'o', 'l', 'd'}));
}

// Bytes that are not text in any encoding reach the file system as they are: the picture is
// written under exactly the requested name, never under a decoded look-alike.
TEST_F(DcmToBmpTest, TheTargetNameIsUsedByteForByte) {
    const fs::path good = file("good.dcm");
    ASSERT_TRUE(test::writeDicom(good, monochrome(8, ramp(15, 10, 10)), Encoding::Uncompressed));
    // Bytes C4, FF and FE in the name must reach the file system unchanged.
    const std::string target = file("Bild\xC4\xFF\xFE.bmp").string();
    ASSERT_EQ(DcmToBmp(good.c_str(), target.c_str()), 1) << DcmToBmpLastError();
    EXPECT_STREQ(DcmToBmpLastError(), "");
    EXPECT_TRUE(fs::exists(target));
    std::vector<std::string> names;
    // file("") ends in a separator, so its parent path is the temporary folder itself.
    for (const auto& entry : fs::directory_iterator(file("").parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Exactly two names: the picture under the requested bytes and the source; any decoded copy or
    // temporary file would show here.
    EXPECT_EQ(names, (std::vector<std::string>{"Bild\xC4\xFF\xFE.bmp", "good.dcm"}));
    const std::vector<char> bmp = readBytes(target);
    ASSERT_GE(bmp.size(), 26u);
    EXPECT_EQ(bmp[0], 'B');
    // Offset 18 holds the little-endian 32-bit width of the BMP info header, whose low byte is 5
    // here; the size check covers the header up to the height.
    EXPECT_EQ(bmp[18], 5);  // the width
    fs::remove(target);     // a name Qt cannot clean up
}

// Capture stations label YCbCr frames RGB; the JFIF marker of the stream tells the truth.
TEST_F(DcmToBmpTest, AFrameLabelledRgbWithAJfifMarkerIsReadAsYcbcr) {
    const std::vector<Bgr> pixels = {{0, 0, 250},  {0, 250, 0},     {250, 0, 0},
                                     {30, 60, 90}, {128, 128, 128}, {200, 220, 240}};
    // Blocks of 16 give baseline JPEG flat areas, so the two conversions compare the same flat
    // colours.
    DicomPicture p = colour("RGB", 0, pixels, rgb, 16);
    const Bitmap right = convert(p, Encoding::JpegBaseline);
    // Labelling the stored frame RGB must not change the decoded pixels, because the stream's JFIF
    // marker decides that it holds YCbCr.
    p.storedPhotometric = "RGB";
    const Bitmap mislabelled = convert(p, Encoding::JpegBaseline);
    ASSERT_EQ(mislabelled.width(), right.width());
    for (int y = 0; y < right.height(); ++y)
        for (int x = 0; x < right.width(); ++x)
            ASSERT_EQ(mislabelled.pixel(x, y), right.pixel(x, y)) << x << ", " << y;
}

TEST(BmpToDcmLibrary, LoadsUnloadsAndLoadsAgainByItsFileName) {
    // Two rounds show that the library unloads and loads again by name; renderFirstFrame must stay
    // unexported while the two C entries are found.
    for (int round = 0; round < 2; ++round) {
        auto library = platform::SharedLibrary::load("BmpToDcm.dll");
        ASSERT_TRUE(library) << library.message();
        EXPECT_NE(library->entry("DcmToBmp"), nullptr);
        EXPECT_NE(library->entry("DcmToBmpLastError"), nullptr);
        EXPECT_EQ(library->entry("renderFirstFrame"), nullptr);
    }
}

}  // namespace
}  // namespace kadrix::bmptodcm
