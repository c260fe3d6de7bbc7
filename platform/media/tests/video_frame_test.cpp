/*
 * Checks that readVideoFrame returns the frame encoded at each index for every encoding in
 * encodings(), and a NoSuchFrame failure with an empty bitmap outside the frame range. A second
 * test opens each broken file from MediaFiles::bad and expects its kind of failure, a message and
 * an empty bitmap. It then reads frames beside the damage, which must still decode to their own
 * numbers.
 */
#include "kadrix/platform/video_frame.h"

#include <gtest/gtest.h>

#include "media_test_files.h"

namespace kadrix::media_test {
namespace {

using platform::readVideoFrame;
using platform::VideoFailure;

class VideoFrameTest : public ::testing::TestWithParam<Encoding> {};

// The frame handed out is the one encoded at that index, whole and in the right colours; past
// the last frame there is none.
TEST_P(VideoFrameTest, FrameAtIndexIsTheFrameEncodedThere) {
    const fs::path file = MediaFiles::video(GetParam().name);
    ASSERT_FALSE(file.empty());
    // The indices jump back and forth, so each read starts from a different place. 11 and 12 sit
    // on either side of the 12-frame group boundary that the B-frame encodings are made with.
    for (const int index : {0, 3, 1, 11, 12, 37, FrameCount - 1}) {
        const platform::VideoFrame frame = readVideoFrame(file, index);
        ASSERT_TRUE(frame.ok()) << "frame " << index << ": " << frame.status.message();
        EXPECT_EQ(frame.bitmap.width(), FrameWidth);
        EXPECT_EQ(frame.bitmap.height(), FrameHeight);
        EXPECT_EQ(patternNumber(frame.bitmap), index);
    }
    // One past the end, further past the end, negative and 2^62 must all give no frame.
    for (const int64_t index :
         {int64_t{FrameCount}, int64_t{FrameCount + 7}, int64_t{-1}, int64_t{1} << 62}) {
        const platform::VideoFrame frame = readVideoFrame(file, index);
        EXPECT_EQ(frame.status.failure(), VideoFailure::NoSuchFrame) << index;
        EXPECT_TRUE(frame.bitmap.isEmpty());
    }
}

// The lambda makes each encoding's name the test's suffix, as in
// Encodings/VideoFrameTest.FrameAtIndexIsTheFrameEncodedThere/H264Avi.
INSTANTIATE_TEST_SUITE_P(Encodings, VideoFrameTest, ::testing::ValuesIn(encodings()),
                         [](const auto& info) { return info.param.name; });

TEST(VideoFrameBadInput, FailsWithItsKindAndAnEmptyBitmap) {
    struct Case {
        std::string file;
        int64_t index;
        VideoFailure failure;
    };
    // Index 10 of the cut file lies wholly beyond the cut, yet the test expects Damaged there, not
    // NoSuchFrame.
    const Case cases[] = {
        {"missing", 3, VideoFailure::FileMissing},
        {"empty", 3, VideoFailure::FileEmpty},
        {"garbage", 3, VideoFailure::NotReadable},
        {"audio-only", 3, VideoFailure::NoVideoStream},
        {"unknown-codec", 3, VideoFailure::UnsupportedCodec},
        {"truncated-header", 0, VideoFailure::Damaged},
        {"truncated-frame3", 3, VideoFailure::Damaged},
        {"truncated-frame3", 10, VideoFailure::Damaged},
        {"scrambled-frame3", 3, VideoFailure::Damaged},
        {"noise-body", 0, VideoFailure::Damaged},
    };
    for (const Case& c : cases) {
        const platform::VideoFrame frame = readVideoFrame(MediaFiles::bad(c.file), c.index);
        EXPECT_EQ(frame.status.failure(), c.failure) << c.file << ": " << frame.status.message();
        EXPECT_FALSE(frame.status.message().empty()) << c.file;
        EXPECT_TRUE(frame.bitmap.isEmpty()) << c.file;
    }
    // The frames around the damage are still there.
    for (const auto& [file, index] :
         {std::pair{"truncated-frame3", 2}, std::pair{"scrambled-frame3", 2},
          std::pair{"scrambled-frame3", 4}}) {
        // Index 2 lies before the cut and the noise, and 4 lies after the noise, so these reads
        // show that the damage stays within frame 3.
        const platform::VideoFrame whole = readVideoFrame(MediaFiles::bad(file), index);
        ASSERT_TRUE(whole.ok()) << file << ": " << whole.status.message();
        EXPECT_EQ(patternNumber(whole.bitmap), index) << file;
    }
}

}  // namespace
}  // namespace kadrix::media_test
