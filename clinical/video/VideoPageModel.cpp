/*
 * A state machine for the video page. Every button method first adjusts `rate_` and then funnels
 * through `setState`. `setState` resets faster, slower and the speed label to their normal values
 * before applying the target state, so those follow only from the state and the rate. Each call
 * returns a `PlayerCommand` for the caller to apply to the player. The model itself never touches
 * a player.
 */
#include "video/VideoPageModel.h"

#include <QLocale>

#include "editor/SavePlan.h"

namespace kadrix::clinical::video {

namespace {
constexpr const char* NormalPlayText = "正常播放";
}

// An exact comparison works here because the rate only ever starts at 1.0 and is doubled or
// halved, and all those values are exact in binary. For example, 0.5 * 2 gives exactly 1.0. The
// shortest form prints "0.5" and "8" rather than padded decimals.
QString speedText(double rate) {
    if (rate == NormalRate)
        return QString::fromUtf8(NormalPlayText);
    return QString::number(rate, 'g', QLocale::FloatingPointShortest) + QString::fromUtf8("倍速度");
}

PlayerCommand VideoPageModel::setState(PlayState state) {
    state_ = state;
    // This baseline is reset on every call. Replay, stop and the stop caption are set only by the
    // cases that need them.
    controls_.faster = controls_.slower = true;
    controls_.speed = QString::fromUtf8(NormalPlayText);
    switch (state) {
        case PlayState::Still:
            videoFile_.clear();
            return PlayerCommand::None;
        case PlayState::Playing:
            controls_.replay = controls_.stop = true;
            controls_.stopCaption = QString::fromUtf8("暂停");
            return PlayerCommand::Play;
        case PlayState::Paused:
            controls_.faster = controls_.slower = controls_.replay = false;
            controls_.stop = true;
            controls_.stopCaption = QString::fromUtf8("继续");
            return PlayerCommand::Pause;
        case PlayState::RateChanged:
            // Pausing is offered only at the normal rate; the ends of the rate steps disable the
            // button that would pass them.
            controls_.stop = rate_ == NormalRate;
            controls_.speed = speedText(rate_);
            // Worked examples: at rate 8 the faster button is disabled. At 0.5 the slower button
            // is disabled. At 4 both stay enabled, but stop is off because 4 is not the normal
            // rate.
            if (rate_ >= FastestRate)
                controls_.faster = false;
            else if (rate_ < NormalRate)
                controls_.slower = false;
            return PlayerCommand::None;
    }
    // This return is reached only for a value outside the enum's cases.
    return PlayerCommand::None;
}

PlayerCommand VideoPageModel::open(const QString& file) {
    videoFile_ = file;
    // Opening always starts at the normal rate, whatever rate the previous video was left at.
    rate_ = NormalRate;
    return setState(PlayState::Playing);
}

PlayerCommand VideoPageModel::replay() {
    rate_ = NormalRate;  // the file is opened afresh
    return setState(PlayState::Playing);
}

PlayerCommand VideoPageModel::stopOrContinue() {
    // A rate-changed video counts as playing, so it is paused. Stop is enabled there only at the
    // normal rate, as after slower then faster.
    if (state_ == PlayState::Playing || state_ == PlayState::RateChanged)
        return setState(PlayState::Paused);
    return setState(PlayState::Playing);
}

PlayerCommand VideoPageModel::faster() {
    // The model does not clamp the rate. The bounds come from `setState` disabling faster at 8 and
    // slower below 1.
    rate_ *= 2;
    return setState(PlayState::RateChanged);
}

PlayerCommand VideoPageModel::slower() {
    rate_ *= 0.5;
    return setState(PlayState::RateChanged);
}

// A playing video is not reported as needing a stop, so the caller closes it as it is.
bool VideoPageModel::closeStops() const {
    return state_ == PlayState::Paused || state_ == PlayState::RateChanged;
}

QString unplayableVideoText(const QString& file, const QString& detail) {
    return QString("录像文件无法播放：%1\n%2").arg(file, detail);
}

QString snapshotPath(const QString& folder, const QString& dateText,
                     const std::function<bool(const QString&)>& exists) {
    // The "Snap_" prefix separates these names from other numbered images in the same folder, such
    // as cut images.
    return editor::numberedImagePath(folder, "Snap_", dateText, exists);
}

}  // namespace kadrix::clinical::video
