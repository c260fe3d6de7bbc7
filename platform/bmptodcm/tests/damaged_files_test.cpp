// Damaged and hostile DICOM files: each is refused, nothing crashes or hangs, an existing
// target keeps its bytes, and DCMTK's complaints end up in the failure's text, not on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>

#include <QTemporaryDir>

#include "bmptodcm/dcm_to_bmp.h"
#include "dicom_fixtures.h"
#include "kadrix/platform/picture.h"

namespace kadrix::bmptodcm {
namespace {

namespace fs = std::filesystem;

const fs::path damagedFolder = KADRIX_DAMAGED_DICOM_DIR;

std::vector<char> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DcmToBmpDamaged, EveryDamagedFileFailsAndLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    const fs::path target = fs::path(dir.path().toStdString()) / "shown.bmp";
    const std::vector<char> old = {'o', 'l', 'd', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    int files = 0;
    for (const auto& entry : fs::directory_iterator(damagedFolder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".dcm" || name == "voilut_short.dcm")
            continue;
        SCOPED_TRACE(name);
        ++files;
        std::ofstream(target, std::ios::binary | std::ios::trunc).write(old.data(), old.size());
        testing::internal::CaptureStderr();
        const int result = DcmToBmp(entry.path().c_str(), target.c_str());
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(readBytes(target), old);
        const std::string failure = DcmToBmpLastError();
        EXPECT_NE(failure, "");
        EXPECT_EQ(stderrText, "");
        if (name == "jpe_fragment_scrambled.dcm") {  // decoded by DCMTK's 12-bit decoder
            EXPECT_NE(failure.find("DCMTK: Corrupt JPEG data"), std::string::npos) << failure;
        }
    }
    EXPECT_GE(files, 13);
    // Nothing else was left in the folder: no temporary file survives a failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().toStdString()), {}), 1);
}

// Rewrites a US element of an explicit little-endian file in place.
bool setUint16(std::vector<char>& file, uint16_t element, uint16_t value) {
    const char tag[] = {
        0x28, 0x00, static_cast<char>(element), static_cast<char>(element >> 8), 'U', 'S',
        0x02, 0x00};
    const auto at = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
    if (at == file.end())
        return false;
    at[8] = static_cast<char>(value);
    at[9] = static_cast<char>(value >> 8);
    return true;
}

// A few kilobytes of RLE whose header claims a picture of gigabytes: refused from the fragment's
// header, before a buffer for that picture is made (which took seconds).
TEST(DcmToBmpDamaged, ASmallRleFileClaimingAHugePictureIsRefusedAtOnce) {
    QTemporaryDir dir;
    const fs::path intact = fs::path(dir.path().toStdString()) / "intact.dcm";
    const fs::path target = fs::path(dir.path().toStdString()) / "shown.bmp";
    test::DicomPicture picture;
    picture.photometric = "RGB";
    picture.width = 64;
    picture.height = 48;
    picture.samples.assign(64 * 48 * 3, 0);
    for (size_t i = 0; i < picture.samples.size(); ++i) picture.samples[i] = int32_t(i * 7 % 251);
    ASSERT_TRUE(test::writeDicom(intact, picture, test::Encoding::Rle));
    struct Case {
        const char* what;
        uint16_t bitsAllocated;
    };
    for (const Case& c : {Case{"segments too short", 8}, Case{"too few segments", 32}}) {
        SCOPED_TRACE(c.what);
        std::vector<char> bytes = readBytes(intact);
        ASSERT_TRUE(setUint16(bytes, 0x0010, 16384));  // rows
        ASSERT_TRUE(setUint16(bytes, 0x0011, 16384));  // columns
        ASSERT_TRUE(setUint16(bytes, 0x0100, c.bitsAllocated));
        const fs::path damaged = fs::path(dir.path().toStdString()) / "huge.dcm";
        std::ofstream(damaged, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), bytes.size());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(DcmToBmp(damaged.c_str(), target.c_str()), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_NE(std::string(DcmToBmpLastError()).find("RLE"), std::string::npos)
            << DcmToBmpLastError();
    }
    EXPECT_FALSE(fs::exists(target));
}

// A VOI LUT shorter than its descriptor is skipped; the file has no window, so the picture is
// shown from its minimum to its maximum instead of nearly uniform.
TEST(DcmToBmpDamaged, AShortVoiLutFallsBackToMinimumToMaximum) {
    QTemporaryDir dir;
    const fs::path target = fs::path(dir.path().toStdString()) / "shown.bmp";
    ASSERT_EQ(DcmToBmp((damagedFolder / "voilut_short.dcm").c_str(), target.c_str()), 1)
        << DcmToBmpLastError();
    EXPECT_STREQ(DcmToBmpLastError(), "");
    const auto bitmap = platform::Bitmap::load(target);
    ASSERT_TRUE(bitmap) << bitmap.message();
    std::set<int> greys;
    for (int y = 0; y < bitmap->height(); ++y)
        for (int x = 0; x < bitmap->width(); ++x) greys.insert(bitmap->pixel(x, y).green);
    EXPECT_EQ(*greys.begin(), 0);
    EXPECT_EQ(*greys.rbegin(), 255);
    EXPECT_GT(greys.size(), 100u);  // the LUT's ten entries would give ten
}

}  // namespace
}  // namespace kadrix::bmptodcm
