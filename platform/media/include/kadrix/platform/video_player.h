// A video player without a display: it decodes the file's first video stream on a thread of its
// own, a few frames ahead, and presents them on a clock scaled by the playback rate. The caller
// (the user-interface thread) calls advance() from a timer to take the frame that is due and
// currentFrame() to draw it; nextFrameIn() says when the next one is due. Damaged frames are
// shown as far as they decode; a file cut short plays as far as its data goes.
//
// Every member may be called from any thread and in any state; a closed player answers with
// empty values and refuses with InvalidArgument. Failures are values, never exceptions.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "kadrix/platform/media_clock.h"
#include "kadrix/platform/media_export.h"
#include "kadrix/platform/picture.h"
#include "kadrix/platform/video_status.h"

namespace kadrix::platform {

class KX_MEDIA_API VideoPlayer {
  public:
    using Micros = std::chrono::microseconds;

    enum class State {
        Closed,
        Paused,  // also after open() and stop(): the frame at the position is shown
        Playing,
        Ended,  // played to the end; the last frame stays shown
    };

    explicit VideoPlayer(std::shared_ptr<MediaClock> clock = steadyMediaClock());
    ~VideoPlayer();  // closes
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Closes what was open, then opens the file and shows its first frame, paused at the start
    // at rate 1. A file whose first frame cannot be decoded is refused.
    VideoStatus open(const std::filesystem::path& file);
    // Stops the decoding thread and releases the file. Safe in every state, also twice.
    void close();

    VideoStatus play();     // from the position; from the start when Ended
    VideoStatus pause();    // keeps the position and the frame shown
    VideoStatus stop();     // paused at the start, first frame shown
    VideoStatus restart();  // from the start, playing
    // Rates from 1/16 to 16 (the user interface offers 0.5, 1, 2, 4 and 8); the position is kept.
    VideoStatus setRate(double rate);
    // Clamped to the stream; the frame on screen at that time is shown once it is decoded,
    // playing or paused.
    VideoStatus seek(Micros position);

    State state() const;
    double rate() const;
    std::optional<std::filesystem::path> file() const;
    int width() const;
    int height() const;
    Micros duration() const;  // the stream's length: the container's figure until the end is seen
    Micros position() const;  // on the clock, within 0 .. duration
    Micros frameDuration() const;
    // The text of a failure met while playing (data that stopped decoding); empty otherwise.
    std::string playbackError() const;

    // Takes the frame due at the current position as the one shown; returns whether it changed.
    // Waits at most `wait` for the decoding thread when the frame due may not be decoded yet (a
    // user-interface timer passes 0 and never blocks).
    bool advance(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // The frame shown, shared and not to be changed: null before a file is open. It stays valid
    // after the player moves on or closes.
    std::shared_ptr<const Bitmap> currentFrame() const;
    // A copy of the frame shown, for snapshots; fails when none is shown.
    Result<Bitmap> snapshot() const;
    // Wall time until the next frame is due while playing; nothing when paused, ended or the
    // next frame is not decoded yet.
    std::optional<std::chrono::nanoseconds> nextFrameIn() const;

  private:
    struct Impl;
    std::shared_ptr<MediaClock> clock_;
    // Guards impl_ against open and close from other threads; the Impl's own mutex guards what
    // the decoding thread shares.
    mutable std::shared_mutex lifecycle_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kadrix::platform
