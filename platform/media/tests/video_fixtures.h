// Small videos the tests make with the ffmpeg program, each frame showing its own number as
// black and white bars over a band of red, green and blue, so a test can tell which frame it got
// and whether the colours came out in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kadrix/platform/picture.h"

namespace kadrix::media_test {

namespace fs = std::filesystem;

constexpr int FrameWidth = 160;
constexpr int FrameHeight = 120;
constexpr int FrameRate = 25;
constexpr int FrameCount = 50;

struct Encoding {
    std::string name;  // for test names
    std::vector<std::string> codecArgs;
    std::string extension;
};
// MJPEG, MPEG-4 and H.264 (both with B-frames) in AVI, MPEG-2 (with B-frames) in a program
// stream.
const std::vector<Encoding>& encodings();

platform::Bitmap patternFrame(int number);
// The number the frame shows, or -1 when its bars or colour band are not clean.
int patternNumber(const platform::Bitmap& frame);

// Runs a program with its arguments, its output discarded; true when it exits with 0.
bool runProgram(const std::vector<std::string>& args);

// Encodes `count` pattern frames into `file`.
bool encodePatternVideo(const fs::path& file, const Encoding& encoding, int count = FrameCount);
// A second of silence in an AVI: a file with no video stream.
bool encodeAudioOnly(const fs::path& file);

std::vector<uint8_t> readBytes(const fs::path& file);
void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes);
// Offset of the n-th (0-based) video chunk header ("00dc") of an AVI, or -1.
int64_t aviVideoChunk(const std::vector<uint8_t>& bytes, int n);

}  // namespace kadrix::media_test
