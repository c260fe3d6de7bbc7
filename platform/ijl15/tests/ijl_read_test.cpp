// "ijl15.dll" through its three entries, as the camera library calls them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hostile_fixtures.h"
#include "ijl15/ijl_properties.h"

extern "C" {
int ijlInit(IJL_PROPERTIES* props);
int ijlRead(IJL_PROPERTIES* props, int ioType);
int ijlFree(IJL_PROPERTIES* props);
}

namespace {

struct Decode {
    int params = 0;
    int whole = 0;
};

// Reads the header, then the whole picture as packed YCbCr.
Decode decode(const std::string& file) {
    IJL_PROPERTIES props;
    EXPECT_EQ(ijlInit(&props), 0);
    props.JPGFile = file.c_str();
    Decode result;
    result.params = ijlRead(&props, IJL_JFILE_READPARAMS);
    if (result.params == 0) {
        std::vector<unsigned char> pixels(size_t(props.JPGWidth) * 2 * size_t(props.JPGHeight));
        props.DIBBytes = pixels.data();
        props.DIBWidth = props.JPGWidth;
        props.DIBHeight = props.JPGHeight;
        props.DIBChannels = 2;
        props.DIBColor = IJL_YCBCR;
        result.whole = ijlRead(&props, IJL_JFILE_READWHOLEIMAGE);
    }
    EXPECT_EQ(ijlFree(&props), 0);
    return result;
}

TEST(IjlRead, RefusesAJpegItsDecoderReportsCorrupt) {
    const std::string hostile = kadrix::test::hostileBytes("jpeg_junk_before_eoi.jpg");
    ASSERT_GT(hostile.size(), 10u);
    // The same stream without the stray bytes before its end-of-image marker.
    std::string clean = hostile;
    ASSERT_EQ(clean.substr(clean.size() - 10, 8), "JUNKJUNK");
    clean.erase(clean.size() - 10, 8);
    const std::string cleanFile =
        ::testing::TempDir() + "ijl15_clean_" + std::to_string(::getpid()) + ".jpg";
    std::ofstream(cleanFile, std::ios::binary) << clean;

    const Decode good = decode(cleanFile);
    EXPECT_EQ(good.params, 0);
    EXPECT_EQ(good.whole, 0);
    const Decode junk = decode(kadrix::test::hostileFixture("jpeg_junk_before_eoi.jpg"));
    EXPECT_EQ(junk.params, 0) << "the header itself is sound";
    EXPECT_EQ(junk.whole, IJL_ERR_DATA);
    std::remove(cleanFile.c_str());

    // A four-component file cut short is refused as before, for its colour model.
    const Decode cmyk = decode(kadrix::test::hostileFixture("jpeg_cmyk_truncated_345.jpg"));
    EXPECT_NE(cmyk.params == 0 ? cmyk.whole : cmyk.params, 0);
}

}  // namespace
