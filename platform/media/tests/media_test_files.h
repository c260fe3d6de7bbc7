// The test videos, made when a test first asks for one, in a temporary folder removed when the
// test program ends.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "video_fixtures.h"

namespace kadrix::media_test {

class MediaFiles : public ::testing::Environment {
  public:
    void TearDown() override;
    // The pattern video of an encoding (see encodings()).
    static fs::path video(const std::string& encodingName);
    // Broken files: "missing", "empty", "garbage", "audio-only", "unknown-codec",
    // "truncated-header" (no frame whole), "truncated-frame3" (cut inside frame 3),
    // "scrambled-frame3" (noise inside frame 3's data), "noise-body" (a header, then noise),
    // "timestamp-leap" (frames 2 on stamped near the end of the 64-bit range).
    static fs::path bad(const std::string& name);
};

}  // namespace kadrix::media_test
