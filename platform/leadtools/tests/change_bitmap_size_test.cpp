/*
 * Tests LT_ChangeBitmapSize, which reads a picture file and writes a scaled 24-bit BMP to a target
 * path. The fixture keeps a temporary directory and writes one 400 x 300 four-quadrant picture as
 * BMP, JPEG at quality 95 or PNG on demand. The tests read the output back to check its header
 * bytes, its size and that each quadrant kept its colour within 24 levels. Failing calls must
 * leave an existing target byte for byte as it was and create no new files or folders. A last test
 * loads the shared library and looks up its exported entry points by name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "hostile_fixtures.h"
#include "kadrix/platform/library.h"
#include "leadtools/leadtools_api.h"

namespace kadrix::platform {
namespace {

// Quadrants of distinct colours show whether a scaled picture kept its layout.
const Bgr TopLeft{0, 0, 255}, TopRight{255, 0, 0}, BottomLeft{0, 255, 0},
    BottomRight{255, 255, 255};

Bitmap quadrants(int width, int height) {
    Bitmap bitmap = Bitmap::create(width, height).value();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The boundary is at half the size, so with 400 x 300 each quadrant is exactly 200 x
            // 150.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            bitmap.setPixel(
                x, y, bottom ? (right ? BottomRight : BottomLeft) : (right ? TopRight : TopLeft));
        }
    }
    return bitmap;
}

bool near(Bgr a, Bgr b, int tolerance) {
    return std::abs(a.blue - b.blue) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.red - b.red) <= tolerance;
}

std::vector<uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Returns every byte of the file, or an empty vector when it cannot be opened.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ChangeBitmapSize : public ::testing::Test {
  protected:
    fs::path file(const std::string& name) const {
        return fs::path(dir_.path().toStdString()) / name;
    }
    // The same 400 x 300 picture in each format the capture folders hold.
    fs::path source(const std::string& format) const {
        const fs::path path = file("source." + format);
        const Bitmap picture = quadrants(400, 300);
        bool written = false;
        if (format == "bmp")
            written = bool(picture.saveBmp(path));
        if (format == "jpg")
            written = bool(JpegImage::compress(picture, 95)->save(path));
        if (format == "png")
            written = picture.toImage().save(QString::fromStdString(path.string()));
        EXPECT_TRUE(written) << path;
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(ChangeBitmapSize, WritesA24BitBmpOfTheAskedSizeKeepingTheLayout) {
    struct Case {
        int width, height;
    };
    // Thumbnail height 150 at the picture's proportion, a distorting size, enlarging, the least.
    const Case sizes[] = {{200, 150}, {150, 150}, {801, 600}, {2, 2}};
    for (const char* format : {"bmp", "jpg", "png"}) {
        const fs::path from = source(format);
        for (const Case& c : sizes) {
            SCOPED_TRACE(::testing::Message() << format << " to " << c.width << " x " << c.height);
            const fs::path to = file("scaled.bmp");
            ASSERT_EQ(LT_ChangeBitmapSize(from.c_str(), to.c_str(), c.width, c.height, 1),
                      KX_LT_OK);
            const std::vector<uint8_t> bytes = readBytes(to);
            // 54 bytes are the 14-byte BMP file header and the 40-byte info header; byte 28 is the
            // bits-per-pixel field inside the latter.
            ASSERT_GT(bytes.size(), 54u);
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[28], 24);  // bits per pixel
            const Result<Bitmap> scaled = Bitmap::load(to);
            ASSERT_TRUE(scaled);
            ASSERT_EQ(scaled->width(), c.width);
            ASSERT_EQ(scaled->height(), c.height);
            // Sampling at the quarter points stays clear of the quadrant edges, where scaling
            // blends colours; for 2 x 2 they are 0 and 1, one pixel per quadrant.
            const int left = c.width / 4, right = c.width * 3 / 4, top = c.height / 4,
                      bottom = c.height * 3 / 4;
            EXPECT_TRUE(near(scaled->pixel(left, top), TopLeft, 24));
            EXPECT_TRUE(near(scaled->pixel(right, top), TopRight, 24));
            EXPECT_TRUE(near(scaled->pixel(left, bottom), BottomLeft, 24));
            EXPECT_TRUE(near(scaled->pixel(right, bottom), BottomRight, 24));
        }
    }
}

TEST_F(ChangeBitmapSize, FailsWithoutTouchingTheTarget) {
    const fs::path good = source("bmp");
    const fs::path damaged = file("damaged.jpg");
    std::vector<uint8_t> half = readBytes(source("jpg"));
    // Keeping the first third leaves a JPEG whose header is readable but whose image data stops
    // early.
    half.resize(half.size() / 3);
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(half.data()), half.size());
    const fs::path text = file("notes.bmp");
    std::ofstream(text) << "not a picture";
    const fs::path target = file("target.bmp");
    const std::string old = "old";
    std::ofstream(target) << old;

    struct Case {
        const char* what;
        const char* from;
        const char* to;
        int width, height;
        int result;
    };
    // A path inside a folder that does not exist, which must fail to write and must not make the
    // folder.
    const std::string missingFolder = file("missing/target.bmp").string();
    const Case cases[] = {
        {"null source", nullptr, target.c_str(), 10, 10, KX_LT_BAD_ARGUMENT},
        {"empty target", good.c_str(), "", 10, 10, KX_LT_BAD_ARGUMENT},
        {"zero width", good.c_str(), target.c_str(), 0, 10, KX_LT_BAD_ARGUMENT},
        {"negative height", good.c_str(), target.c_str(), 10, -1, KX_LT_BAD_ARGUMENT},
        {"too large", good.c_str(), target.c_str(), 60000, 60000, KX_LT_BAD_ARGUMENT},
        {"missing source", "/no/such/picture.jpg", target.c_str(), 10, 10, KX_LT_CANNOT_READ},
        {"not a picture", text.c_str(), target.c_str(), 10, 10, KX_LT_CANNOT_READ},
        {"no target folder", good.c_str(), missingFolder.c_str(), 10, 10, KX_LT_CANNOT_WRITE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LT_ChangeBitmapSize(c.from, c.to, c.width, c.height, 1), c.result) << c.what;
        // Checked after every case, so a call that wrote then failed would show here.
        EXPECT_EQ(readBytes(target), std::vector<uint8_t>(old.begin(), old.end())) << c.what;
    }
    EXPECT_FALSE(fs::exists(file("missing")));
    // A JPEG cut short is refused, not scaled with invented rows.
    EXPECT_EQ(LT_ChangeBitmapSize(damaged.c_str(), file("partial.bmp").c_str(), 40, 30, 1),
              KX_LT_CANNOT_READ);
    // The refused JPEG must not leave a partial output file behind.
    EXPECT_FALSE(fs::exists(file("partial.bmp")));
}

TEST_F(ChangeBitmapSize, RefusesAJpegItsDecoderReportsCorruptOrCutShort) {
    const fs::path target = file("TempImageList1.bmp");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    std::ofstream(target, std::ios::binary).write("old", 3);
    for (const char* name : {"jpeg_junk_before_eoi.jpg", "jpeg_cmyk_truncated_345.jpg"}) {
        const std::string source = kadrix::test::hostileFixture(name);
        EXPECT_EQ(LT_ChangeBitmapSize(source.c_str(), target.c_str(), 4, 4, 1), KX_LT_CANNOT_READ)
            << name;
        EXPECT_EQ(readBytes(target), old) << name;
    }
    // The same stream without the stray bytes before its end is a sound picture.
    std::string clean = kadrix::test::hostileBytes("jpeg_junk_before_eoi.jpg");
    // The eight stray bytes sit just before the stream's last two bytes; erasing them leaves the
    // same picture without them.
    ASSERT_EQ(clean.substr(clean.size() - 10, 8), "JUNKJUNK");
    clean.erase(clean.size() - 10, 8);
    const fs::path sound = file("sound.jpg");
    std::ofstream(sound, std::ios::binary) << clean;
    EXPECT_EQ(LT_ChangeBitmapSize(sound.c_str(), target.c_str(), 4, 4, 1), KX_LT_OK);
    EXPECT_EQ(Bitmap::load(target)->width(), 4);
    std::vector<std::string> names;
    // Only the target and the repaired source may be in the directory, so no temporary files
    // survive the calls.
    for (const auto& entry : fs::directory_iterator(file("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TempImageList1.bmp", "sound.jpg"}));
}

TEST(LeadToolsLibrary, IsFoundByItsFileNameWithBothEntries) {
    const Result<SharedLibrary> library = SharedLibrary::load("LeadToolsAPI.dll");
    ASSERT_TRUE(library) << library.message();
    EXPECT_NE(library->entry("LT_ChangeBitmapSize"), nullptr);
    EXPECT_NE(library->entry("LT_ChangeBitmapQuality"), nullptr);
    // adjustQuality must not be exported under that name; only the two API entries are.
    EXPECT_EQ(library->entry("adjustQuality"), nullptr);
}

}  // namespace
}  // namespace kadrix::platform
