// A single frame of a video file, for thumbnails.
#include "kadrix/platform/video_frame.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <new>
#include <string>

#include "ffmpeg_bridge.h"

namespace kadrix::platform {

namespace {

// Builds a result that carries only a failing status, with the bitmap left as default-constructed.
VideoFrame failure(VideoFailure kind, std::string message) {
    VideoFrame frame;
    frame.status = VideoStatus(kind, std::move(message));
    return frame;
}

// Uses a strict decoder, so a frame decoded with errors fails instead of coming back as a damaged
// picture; the index becomes a time through the stream's nominal frame duration.
VideoFrame read(const std::filesystem::path& file, int64_t index) {
    const std::string name = "frame " + std::to_string(index);
    if (index < 0)
        return failure(VideoFailure::NoSuchFrame, "the video has no " + name);
    VideoFrame frame;
    auto source = ffmpeg::VideoSource::open(file, true, frame.status);
    if (!source)
        return frame;
    const int64_t length = source->nominalFrameDuration();
    // Keeps index * length + length / 2 within int64_t; subtracting one from the quotient leaves
    // room for the added half frame.
    if (index > std::numeric_limits<int64_t>::max() / length - 1)
        return failure(VideoFailure::NoSuchFrame, "the video has no " + name);
    // The middle of the frame's time on screen: timestamps rounded either way still find it.
    const int64_t time = index * length + length / 2;
    std::string reason;
    switch (source->showAt(time, reason, true)) {
        case ffmpeg::Step::Frame:
            break;
        case ffmpeg::Step::End:
            // The container promised more than the data holds: cut short, not merely too short.
            if (time < source->duration())
                return failure(VideoFailure::Damaged, "the video is truncated before its " + name);
            return failure(VideoFailure::NoSuchFrame, "the video has no " + name);
        case ffmpeg::Step::Failed:
            return failure(VideoFailure::Damaged,
                           "the video's " + name + " cannot be read: " + reason);
    }
    // A frame can be found even though undecodable data lies between it and the target, so it may
    // not be the frame asked for; that is reported as damage.
    if (source->damagedBefore(time))
        return failure(VideoFailure::Damaged, "the video's " + name + " is damaged");
    frame.status = source->toBitmap(frame.bitmap);
    // A failed conversion leaves no partial picture in the result.
    if (!frame.ok())
        frame.bitmap = {};
    return frame;
}

}  // namespace

// Turns every exception from reading into a Damaged status; bad_alloc is caught first because it
// also derives from std::exception.
VideoFrame readVideoFrame(const std::filesystem::path& file, int64_t index) {
    try {
        return read(file, index);
    } catch (const std::bad_alloc&) {
        return failure(VideoFailure::Damaged, "not enough memory to read the video");
    } catch (const std::exception& e) {
        return failure(VideoFailure::Damaged, e.what());
    }
}

}  // namespace kadrix::platform
