// "Rostra.dll" through its entry, as the camera library calls it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "hostile_fixtures.h"
#include "rostra/vrel_entry.h"

extern "C" int GetVrel2MainImage(const char* path, uint32_t* width, uint32_t* height, int32_t* bits,
                                 uint32_t* offset, unsigned char** data);

namespace {

uint32_t get32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);  // little-endian file on a little-endian machine
    return v;
}

// The file with its first strip offset replaced (a little-endian TIFF with one IFD).
std::string withStripOffset(std::string tiff, uint32_t offset) {
    const uint32_t ifd = get32(tiff, 4);
    const unsigned entries =
        static_cast<unsigned char>(tiff[ifd]) | static_cast<unsigned char>(tiff[ifd + 1]) << 8;
    for (unsigned i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        if ((static_cast<unsigned char>(tiff[entry]) | static_cast<unsigned char>(tiff[entry + 1])
                                                           << 8) == 273)
            std::memcpy(tiff.data() + entry + 8, &offset, 4);
    }
    return tiff;
}

TEST(GetVrel2MainImage, RefusesAStripOffsetBeyondTheFile) {
    const std::string hostile = kadrix::test::hostileBytes("raw_strip_offset_outside_file.dng");
    ASSERT_FALSE(hostile.empty());
    uint32_t width = 0, height = 0, offset = 0;
    int32_t bits = 0;
    unsigned char* data = nullptr;
    const std::string path = kadrix::test::hostileFixture("raw_strip_offset_outside_file.dng");
    EXPECT_EQ(GetVrel2MainImage(path.c_str(), &width, &height, &bits, &offset, &data),
              VREL_ERR_FILE);
    EXPECT_EQ(data, nullptr);

    // The same file with its strip where the pixels are, right after the header.
    const std::string sound =
        ::testing::TempDir() + "rostra_sound_" + std::to_string(::getpid()) + ".dng";
    std::ofstream(sound, std::ios::binary) << withStripOffset(hostile, 8);
    ASSERT_EQ(GetVrel2MainImage(sound.c_str(), &width, &height, &bits, &offset, &data), 0);
    EXPECT_EQ(width, 32u);
    EXPECT_EQ(height, 24u);
    EXPECT_EQ(offset, 8u);
    std::free(data);
    std::remove(sound.c_str());
}

}  // namespace
