/*
 * Exercises the video page model without any display. A table-driven test opens a fresh model per
 * case, replays a list of button presses through `press`, and then compares the state, the rate,
 * the whole control set, the last player command and the kept file name. A second test walks
 * `closeStops` across the playing, rate-changed, paused and still states. A third checks snapshot
 * numbering against a fake existence predicate.
 */
#include "video/VideoPageModel.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kadrix::clinical::video {
namespace {

// These values correspond to the page's four buttons, so a case can list presses as data.
enum class Press { Replay, Stop, Faster, Slower };

// Each press dispatches to the matching model method and passes back the command it returned, so a
// case can check what the last press asked of the player.
PlayerCommand press(VideoPageModel& page, Press button) {
    switch (button) {
        case Press::Replay:
            return page.replay();
        case Press::Stop:
            return page.stopOrContinue();
        case Press::Faster:
            return page.faster();
        case Press::Slower:
            return page.slower();
    }
    // This return is reached only for a value outside the enum's cases.
    return PlayerCommand::None;
}

// `Expected` holds the page after the last press: `PageControls` has `operator==`, so the whole
// button bar is compared at once.
struct Expected {
    PlayState state;
    double rate;
    PageControls controls;
    PlayerCommand command;
};

// Presses from a freshly opened video, and the page after each.
struct Case {
    const char* name;
    std::vector<Press> presses;
    Expected after;
};

TEST(VideoPageModelTest, ButtonsDriveStatesRatesAndEnabling) {
    using enum Press;
    // This is the bar exactly as `open` leaves it. Every return to normal playing must reproduce
    // it field for field.
    const PageControls playing{true, true, true, true, "暂停", "正常播放"};
    const std::vector<Case> cases = {
        {"faster three times reaches 8 and stops there",
         {Faster, Faster, Faster},
         {PlayState::RateChanged,
          8,
          {true, true, false, false, "暂停", "8倍速度"},
          PlayerCommand::None}},
        {"faster twice",
         {Faster, Faster},
         {PlayState::RateChanged,
          4,
          {true, true, true, false, "暂停", "4倍速度"},
          PlayerCommand::None}},
        {"slower once reaches 0.5",
         {Slower},
         {PlayState::RateChanged,
          0.5,
          {true, false, true, false, "暂停", "0.5倍速度"},
          PlayerCommand::None}},
        {"slower then faster is normal again and can pause",
         {Slower, Faster},
         {PlayState::RateChanged, 1, playing, PlayerCommand::None}},
        {"pausing disables replay, faster and slower",
         {Stop},
         {PlayState::Paused,
          1,
          {false, false, false, true, "继续", "正常播放"},
          PlayerCommand::Pause}},
        {"continue", {Stop, Stop}, {PlayState::Playing, 1, playing, PlayerCommand::Play}},
        {"back at normal rate pauses",
         {Faster, Slower, Stop},
         {PlayState::Paused,
          1,
          {false, false, false, true, "继续", "正常播放"},
          PlayerCommand::Pause}},
        {"replay returns to the normal rate",
         {Faster, Faster, Replay},
         {PlayState::Playing, 1, playing, PlayerCommand::Play}},
        {"replay from pause",
         {Stop, Replay},
         {PlayState::Playing, 1, playing, PlayerCommand::Play}},
    };
    for (const Case& c : cases) {
        // A new model per case keeps the rate and state of one case from leaking into the next.
        VideoPageModel page;
        EXPECT_EQ(page.open("/videos/a.avi"), PlayerCommand::Play);
        // `last` starts at Play, the command `open` returns, so a case with no presses would still
        // compare sensibly.
        PlayerCommand last = PlayerCommand::Play;
        for (const Press p : c.presses) last = press(page, p);
        EXPECT_EQ(page.state(), c.after.state) << c.name;
        // The rate is compared exactly: the doubling and halving yield exact binary values such as
        // 0.5, 4 and 8.
        EXPECT_EQ(page.rate(), c.after.rate) << c.name;
        // The captions are streamed as `std::string` so that a failure shows the actual texts next
        // to the case name.
        EXPECT_EQ(page.controls(), c.after.controls)
            << c.name << ": " << page.controls().stopCaption.toStdString() << " "
            << page.controls().speed.toStdString();
        EXPECT_EQ(last, c.after.command) << c.name;
        // No button press clears the file. Only the still state forgets it.
        EXPECT_EQ(page.videoFile(), "/videos/a.avi") << c.name;
    }
}

TEST(VideoPageModelTest, ClosingStopsOnlyPausedOrRateChangedAndStillForgetsTheFile) {
    VideoPageModel page;
    page.open("/videos/a.avi");
    // Freshly opened and playing, so closing leaves the video as it is.
    EXPECT_FALSE(page.closeStops());
    // One faster press moves to rate 2 and the rate-changed state.
    page.faster();
    EXPECT_TRUE(page.closeStops());
    // Slower brings the rate back to 1, which enables stop again, so this pause goes through.
    page.slower();
    page.stopOrContinue();
    EXPECT_TRUE(page.closeStops());
    // The still state asks nothing of the player and drops the file name.
    EXPECT_EQ(page.setState(PlayState::Still), PlayerCommand::None);
    EXPECT_TRUE(page.videoFile().isEmpty());
    EXPECT_FALSE(page.closeStops());
}

TEST(VideoPageModelTest, SnapshotsOfOneDayAreNumberedAndSafeToName) {
    std::set<QString> taken;
    // The fake predicate answers from `taken`, so the test controls which numbers appear used.
    const auto exists = [&](const QString& path) { return taken.contains(path); };
    const QString first = snapshotPath("/tmp/images", "2026/12/12", exists);
    // The slashes in the date are turned into dashes, and the first free number is 0.
    EXPECT_EQ(first, "/tmp/images/Snap_2026-12-12_0.jpg");
    taken.insert(first);
    // Once _0 is taken, the next free number is 1.
    EXPECT_EQ(snapshotPath("/tmp/images", "2026/12/12", exists),
              "/tmp/images/Snap_2026-12-12_1.jpg");
    // A cut image of the same day takes no snapshot number.
    EXPECT_EQ(snapshotPath("/tmp/images", "12.12.26",
                           [](const QString& path) { return path.contains("Cut_"); }),
              "/tmp/images/Snap_12.12.26_0.jpg");
}

}  // namespace
}  // namespace kadrix::clinical::video
