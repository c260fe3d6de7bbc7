// The zoom window's video page without a display: the play state and what it enables, the rate
// steps and the speed label, the texts the page shows and the name a snapshot is saved under.
#pragma once

#include <QString>

#include <functional>

namespace kadrix::clinical::video {

enum class PlayState {
    Still = 0,  // a still image is shown, no video
    Playing = 1,
    Paused = 2,
    RateChanged = 3,  // playing faster or slower than normal
};

// What a state asks of the player when it is set.
enum class PlayerCommand { None, Play, Pause };

// The button bar as a state leaves it.
struct PageControls {
    bool replay = true;  // btnPlay
    bool slower = true;  // btnSlower
    bool faster = true;  // btnFaster
    bool stop = true;    // btnStop
    QString stopCaption;
    QString speed;  // lblSpeed
    friend bool operator==(const PageControls&, const PageControls&) = default;
};

inline constexpr double NormalRate = 1.0;
inline constexpr double FastestRate = 8.0;

// "正常播放" at the normal rate, else the rate in its shortest decimal form and "倍速度".
QString speedText(double rate);

class VideoPageModel {
  public:
    // Sets the state at the current rate: the controls follow, the video's name goes with the
    // still state, and playing or pausing is asked for.
    PlayerCommand setState(PlayState state);

    // The buttons. Replay starts the file again at the normal rate; the stop button pauses a
    // playing video (also one whose rate changed) and continues any other; faster doubles the rate
    // and slower halves it, and both enter the rate-changed state.
    PlayerCommand open(const QString& file);
    PlayerCommand replay();
    PlayerCommand stopOrContinue();
    PlayerCommand faster();
    PlayerCommand slower();
    // Closing stops a paused or rate-changed video; a playing one is closed as it is.
    bool closeStops() const;

    PlayState state() const { return state_; }
    double rate() const { return rate_; }
    const QString& videoFile() const { return videoFile_; }
    const PageControls& controls() const { return controls_; }

  private:
    PlayState state_ = PlayState::Still;
    double rate_ = NormalRate;
    QString videoFile_;
    PageControls controls_ = {true, true, true, true, "暂停", "正常播放"};
};

// The message when a snapshot cannot be taken.
inline constexpr const char* SnapFailedText = "捕捉图像失败，请重新再试！";
// The message when a video cannot be opened or stops decoding.
QString unplayableVideoText(const QString& file, const QString& detail);

// "Snap_" + the file-name-safe date + "_" + k + ".jpg" in `folder`, k = 0, 1, ... the first name
// not yet taken (empty when every number is).
QString snapshotPath(const QString& folder, const QString& dateText,
                     const std::function<bool(const QString&)>& exists);

}  // namespace kadrix::clinical::video
