// The media library's only door to FFmpeg: the first video stream of a file, decoded frame by
// frame in presentation order, with times in microseconds from the stream's first frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "kadrix/platform/picture.h"
#include "kadrix/platform/video_status.h"

namespace kadrix::platform::ffmpeg {

struct FrameTime {
    int64_t start = 0;     // microseconds from the first frame
    int64_t duration = 0;  // how long it stays on screen
    int64_t end() const { return start + duration; }
};

enum class Step { Frame, End, Failed };

// One open file and its decoder. Not thread-safe: one thread at a time.
class VideoSource {
  public:
    // Opens the file, finds its first video stream, opens a single-threaded decoder and decodes
    // the first frame, which becomes the current one. A strict decoder refuses a frame at the
    // first error in its data (one picture must be the one recorded); otherwise damaged frames
    // come out as far as they decode, as a player shows them.
    static std::unique_ptr<VideoSource> open(const std::filesystem::path& file, bool strict,
                                             VideoStatus& status);
    ~VideoSource();

    int width() const;
    int height() const;
    bool intraOnly() const;                // every frame decodes alone (MJPEG and the like)
    int64_t nominalFrameDuration() const;  // from the stream's frame rate
    int64_t duration() const;              // the container's figure; 0 when it has none

    const FrameTime& current() const;
    // The current frame decoded with errors (it is still a picture, but not the one recorded).
    bool currentDamaged() const;

    // The next frame in presentation order becomes the current one. With `skipUntil`, packets of
    // intra-only streams that leave the screen by then are not decoded at all (late frames).
    // On End or Failed the current frame stays; `reason` tells what failed.
    Step advance(std::string& reason, int64_t skipUntil = INT64_MIN);

    // Makes the frame on screen at `time` the current one, seeking when it lies behind or far
    // ahead. End: the stream finishes before `time`. Failed: nothing decodes there. Damaged data
    // between the frame and `time` (a frame that could not be decoded) is reported by
    // damagedBefore().
    Step showAt(int64_t time, std::string& reason, bool skipLate);
    bool damagedBefore(int64_t time) const;

    // The current frame as 24-bit BGR; `into` is reused when it has the frame's size.
    VideoStatus toBitmap(Bitmap& into);

    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

  private:
    struct Impl;
    explicit VideoSource(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kadrix::platform::ffmpeg
