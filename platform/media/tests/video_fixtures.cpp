/*
 * Draws numbered pattern frames, encodes them into videos by running ffmpeg, reads the number back
 * from a decoded frame, and finds video chunks in AVI bytes. encodePatternVideo writes the frames
 * from patternFrame as raw RGB into a side file, runs ffmpeg on it with an encoding's codec
 * arguments, then removes the file. patternNumber is the inverse of patternFrame and allows for
 * codec error. runProgram is how ffmpeg gets run here and in media_test_files.cpp.
 */
#include "video_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace kadrix::media_test {

using platform::Bgr;
using platform::Bitmap;

namespace {

// Eight bars of BarWidth = 160 / 8 = 20 pixels fill the top half, down to BandTop = 60.
constexpr int Bits = 8;
constexpr int BarWidth = FrameWidth / Bits;
constexpr int BandTop = FrameHeight / 2;
// Fields go blue, green, red, so Red sets only the last one.
const Bgr Red{0, 0, 255}, Green{0, 255, 0}, Blue{255, 0, 0};

// With a width of 160, x from 0 to 52 is red, 53 to 105 green and 106 to 159 blue.
Bgr bandColour(int x) {
    return x < FrameWidth / 3 ? Red : x < 2 * FrameWidth / 3 ? Green : Blue;
}

// True when the two differ by at most 59 either way; the margin absorbs lossy codec error.
bool near(uint8_t value, uint8_t target) {
    return value > target ? value - target < 60 : target - value < 60;
}

}  // namespace

const std::vector<Encoding>& encodings() {
    // Built on the first call and then reused; the name is also the key MediaFiles stores the made
    // video under.
    static const std::vector<Encoding> all = {
        {"MjpegAvi", {"-c:v", "mjpeg", "-q:v", "2", "-pix_fmt", "yuvj422p"}, ".avi"},
        {"Mpeg4Avi", {"-c:v", "mpeg4", "-q:v", "2", "-bf", "2", "-g", "12"}, ".avi"},
        {"H264Avi", {"-c:v", "libx264", "-bf", "2", "-g", "12", "-pix_fmt", "yuv420p"}, ".avi"},
        {"Mpeg2Ps",
         {"-c:v", "mpeg2video", "-q:v", "2", "-bf", "2", "-g", "12", "-f", "vob"},
         ".mpg"},
    };
    return all;
}

Bitmap patternFrame(int number) {
    // 160 × 120 is within Bitmap's limits, so create yields a value.
    Bitmap frame = Bitmap::create(FrameWidth, FrameHeight).value();
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            if (y >= BandTop) {
                frame.setPixel(x, y, bandColour(x));
            } else {
                // Bar k shows bit k of the number, lowest bit on the left: 5 (binary 101) lights
                // bars 0 and 2. Only the low 8 bits show, so 256 draws like 0.
                const bool set = (number >> (x / BarWidth)) & 1;
                const uint8_t level = set ? 255 : 0;
                frame.setPixel(x, y, Bgr{level, level, level});
            }
        }
    }
    return frame;
}

int patternNumber(const Bitmap& frame) {
    if (frame.width() != FrameWidth || frame.height() != FrameHeight)
        return -1;
    int number = 0;
    for (int bit = 0; bit < Bits; ++bit) {
        // Samples the middle of bar k, at x = 20k + 10 and y = 30, away from the bar edges that
        // compression blurs. A pixel near neither white nor black marks the frame as unclean.
        const Bgr p = frame.pixel(bit * BarWidth + BarWidth / 2, BandTop / 2);
        if (near(p.blue, 255) && near(p.green, 255) && near(p.red, 255))
            number |= 1 << bit;
        else if (!(near(p.blue, 0) && near(p.green, 0) && near(p.red, 0)))
            return -1;
    }
    for (int third = 0; third < 3; ++third) {
        // x comes out as 26, 79 and 133, the middles of the red, green and blue thirds, sampled at
        // y = 90. A frame with red and blue swapped fails here.
        const int x = third * FrameWidth / 3 + FrameWidth / 6;
        const Bgr want = bandColour(x);
        const Bgr got = frame.pixel(x, BandTop + FrameHeight / 4);
        if (!near(got.blue, want.blue) || !near(got.green, want.green) || !near(got.red, want.red))
            return -1;
    }
    return number;
}

bool runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow the strings in args, which outlive the spawn; the const_cast only
    // matches the parameter type of posix_spawnp.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams go to /dev/null, so ffmpeg neither reads the test's input nor
    // writes into its output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks the program up on PATH. A nonzero result means no child started, so there
    // is nothing to wait for.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A child killed by a signal counts as a failure, as does any nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool encodePatternVideo(const fs::path& file, const Encoding& encoding, int count) {
    const fs::path raw = file.string() + ".rgb";
    {
        // The stream has its own scope so it is flushed and closed before ffmpeg reads the file;
        // 50 frames of 160 × 120 × 3 bytes come to 2,880,000 bytes.
        std::ofstream out(raw, std::ios::binary);
        std::vector<char> row(FrameWidth * 3);
        for (int n = 0; n < count; ++n) {
            const Bitmap frame = patternFrame(n);
            for (int y = 0; y < FrameHeight; ++y) {
                for (int x = 0; x < FrameWidth; ++x) {
                    const Bgr p = frame.pixel(x, y);
                    // rgb24 puts red first, the reverse of the bitmap's BGR order.
                    row[x * 3] = static_cast<char>(p.red);
                    row[x * 3 + 1] = static_cast<char>(p.green);
                    row[x * 3 + 2] = static_cast<char>(p.blue);
                }
                out.write(row.data(), static_cast<std::streamsize>(row.size()));
            }
        }
        if (!out)
            return false;
    }
    // Raw input has no header, so its pixel format, size and rate go before -i, where ffmpeg
    // applies them to the input.
    std::vector<std::string> args = {"ffmpeg",
                                     "-nostdin",
                                     "-y",
                                     "-loglevel",
                                     "error",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-s",
                                     std::to_string(FrameWidth) + "x" + std::to_string(FrameHeight),
                                     "-r",
                                     std::to_string(FrameRate),
                                     "-i",
                                     raw.string()};
    // The codec arguments go after the input and before the output name, so they apply to the
    // output.
    args.insert(args.end(), encoding.codecArgs.begin(), encoding.codecArgs.end());
    args.push_back(file.string());
    const bool made = runProgram(args);
    fs::remove(raw);
    // The size is checked only when ffmpeg reported success.
    return made && fs::file_size(file) > 0;
}

bool encodeAudioOnly(const fs::path& file) {
    const fs::path raw = file.string() + ".pcm";
    // 16000 zero bytes of 16-bit mono samples at 8000 Hz make 8000 samples, one second of silence.
    writeBytes(raw, std::vector<uint8_t>(16000, 0));
    const bool made =
        runProgram({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "s16le", "-ar", "8000",
                    "-ac", "1", "-i", raw.string(), "-c:a", "pcm_s16le", file.string()});
    fs::remove(raw);
    return made;
}

std::vector<uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

int64_t aviVideoChunk(const std::vector<uint8_t>& bytes, int n) {
    static const uint8_t movi[] = {'m', 'o', 'v', 'i'};
    static const uint8_t chunk[] = {'0', '0', 'd', 'c'};
    // Chunks are searched for only from the movi list on, past the headers. With no movi, start is
    // the end and the first search fails.
    const auto start = std::search(bytes.begin(), bytes.end(), std::begin(movi), std::end(movi));
    auto at = start;
    for (int i = 0; i <= n; ++i) {
        // After the first match the search resumes 4 bytes on, past the code just found; n = 3
        // takes four matches and returns the fourth, which is frame 3's chunk.
        at = std::search(i == 0 ? at : at + 4, bytes.end(), std::begin(chunk), std::end(chunk));
        if (at == bytes.end())
            return -1;
    }
    return at - bytes.begin();
}

}  // namespace kadrix::media_test
