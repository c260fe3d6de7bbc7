#include "kadrix/platform/video_player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "media_test_files.h"

namespace kadrix::media_test {
namespace {

using namespace std::chrono_literals;
using platform::MediaClock;
using platform::VideoFailure;
using platform::VideoPlayer;
using State = VideoPlayer::State;
using Micros = VideoPlayer::Micros;

// Waits for the decoding thread, never for the clock: a generous bound, not a pace.
constexpr auto DecoderWait = 5000ms;
constexpr Micros FrameLength(1'000'000 / FrameRate);

class ManualClock final : public MediaClock {
  public:
    std::chrono::nanoseconds now() const override { return std::chrono::nanoseconds(time_.load()); }
    void advance(std::chrono::nanoseconds by) { time_ += by.count(); }

  private:
    std::atomic<int64_t> time_{1'000'000'000};
};

int shownNumber(const VideoPlayer& player) {
    const auto frame = player.currentFrame();
    return frame ? patternNumber(*frame) : -2;
}

class VideoPlayerTest : public ::testing::Test {
  protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    VideoPlayer player{clock};

    void openVideo(const std::string& encoding = "MjpegAvi") {
        const platform::VideoStatus opened = player.open(MediaFiles::video(encoding));
        ASSERT_TRUE(opened.ok()) << opened.message();
    }
    // Moves the clock in small steps, taking each due frame as a user-interface timer would;
    // returns the frame numbers shown, in order, without repeats.
    std::vector<int> playFor(std::chrono::milliseconds wall) {
        std::vector<int> shown;
        for (auto done = 0ms; done < wall; done += 10ms) {
            clock->advance(10ms);
            player.advance(DecoderWait);
            const int number = shownNumber(player);
            if (shown.empty() || shown.back() != number)
                shown.push_back(number);
        }
        return shown;
    }
};

class PlayerEncodingTest : public VideoPlayerTest,
                           public ::testing::WithParamInterface<Encoding> {};

// Seeking shows the frame encoded at the position, forwards and backwards, while paused.
TEST_P(PlayerEncodingTest, SeekShowsTheFrameEncodedAtThePosition) {
    openVideo(GetParam().name);
    EXPECT_EQ(player.state(), State::Paused);
    EXPECT_EQ(shownNumber(player), 0);
    EXPECT_EQ(player.width(), FrameWidth);
    EXPECT_EQ(player.height(), FrameHeight);
    EXPECT_NEAR(player.duration().count(), (FrameCount * FrameLength).count(), FrameLength.count());
    for (const int number : {20, 5, 37, 6, FrameCount - 1, 0, 44}) {
        ASSERT_TRUE(player.seek(number * FrameLength + FrameLength / 2));
        player.advance(DecoderWait);
        EXPECT_EQ(shownNumber(player), number);
        EXPECT_EQ(player.position(), number * FrameLength + FrameLength / 2);
    }
    // Playing on from a seek shows the frames that follow, in order.
    ASSERT_TRUE(player.seek(10 * FrameLength));
    player.advance(DecoderWait);
    ASSERT_TRUE(player.play());
    const std::vector<int> shown = playFor(200ms);
    const std::vector<int> expected = {10, 11, 12, 13, 14, 15};
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlayerEncodingTest, ::testing::ValuesIn(encodings()),
                         [](const auto& info) { return info.param.name; });

// The rate scales the clock: after the same wall time the position and the frame shown are the
// rate's multiple; slow and normal rates show every frame.
TEST_F(VideoPlayerTest, RateChangesThePace) {
    struct Case {
        double rate;
        int lastFrame;  // after 400 ms of wall time
        bool everyFrame;
    };
    for (const Case c :
         {Case{0.5, 5, true}, Case{1, 10, true}, Case{2, 20, true}, Case{4, 40, false}}) {
        openVideo();
        ASSERT_TRUE(player.setRate(c.rate));
        ASSERT_TRUE(player.play());
        const std::vector<int> shown = playFor(400ms);
        EXPECT_EQ(player.position(), Micros(static_cast<int64_t>(400'000 * c.rate))) << c.rate;
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.lastFrame) << c.rate;
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << c.rate;
        if (c.everyFrame) {
            EXPECT_EQ(shown.size(), static_cast<size_t>(c.lastFrame + 1)) << c.rate;
        }
    }
    // 8 times runs to the end and stays on the last frame.
    openVideo();
    ASSERT_TRUE(player.setRate(8));
    ASSERT_TRUE(player.play());
    playFor(300ms);
    EXPECT_EQ(player.state(), State::Ended);
    EXPECT_EQ(shownNumber(player), FrameCount - 1);
    EXPECT_EQ(player.position(), player.duration());
}

TEST_F(VideoPlayerTest, PauseContinueStopAndRestart) {
    openVideo();
    ASSERT_TRUE(player.play());
    playFor(200ms);
    EXPECT_EQ(shownNumber(player), 5);

    ASSERT_TRUE(player.pause());
    EXPECT_EQ(player.state(), State::Paused);
    playFor(1000ms);
    EXPECT_EQ(shownNumber(player), 5);
    EXPECT_EQ(player.position(), Micros(200'000));

    ASSERT_TRUE(player.play());  // continue
    playFor(200ms);
    EXPECT_EQ(shownNumber(player), 10);

    // A rate change keeps the position.
    ASSERT_TRUE(player.setRate(2));
    EXPECT_EQ(player.position(), Micros(400'000));
    EXPECT_EQ(player.rate(), 2);
    playFor(100ms);
    EXPECT_EQ(player.position(), Micros(600'000));
    ASSERT_TRUE(player.setRate(1));

    ASSERT_TRUE(player.stop());
    player.advance(DecoderWait);
    EXPECT_EQ(player.state(), State::Paused);
    EXPECT_EQ(player.position(), Micros(0));
    EXPECT_EQ(shownNumber(player), 0);
    playFor(100ms);
    EXPECT_EQ(shownNumber(player), 0);

    ASSERT_TRUE(player.seek(30 * FrameLength));
    player.advance(DecoderWait);
    ASSERT_TRUE(player.restart());
    EXPECT_EQ(player.state(), State::Playing);
    playFor(80ms);
    EXPECT_EQ(shownNumber(player), 2);

    // Played to the end, play starts again from the beginning.
    playFor(3000ms);
    EXPECT_EQ(player.state(), State::Ended);
    EXPECT_EQ(shownNumber(player), FrameCount - 1);
    ASSERT_TRUE(player.play());
    EXPECT_EQ(player.state(), State::Playing);
    playFor(40ms);
    EXPECT_EQ(shownNumber(player), 1);
}

TEST_F(VideoPlayerTest, NextFrameDueFollowsTheRate) {
    openVideo();
    EXPECT_FALSE(player.nextFrameIn().has_value());  // paused
    ASSERT_TRUE(player.setRate(2));
    ASSERT_TRUE(player.play());
    player.advance(DecoderWait);
    player.advance(DecoderWait);
    const auto due = player.nextFrameIn();
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(*due, std::chrono::nanoseconds(FrameLength) / 2);
    clock->advance(*due);
    EXPECT_TRUE(player.advance(DecoderWait));
    EXPECT_EQ(shownNumber(player), 1);
}

TEST_F(VideoPlayerTest, SnapshotIsACopyOfTheFrameShown) {
    EXPECT_FALSE(player.snapshot().ok());
    openVideo();
    ASSERT_TRUE(player.seek(7 * FrameLength));
    player.advance(DecoderWait);
    const auto shown = player.currentFrame();
    auto snapshot = player.snapshot();
    ASSERT_TRUE(snapshot.ok()) << snapshot.message();
    EXPECT_EQ(snapshot->bmpBytes(), shown->bmpBytes());
    EXPECT_EQ(patternNumber(*snapshot), 7);
    // The frame handed out stays as it was while the player moves on and closes.
    ASSERT_TRUE(player.play());
    playFor(200ms);
    player.close();
    EXPECT_EQ(patternNumber(*shown), 7);
}

TEST_F(VideoPlayerTest, BadFilesAreRefusedAndLeaveThePlayerClosed) {
    struct Case {
        std::string file;
        VideoFailure failure;
    };
    const Case cases[] = {
        {"missing", VideoFailure::FileMissing},
        {"empty", VideoFailure::FileEmpty},
        {"garbage", VideoFailure::NotReadable},
        {"audio-only", VideoFailure::NoVideoStream},
        {"unknown-codec", VideoFailure::UnsupportedCodec},
        {"truncated-header", VideoFailure::Damaged},
        {"noise-body", VideoFailure::Damaged},
    };
    for (const Case& c : cases) {
        openVideo();  // a bad file replaces an open one
        const platform::VideoStatus opened = player.open(MediaFiles::bad(c.file));
        EXPECT_EQ(opened.failure(), c.failure) << c.file << ": " << opened.message();
        EXPECT_FALSE(opened.message().empty());
        EXPECT_EQ(player.state(), State::Closed) << c.file;
        EXPECT_EQ(player.currentFrame(), nullptr);
        EXPECT_EQ(player.play().failure(), VideoFailure::InvalidArgument);
    }
}

// A file cut short plays the frames it has (the last one as far as it decodes) and ends where
// its data ends, not where its header said.
TEST_F(VideoPlayerTest, TruncatedFilePlaysToWhereItsDataEnds) {
    ASSERT_TRUE(player.open(MediaFiles::bad("truncated-frame3")));
    ASSERT_TRUE(player.play());
    const std::vector<int> shown = playFor(500ms);
    EXPECT_EQ(player.state(), State::Ended);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_LE(shown.size(), 4u);
    EXPECT_GE(player.duration(), 3 * FrameLength);
    EXPECT_LE(player.duration(), 4 * FrameLength);
    EXPECT_EQ(player.position(), player.duration());
}

// A damaged frame in the middle neither stops playback nor shifts the frames after it.
TEST_F(VideoPlayerTest, PlaysOnOverADamagedFrame) {
    ASSERT_TRUE(player.open(MediaFiles::bad("scrambled-frame3")));
    ASSERT_TRUE(player.play());
    const std::vector<int> shown = playFor(2500ms);
    EXPECT_EQ(player.state(), State::Ended);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back(), FrameCount - 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 10), 1);
    EXPECT_EQ(player.playbackError(), "");
}

// Timestamps a damaged file stamps near the end of the 64-bit range are times like others: the
// player shows what it decoded, and its figures stay in order.
TEST_F(VideoPlayerTest, TimestampsNearTheEndOfTheRangeKeepTheFiguresInOrder) {
    ASSERT_TRUE(player.open(MediaFiles::bad("timestamp-leap")));
    ASSERT_TRUE(player.play());
    const std::vector<int> shown = playFor(200ms);
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    EXPECT_GT(player.duration(), 2 * FrameLength);
    EXPECT_LE(player.position(), player.duration());
    if (const auto next = player.nextFrameIn()) {
        EXPECT_GT(next->count(), 0);
    }
}

TEST_F(VideoPlayerTest, RefusesRatesOutsideItsRange) {
    openVideo();
    for (const double rate : {0.0, -1.0, 1.0 / 32, 32.0, std::nan("")})
        EXPECT_EQ(player.setRate(rate).failure(), VideoFailure::InvalidArgument) << rate;
    EXPECT_EQ(player.rate(), 1);
}

// Closing is safe in every state and twice; every call afterwards answers as closed.
TEST_F(VideoPlayerTest, CloseInEveryState) {
    const auto states = {
        +[](VideoPlayer&) {},
        +[](VideoPlayer& p) { p.play(); },
        +[](VideoPlayer& p) {
            p.setRate(4);
            p.play();
        },
        +[](VideoPlayer& p) {
            p.play();
            p.pause();
        },
        +[](VideoPlayer& p) { p.seek(Micros(1'500'000)); },  // the seek still running
    };
    for (const auto& enter : states) {
        openVideo();
        enter(player);
        player.close();
        player.close();
        EXPECT_EQ(player.state(), State::Closed);
        EXPECT_EQ(player.currentFrame(), nullptr);
        EXPECT_EQ(player.position(), Micros(0));
        EXPECT_FALSE(player.advance(10ms));
        EXPECT_EQ(player.seek(Micros(0)).failure(), VideoFailure::InvalidArgument);
    }
}

// Another thread reading the player while it is opened, sought, played and closed.
TEST_F(VideoPlayerTest, CallsFromAnotherThreadDuringOpenAndClose) {
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            player.position();
            player.state();
            player.currentFrame();
            player.advance();
        }
    });
    for (int round = 0; round < 5; ++round) {
        openVideo(round % 2 ? "Mpeg4Avi" : "MjpegAvi");
        player.play();
        player.seek(Micros(round * 300'000));
        clock->advance(50ms);
        player.close();
    }
    done = true;
    reader.join();
}

}  // namespace
}  // namespace kadrix::media_test
