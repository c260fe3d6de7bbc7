// The media library against bare FFmpeg in the same run:
// - frame 3 of an AVI, as the thumbnail step takes it, against FFmpeg opening the file and
//   decoding frame 3 to BGR;
// - a snapshot of the frame a player shows against FFmpeg decoding that frame alone;
// - the processor time of playing a 1080p MJPEG AVI at normal speed (counter "cores": process
//   CPU time over wall time; the target is at most 0.5).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kadrix/platform/video_frame.h"
#include "kadrix/platform/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// posix_spawnp below hands the child this process's environment, so the ffmpeg program sees the
// same PATH and settings.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using kadrix::platform::VideoPlayer;

// Frame 60 of the 25 fps test video, which is 40 ms a frame; the snapshot benchmark seeks into its
// middle, and the bare decode takes the 61st video packet.
constexpr int SnapshotFrame = 60;
// The 1080p video is made one second longer than this, so playback reaches this position before
// the player can end.
constexpr int PlaySeconds = 6;

// Runs a program found on PATH with its output and errors sent to /dev/null; true only when it was
// spawned and exited with status 0. When spawning fails, waitpid is never called.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These open in the child on descriptors 1 and 2, replacing its stdout and stderr; the
    // parent's own descriptors are untouched.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Test-pattern videos made with the ffmpeg program, once per run.
struct Videos {
    // The folder name carries the process id, so runs side by side do not overwrite each other's
    // files.
    Videos() {
        folder = fs::temp_directory_path() / ("kadrix-media-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const auto make = [&](const std::string& name, const std::string& size, int seconds,
                              std::vector<std::string> codec) {
            const fs::path file = folder / name;
            std::vector<std::string> args = {
                "ffmpeg",
                "-nostdin",
                "-y",
                "-loglevel",
                "error",
                "-f",
                "lavfi",
                "-i",
                "testsrc2=size=" + size + ":rate=25:duration=" + std::to_string(seconds)};
            args.insert(args.end(), codec.begin(), codec.end());
            args.push_back(file.string());
            // After one failure `ok` stays false and later videos are not made, though their paths
            // are still filled in, so every benchmark checks `ok` before using a path.
            ok = ok && run(args);
            return file;
        };
        mjpeg480 = make("mjpeg480.avi", "640x480", 2,
                        {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj422p"});
        mpeg4480 = make("mpeg4480.avi", "640x480", 2, {"-c:v", "mpeg4", "-q:v", "3"});
        mjpeg1080 = make("mjpeg1080.avi", "1920x1080", PlaySeconds + 1,
                         {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj422p"});
    }
    // Removes the folder with every video in it; a failure to remove is ignored, as the run is
    // over.
    ~Videos() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder, mjpeg480, mpeg4480, mjpeg1080;
    bool ok = true;
};

// A function-local static: the videos are made on the first call only, and removed when the
// program exits.
const Videos& videos() {
    static const Videos instance;
    return instance;
}

// 0 picks the 640 x 480 MJPEG, 1 the 640 x 480 MPEG-4, and any other value the 1080p MJPEG.
const fs::path& videoOf(int which) {
    const Videos& v = videos();
    return which == 0 ? v.mjpeg480 : which == 1 ? v.mpeg4480 : v.mjpeg1080;
}

// The frame as bare FFmpeg gives it: BGR rows in a buffer of their own.
std::vector<uint8_t> toBgr(SwsContext*& scaler, const AVFrame* frame) {
    // Returns the same context while the sizes and formats match and makes a new one otherwise;
    // the caller frees the last one it gets.
    scaler = sws_getCachedContext(
        scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Rows are padded to a multiple of 4 bytes: 640 x 3 = 1920 stays as it is, while width 1 gives
    // (3 + 3) & ~3 = 4.
    const int stride = (frame->width * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * frame->height);
    uint8_t* target[4] = {pixels.data()};
    int targetStride[4] = {stride};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, targetStride);
    return pixels;
}

// Opens the file and decodes frames from the start until frame `index`, converted to BGR.
bool bareFfmpegFrame(const fs::path& file, int index) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
        return false;
    bool found = false;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        AVCodecContext* codec = stream >= 0 ? avcodec_alloc_context3(decoder) : nullptr;
        if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0) {
            // One decoder thread, the same set-up the media library uses, so both sides do the
            // same work.
            codec->thread_count = 1;
            if (avcodec_open2(codec, decoder, nullptr) >= 0) {
                AVPacket* packet = av_packet_alloc();
                AVFrame* frame = av_frame_alloc();
                SwsContext* scaler = nullptr;
                int decoded = 0;
                // The decoder is never flushed, so frame `index` must come out while packets are
                // still being read; frames it holds back at the end of the file are not counted.
                while (!found && av_read_frame(format, packet) >= 0) {
                    if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                        while (!found && avcodec_receive_frame(codec, frame) >= 0) {
                            // Frames count from 0 in the order received: index 3 is the fourth
                            // frame.
                            if (decoded++ == index) {
                                benchmark::DoNotOptimize(toBgr(scaler, frame));
                                found = true;
                            }
                        }
                    }
                    // Each packet is released whether it was sent or not, so the next
                    // av_read_frame fills an empty packet.
                    av_packet_unref(packet);
                }
                sws_freeContext(scaler);
                av_frame_free(&frame);
                av_packet_free(&packet);
            }
        }
        avcodec_free_context(&codec);
    }
    avformat_close_input(&format);
    return found;
}

void BM_ReadVideoFrame3(benchmark::State& state) {
    const fs::path& file = videoOf(static_cast<int>(state.range(0)));
    // After SkipWithError the benchmark loop runs no iterations, so an unset path is never read.
    if (!videos().ok)
        state.SkipWithError("cannot make the videos");
    for (auto _ : state) {
        // Index 3 here matches the 3 passed to bareFfmpegFrame, so both benchmarks decode the same
        // frame.
        auto frame = kadrix::platform::readVideoFrame(file, 3);
        if (!frame.ok())
            state.SkipWithError(frame.status.message().c_str());
        benchmark::DoNotOptimize(frame);
    }
}

void BM_BareFfmpegFrame3(benchmark::State& state) {
    const fs::path& file = videoOf(static_cast<int>(state.range(0)));
    if (!videos().ok)
        state.SkipWithError("cannot make the videos");
    for (auto _ : state) {
        if (!bareFfmpegFrame(file, 3))
            state.SkipWithError("FFmpeg found no frame 3");
    }
}

// 0: 640 x 480 MJPEG, 1: 640 x 480 MPEG-4 (both AVI).
BENCHMARK(BM_ReadVideoFrame3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFfmpegFrame3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SnapshotOfShownFrame(benchmark::State& state) {
    VideoPlayer player;
    if (!videos().ok || !player.open(videos().mjpeg1080))
        state.SkipWithError("cannot open the video");
    // 60 x 40 000 + 20 000 = 2 420 000 µs, halfway through frame 60, so rounding cannot land on a
    // neighbouring frame.
    player.seek(VideoPlayer::Micros(SnapshotFrame * 40'000 + 20'000));
    // Waits up to five seconds for that frame to be decoded and shown, so the timed loop measures
    // only the copy that snapshot() makes.
    player.advance(std::chrono::milliseconds(5000));
    for (auto _ : state) {
        auto snapshot = player.snapshot();
        if (!snapshot)
            state.SkipWithError("no snapshot");
        benchmark::DoNotOptimize(snapshot);
    }
}

// Decoding the frame alone: its packet is already read; decode and convert to BGR.
void BM_BareFfmpegDecodeThatFrame(benchmark::State& state) {
    AVFormatContext* format = nullptr;
    if (!videos().ok ||
        avformat_open_input(&format, videos().mjpeg1080.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
        state.SkipWithError("cannot open the video");
        return;
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = 1;
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    // Counts the packets of the video stream; the loop breaks before the increment releases the
    // packet, so `packet` keeps packet 60. If the file ends first, `packet` is left empty.
    for (int seen = 0; av_read_frame(format, packet) >= 0; av_packet_unref(packet)) {
        if (packet->stream_index == stream && seen++ == SnapshotFrame)
            break;
    }
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    for (auto _ : state) {
        // The same packet is sent on every iteration: the packet stays with the caller after
        // sending, and each MJPEG frame decodes without the ones before it.
        if (avcodec_send_packet(codec, packet) < 0 || avcodec_receive_frame(codec, frame) < 0)
            state.SkipWithError("cannot decode the frame");
        benchmark::DoNotOptimize(toBgr(scaler, frame));
        // Releases the decoded picture so the next receive starts from an empty frame.
        av_frame_unref(frame);
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}

BENCHMARK(BM_SnapshotOfShownFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFfmpegDecodeThatFrame)->Unit(benchmark::kMillisecond);

// CPU time of every thread in the process, the player's decoding thread included, in seconds.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Plays PlaySeconds of 1080p MJPEG at normal speed on the steady clock while this thread acts as
// the user-interface timer (every 10 ms: take the frame due, look at it).
void BM_Play1080pMjpegCpu(benchmark::State& state) {
    VideoPlayer player;
    if (!videos().ok || !player.open(videos().mjpeg1080))
        state.SkipWithError("cannot open the video");
    double cores = 0;
    int shown = 0;
    for (auto _ : state) {
        // Goes back to the start, paused, before each run, so every iteration plays the same six
        // seconds.
        player.stop();
        // Waits up to five seconds for the first frame, so none of the start-up decoding is
        // counted in the measured time.
        player.advance(std::chrono::milliseconds(5000));
        const double cpuStart = processSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        player.play();
        shown = 0;
        // Ends once the player's clock reaches PlaySeconds; the video is a second longer, so the
        // player is still Playing here.
        while (player.position() < std::chrono::seconds(PlaySeconds)) {
            // A 10 ms timer, as a user interface would use; advance() with no wait never blocks
            // here.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (player.advance()) {
                ++shown;
                benchmark::DoNotOptimize(player.currentFrame());
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        // For example, 2.4 s of CPU time over 6 s of wall time gives 0.4 cores, within the target
        // of 0.5.
        cores = (processSeconds() - cpuStart) / wall;
    }
    // The counters hold the values of the last iteration; with Iterations(1) below, that is the
    // only iteration.
    state.counters["cores"] = cores;
    state.counters["frames_shown"] = shown;
}

BENCHMARK(BM_Play1080pMjpegCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
