// What can go wrong with a video file, as a value: the kind for the caller's decisions and a
// text for the operator.
#pragma once

#include <string>
#include <utility>

namespace kadrix::platform {

enum class VideoFailure {
    None,
    FileMissing,       // no such file, or it cannot be opened
    FileEmpty,         // zero bytes
    NotReadable,       // no container FFmpeg recognises
    NoVideoStream,     // e.g. audio only
    UnsupportedCodec,  // a video stream no decoder handles
    Damaged,           // truncated or corrupt data where a frame was wanted
    NoSuchFrame,       // the frame asked for lies outside the stream
    InvalidArgument,   // a request the player cannot take (rate, state)
};

class VideoStatus {
  public:
    VideoStatus() = default;
    VideoStatus(VideoFailure failure, std::string message)
        : failure_(failure), message_(std::move(message)) {}

    bool ok() const { return failure_ == VideoFailure::None; }
    explicit operator bool() const { return ok(); }
    VideoFailure failure() const { return failure_; }
    const std::string& message() const { return message_; }

  private:
    VideoFailure failure_ = VideoFailure::None;
    std::string message_;
};

}  // namespace kadrix::platform
