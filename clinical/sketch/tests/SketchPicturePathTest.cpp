// The sketch picture's path from the instrument's code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sketch/SketchPicturePath.h"

namespace kadrix::clinical::sketch {
namespace {

namespace fs = std::filesystem;

TEST(SketchPicturePath, IsTheInstrumentsBitmapBesideTheHostProgram) {
    const fs::path exe = fs::path(::testing::TempDir()) / "sketch-picture-path";
    fs::create_directories(exe);
    std::ofstream(exe / "WJ01.bmp") << "BM";
    fs::create_directories(exe / "DIR.bmp");
    const std::string folder = exe.string() + "/";

    const SketchPicture found = SketchPicturePath(true, folder, " WJ01 ");
    EXPECT_EQ(found.path, folder + "WJ01.bmp");
    EXPECT_TRUE(found.exists);

    const SketchPicture missing = SketchPicturePath(true, folder, "CT02");
    EXPECT_EQ(missing.path, folder + "CT02.bmp");
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(SketchPicturePath(true, folder, "DIR").exists) << "a folder is no picture";

    // Sketch map off, no instrument, or a code that would reach outside the folder: no path.
    for (const std::string& code :
         {std::string("../WJ01"), std::string("a/b"), std::string("a\\b"), std::string("  ")})
        EXPECT_EQ(SketchPicturePath(true, folder, code).path, "") << code;
    EXPECT_EQ(SketchPicturePath(false, folder, "WJ01").path, "");
    EXPECT_FALSE(SketchPicturePath(false, folder, "WJ01").exists);
    fs::remove_all(exe);
}

}  // namespace
}  // namespace kadrix::clinical::sketch
