// Damaged and hostile DICOM files: each is refused, nothing crashes or hangs, an existing
// target keeps its bytes, and DCMTK's complaints end up in the failure's text, not on stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include <QTemporaryDir>

#include "bmptodcm/dcm_to_bmp.h"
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
