/*
 * Makes the test files on first request and keeps their paths in a map from name to path, all in
 * one folder per process that the global environment's TearDown removes. video makes only the
 * asked-for encoding's pattern video. bad makes every broken file at once, most of them by editing
 * the bytes of the MJPEG AVI, so that video gets made along the way. A failed make leaves its name
 * out of the map, and both lookups then return an empty path.
 */
#include "media_test_files.h"

#include <unistd.h>

#include <cstring>
#include <random>

namespace kadrix::media_test {

namespace {

// Registered during static initialisation, so gtest runs TearDown once, after all the tests.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new MediaFiles);

fs::path root;
std::map<std::string, fs::path> files;

void make(const std::string& name, const fs::path& file, bool made) {
    // ASSERT_TRUE returns from this function when it fails, so only a file that was made gets its
    // name stored.
    ASSERT_TRUE(made) << "cannot make the test video " << name << " (is ffmpeg installed?)";
    files[name] = file;
}

void makeFolder() {
    if (!root.empty())
        return;
    // The process id keeps test programs running at the same time out of each other's folders; a
    // non-empty root marks the folder as made.
    root = fs::temp_directory_path() / ("kadrix-media-" + std::to_string(getpid()));
    fs::create_directories(root);
}

void makeVideo(const std::string& name) {
    makeFolder();
    for (const Encoding& encoding : encodings()) {
        if (encoding.name == name) {
            const fs::path file = root / (encoding.name + encoding.extension);
            make(encoding.name, file, encodePatternVideo(file, encoding));
        }
    }
}

void makeBadFiles() {
    makeFolder();
    const std::vector<uint8_t> bytes = readBytes(MediaFiles::video("MjpegAvi"));

    writeBytes(root / "empty.avi", {});
    files["empty"] = root / "empty.avi";
    files["missing"] = root / "missing.avi";

    // One fixed seed feeds the garbage, then the scrambled frame, then the noise body, so the
    // files come out the same on every run as long as that order is kept.
    std::mt19937 random(7);
    std::vector<uint8_t> garbage(20000);
    for (uint8_t& b : garbage) b = static_cast<uint8_t>(random());
    writeBytes(root / "garbage.avi", garbage);
    files["garbage"] = root / "garbage.avi";

    make("audio-only", root / "audio.avi", encodeAudioOnly(root / "audio.avi"));

    // The codec's four-character code replaced by one no decoder knows.
    std::vector<uint8_t> unknown = bytes;
    for (size_t i = 0; i + 4 <= unknown.size(); ++i) {
        if (std::memcmp(&unknown[i], "MJPG", 4) == 0)
            std::memcpy(&unknown[i], "KXQZ", 4);
    }
    writeBytes(root / "unknown.avi", unknown);
    files["unknown-codec"] = root / "unknown.avi";

    const int64_t first = aviVideoChunk(bytes, 0);
    const int64_t third = aviVideoChunk(bytes, 3);
    ASSERT_GT(first, 0);
    ASSERT_GT(third, first);
    // first + 8 is past the chunk's code and size, so this file keeps the header and 4 bytes of
    // frame 0's data, with no frame whole.
    writeBytes(root / "header.avi", {bytes.begin(), bytes.begin() + first + 12});
    files["truncated-header"] = root / "header.avi";
    // Half of frame 3's data: frames 0 to 2 are whole.
    const int64_t thirdSize = bytes[third + 4] | bytes[third + 5] << 8 | bytes[third + 6] << 16;
    writeBytes(root / "cut3.avi", {bytes.begin(), bytes.begin() + third + 8 + thirdSize / 2});
    files["truncated-frame3"] = root / "cut3.avi";

    // Frame 3's picture data overwritten with noise, its chunk and the rest of the file intact.
    std::vector<uint8_t> scrambled = bytes;
    // With a 6000-byte frame this overwrites data bytes 1500 to 4499, leaving the chunk's size and
    // both ends of the frame as they were.
    for (int64_t i = third + 8 + thirdSize / 4; i < third + 8 + thirdSize * 3 / 4; ++i)
        scrambled[i] = static_cast<uint8_t>(random());
    writeBytes(root / "scrambled3.avi", scrambled);
    files["scrambled-frame3"] = root / "scrambled3.avi";

    // A whole header, then noise where the frames should be.
    std::vector<uint8_t> noise(bytes.begin(), bytes.begin() + first);
    for (int i = 0; i < 300000; ++i) noise.push_back(static_cast<uint8_t>(random()));
    writeBytes(root / "noise.avi", noise);
    files["noise-body"] = root / "noise.avi";

    // From frame 2 on, timestamps near the end of what 64 bits hold in microseconds.
    make("timestamp-leap", root / "leap.mkv",
         runProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i",
                     MediaFiles::video("MjpegAvi").string(), "-c:v", "copy", "-bsf:v",
                     "setts=ts=if(gte(N\\,2)\\,9223372036854770+N\\,N*40)", "-f", "matroska",
                     (root / "leap.mkv").string()}));
}

}  // namespace

void MediaFiles::TearDown() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing during teardown.
    if (!root.empty())
        fs::remove_all(root, ignored);
}

// An encoding name not in encodings() makes nothing, so an empty path comes back.
fs::path MediaFiles::video(const std::string& encodingName) {
    if (!files.count(encodingName))
        makeVideo(encodingName);
    return files.count(encodingName) ? files.at(encodingName) : fs::path();
}

fs::path MediaFiles::bad(const std::string& name) {
    if (!files.count(name))
        makeBadFiles();
    return files.count(name) ? files.at(name) : fs::path();
}

}  // namespace kadrix::media_test
