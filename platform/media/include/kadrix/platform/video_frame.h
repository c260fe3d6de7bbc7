// One frame of a video file as a 24-bit bitmap, for thumbnails: the file's first video stream is
// opened, decoded from its start without decoder threads (they only slow a single frame down) and
// the frame asked for is converted at the stream's frame size.
#pragma once

#include <cstdint>
#include <filesystem>

#include "kadrix/platform/media_export.h"
#include "kadrix/platform/picture.h"
#include "kadrix/platform/video_status.h"

namespace kadrix::platform {

struct VideoFrame {
    VideoStatus status;
    Bitmap bitmap;  // empty unless status is ok
    bool ok() const { return status.ok(); }
};

// Frame `index` counts from 0, the first frame of the stream; it is the frame on screen at
// index frame durations after the start. An index outside the stream gives NoSuchFrame; a frame
// that decodes with errors, or whose data is missing, gives Damaged. Never throws.
KX_MEDIA_API VideoFrame readVideoFrame(const std::filesystem::path& file, int64_t index);

}  // namespace kadrix::platform
