// Demuxing, decoding and colour conversion on libavformat, libavcodec and libswscale.
#include "ffmpeg_bridge.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace kadrix::platform::ffmpeg {

namespace {

namespace fs = std::filesystem;

// Damaged data makes the decoder refuse packet after packet; this many in a row without a frame
// ends the stream instead of reading on through garbage.
constexpr int MaxFailuresInRow = 64;
// Forward targets nearer than this are decoded to; farther ones are sought.
constexpr int64_t ForwardDecodeLimit = 2'000'000;
constexpr int MaxFramesToKeyFrame = 600;
constexpr AVRational Micro{1, 1'000'000};
// Times are held within about two years either way of the first frame: far beyond any recording,
// and small enough that sums of a few of them, and their nanoseconds at any playback rate, never
// overflow. A damaged file's timestamps can name any 64-bit value; they are pulled in to this.
constexpr int64_t MaxTime = int64_t{1} << 46;

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? INT64_MIN : INT64_MAX;
    return sum;
}

int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return b > 0 ? INT64_MIN : INT64_MAX;
    return difference;
}

// A stream time in microseconds, within +-MaxTime; av_rescale_q answers INT64_MIN when the
// result does not fit.
int64_t micros(int64_t value, AVRational timeBase) {
    const int64_t rescaled = av_rescale_q(value, timeBase, Micro);
    if (rescaled == INT64_MIN)
        return value < 0 ? -MaxTime : MaxTime;
    return std::clamp(rescaled, -MaxTime, MaxTime);
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// The full-range ("J") formats are deprecated in swscale: the plain format with the range set.
AVPixelFormat plainFormat(AVPixelFormat format, bool& fullRange) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            fullRange = true;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            fullRange = true;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            fullRange = true;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            fullRange = true;
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            fullRange = true;
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

// FFmpeg writes every oddity of damaged data to stderr; our failures come back as values with
// their reason, so the host's output is kept clean. FFmpeg's log level is process-wide, and this
// library is the process's one user of FFmpeg.
void quietenLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace

struct VideoSource::Impl {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<AVPacket, PacketFree> packet{av_packet_alloc()};
    // A late packet passed over is held until a later one shows that it is not the last frame
    // on screen; `pending` waits while the decoder still has the held one's frame to hand out.
    std::unique_ptr<AVPacket, PacketFree> held{av_packet_alloc()};
    std::unique_ptr<AVPacket, PacketFree> pending{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameFree> frame{av_frame_alloc()};      // the current one
    std::unique_ptr<AVFrame, FrameFree> lookahead{av_frame_alloc()};  // decoded, not yet current
    std::unique_ptr<SwsContext, ScalerFree> scaler;
    std::unique_ptr<uint8_t, decltype(&av_free)> scratch{nullptr, &av_free};
    size_t scratchSize = 0;
    int scratchStride = 0;

    AVStream* stream = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    int64_t origin = AV_NOPTS_VALUE;  // stream time of the first frame
    int64_t nominal = 40'000;
    int64_t containerDuration = 0;
    bool intraOnly = false;
    int width = 0;
    int height = 0;

    FrameTime current;
    bool currentDamaged = false;
    bool hasLookahead = false;
    FrameTime lookaheadTime;
    bool lookaheadDamaged = false;
    int64_t lastRawTime = AV_NOPTS_VALUE;
    bool demuxEnded = false;
    bool decoderFlushed = false;
    int64_t failedPacketTime = INT64_MIN;  // latest packet that gave no frame

    // Scaler set-up the cached context was made for.
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
    bool scalerFullRange = false;
    int scalerColourSpace = -1;

    int64_t toMicros(int64_t streamTime) const {
        return micros(saturatingSub(streamTime, origin), timeBase);
    }
    int64_t toStream(int64_t time) const {
        return saturatingAdd(origin, av_rescale_q(time, Micro, timeBase));
    }

    int64_t packetStart(const AVPacket& p) const {
        return p.pts != AV_NOPTS_VALUE && origin != AV_NOPTS_VALUE ? toMicros(p.pts) : INT64_MIN;
    }
    int64_t packetLength(const AVPacket& p) const {
        return p.duration > 0 ? micros(p.duration, timeBase) : nominal;
    }

    // Hands one packet to the decoder; false when the decoder refused it.
    bool send(AVPacket* p) {
        const int64_t start = packetStart(*p);
        const int sent = avcodec_send_packet(codec.get(), p);
        av_packet_unref(p);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            failedPacketTime = std::max(failedPacketTime, start);
            return false;
        }
        return true;
    }

    // Reads and decodes until the decoder hands out a frame into `lookahead`.
    Step decodeNext(std::string& reason, int64_t skipUntil) {
        int failures = 0;
        const auto failed = [&](const std::string& what) {
            if (++failures <= MaxFailuresInRow)
                return false;
            reason = what;
            return true;
        };
        for (;;) {
            const int received = avcodec_receive_frame(codec.get(), lookahead.get());
            if (received == 0) {
                stampLookahead();
                return Step::Frame;
            }
            if (received == AVERROR_EOF)
                return Step::End;
            if (received != AVERROR(EAGAIN)) {
                if (failed("the video data cannot be decoded (" + errorText(received) + ")"))
                    return Step::Failed;
                continue;
            }
            if (pending->data) {
                if (!send(pending.get()) && failed("the video data cannot be decoded"))
                    return Step::Failed;
                continue;
            }
            if (demuxEnded) {
                if (held->data) {
                    if (!send(held.get()) && failed("the video data cannot be decoded"))
                        return Step::Failed;
                    continue;
                }
                if (decoderFlushed)
                    return Step::End;
                decoderFlushed = true;
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (av_read_frame(format.get(), packet.get()) < 0) {
                // End of file, or data so broken the demuxer gives up: either way the end.
                demuxEnded = true;
                continue;
            }
            // Empty chunks are dropped frames of a capture: the previous frame stays on screen.
            if (packet->stream_index != streamIndex || packet->size == 0) {
                av_packet_unref(packet.get());
                continue;
            }
            const int64_t start = packetStart(*packet);
            if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                failedPacketTime = std::max(failedPacketTime, start);
                av_packet_unref(packet.get());
                if (failed("the video data is damaged"))
                    return Step::Failed;
                continue;
            }
            if (intraOnly && skipUntil != INT64_MIN && start != INT64_MIN) {
                if (start + packetLength(*packet) <= skipUntil) {
                    av_packet_unref(held.get());
                    av_packet_move_ref(held.get(), packet.get());
                    continue;
                }
                // The held packet is still on screen when this one starts later.
                if (held->data && start > skipUntil) {
                    av_packet_move_ref(pending.get(), packet.get());
                    if (!send(held.get()) && failed("the video data cannot be decoded"))
                        return Step::Failed;
                    continue;
                }
            }
            av_packet_unref(held.get());
            if (!send(packet.get()) && failed("the video data cannot be decoded"))
                return Step::Failed;
        }
    }

    void stampLookahead() {
        AVFrame* f = lookahead.get();
        int64_t raw = f->best_effort_timestamp;
        // Without usable timestamps, frames follow each other at the nominal rate.
        if (raw == AV_NOPTS_VALUE || (lastRawTime != AV_NOPTS_VALUE && raw <= lastRawTime)) {
            raw = lastRawTime == AV_NOPTS_VALUE
                      ? (origin == AV_NOPTS_VALUE ? 0 : origin)
                      : saturatingAdd(lastRawTime,
                                      std::max<int64_t>(1, av_rescale_q(nominal, Micro, timeBase)));
        }
        if (origin == AV_NOPTS_VALUE)
            origin = raw;
        lastRawTime = raw;
        lookaheadTime.start = toMicros(raw);
        lookaheadTime.duration = f->pkt_duration > 0 ? micros(f->pkt_duration, timeBase) : nominal;
        if (lookaheadTime.duration <= 0)
            lookaheadTime.duration = nominal;
        lookaheadDamaged = f->decode_error_flags != 0 || (f->flags & AV_FRAME_FLAG_CORRUPT);
        hasLookahead = true;
    }

    void takeLookahead() {
        std::swap(frame, lookahead);
        av_frame_unref(lookahead.get());
        current = lookaheadTime;
        currentDamaged = lookaheadDamaged;
        hasLookahead = false;
    }

    void restartDecoding() {
        avcodec_flush_buffers(codec.get());
        av_packet_unref(held.get());
        av_packet_unref(pending.get());
        av_frame_unref(lookahead.get());
        hasLookahead = false;
        demuxEnded = false;
        decoderFlushed = false;
        lastRawTime = AV_NOPTS_VALUE;
        failedPacketTime = INT64_MIN;
    }

    // Seeks to the key frame at or before `time` and makes the first frame there current. An
    // index that lands after the time is retried from farther back, lastly from the start.
    Step seekTo(int64_t time, std::string& reason) {
        const int64_t attempts[] = {time, time - 1'000'000, time - 5'000'000, 0};
        for (int64_t attempt : attempts) {
            attempt = std::max<int64_t>(attempt, 0);
            const bool last = attempt == 0;
            if (av_seek_frame(format.get(), streamIndex, toStream(attempt), AVSEEK_FLAG_BACKWARD) <
                0) {
                if (last) {
                    reason = "the video cannot be positioned";
                    return Step::Failed;
                }
                continue;
            }
            restartDecoding();
            // A seek may land inside a group of pictures: what decodes before its key frame is
            // built on references the decoder never saw.
            Step step = decodeNext(reason, INT64_MIN);
            for (int passed = 0;
                 step == Step::Frame && !lookahead->key_frame && passed < MaxFramesToKeyFrame;
                 ++passed) {
                step = decodeNext(reason, INT64_MIN);
            }
            if (step != Step::Frame) {
                if (last)
                    return step;
                continue;
            }
            if (lookaheadTime.start <= time || last) {
                takeLookahead();
                return Step::Frame;
            }
        }
        return Step::Failed;  // not reached: the last attempt returns
    }
};

VideoSource::VideoSource(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoSource::~VideoSource() = default;

std::unique_ptr<VideoSource> VideoSource::open(const fs::path& file, bool strict,
                                               VideoStatus& status) {
    quietenLog();
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || !fs::is_regular_file(file, error)) {
        status = {VideoFailure::FileMissing, "the video file " + file.string() + " does not exist"};
        return nullptr;
    }
    if (size == 0) {
        status = {VideoFailure::FileEmpty, "the video file " + file.string() + " is empty"};
        return nullptr;
    }

    auto impl = std::make_unique<Impl>();
    if (!impl->packet || !impl->held || !impl->pending || !impl->frame || !impl->lookahead) {
        status = {VideoFailure::Damaged, "not enough memory to read the video"};
        return nullptr;
    }
    AVFormatContext* format = nullptr;
    if (const int opened = avformat_open_input(&format, file.c_str(), nullptr, nullptr);
        opened < 0) {
        const bool missing = opened == AVERROR(ENOENT) || opened == AVERROR(EACCES);
        status = {
            missing ? VideoFailure::FileMissing : VideoFailure::NotReadable,
            "the file " + file.string() + " cannot be read as a video (" + errorText(opened) + ")"};
        return nullptr;
    }
    impl->format.reset(format);
    if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
        status = {
            VideoFailure::NotReadable,
            "the file " + file.string() + " cannot be read as a video (" + errorText(found) + ")"};
        return nullptr;
    }

    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            impl->streamIndex = static_cast<int>(i);
            break;
        }
    }
    if (impl->streamIndex < 0) {
        status = {VideoFailure::NoVideoStream, "the file " + file.string() + " has no video"};
        return nullptr;
    }
    AVStream* stream = format->streams[impl->streamIndex];
    impl->stream = stream;
    impl->timeBase = stream->time_base;
    // Only the chosen stream is demuxed.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != impl->streamIndex)
            format->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        const char* name = avcodec_get_name(stream->codecpar->codec_id);
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, stream->codecpar->codec_tag);
        status = {VideoFailure::UnsupportedCodec,
                  std::string("the video's codec (") +
                      (stream->codecpar->codec_id == AV_CODEC_ID_NONE ? tag : name) +
                      ") is not supported"};
        return nullptr;
    }
    impl->codec.reset(avcodec_alloc_context3(decoder));
    if (!impl->codec || avcodec_parameters_to_context(impl->codec.get(), stream->codecpar) < 0) {
        status = {VideoFailure::UnsupportedCodec, "the video decoder cannot be set up"};
        return nullptr;
    }
    // Decoder threads only add latency for a single frame and compete with the caller's thread.
    impl->codec->thread_count = 1;
    impl->codec->pkt_timebase = stream->time_base;
    if (strict)
        impl->codec->err_recognition |= AV_EF_EXPLODE;
    if (const int opened = avcodec_open2(impl->codec.get(), decoder, nullptr); opened < 0) {
        status = {VideoFailure::UnsupportedCodec, std::string("the video decoder ") +
                                                      decoder->name + " cannot be opened (" +
                                                      errorText(opened) + ")"};
        return nullptr;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(decoder->id);
    impl->intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);

    AVRational rate = av_guess_frame_rate(format, stream, nullptr);
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 1000 || av_q2d(rate) < 0.1)
        rate = AVRational{25, 1};
    impl->nominal = av_rescale_q(1, av_inv_q(rate), Micro);
    if (impl->nominal <= 0)
        impl->nominal = 40'000;

    std::string reason;
    const Step first = impl->decodeNext(reason, INT64_MIN);
    if (first != Step::Frame) {
        status = {VideoFailure::Damaged, "the video " + file.string() +
                                             " is damaged: no frame can be decoded" +
                                             (reason.empty() ? "" : " (" + reason + ")")};
        return nullptr;
    }
    impl->takeLookahead();
    impl->width = impl->frame->width;
    impl->height = impl->frame->height;
    if (impl->width < 1 || impl->height < 1 || impl->width > Bitmap::MaxSide ||
        impl->height > Bitmap::MaxSide || int64_t{impl->width} * impl->height > Bitmap::MaxPixels) {
        status = {VideoFailure::Damaged, "the video's frame size is out of range"};
        return nullptr;
    }

    // The container's figures: its duration, from its start or estimated from the timestamps
    // it has (which leaves out the last frame's time on screen), and the frame count of its
    // header, which stays the promise when the data is cut short.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        impl->containerDuration = micros(stream->duration, stream->time_base);
    } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        impl->containerDuration = micros(format->duration, AV_TIME_BASE_Q);
    }
    if (format->duration_estimation_method == AVFMT_DURATION_FROM_PTS &&
        impl->containerDuration > 0)
        impl->containerDuration += impl->nominal;
    if (stream->nb_frames > 0)
        impl->containerDuration =
            std::max(impl->containerDuration,
                     std::min<int64_t>(stream->nb_frames, MaxTime / impl->nominal) * impl->nominal);
    impl->containerDuration = std::clamp<int64_t>(impl->containerDuration, 0, MaxTime);
    status = {};
    return std::unique_ptr<VideoSource>(new VideoSource(std::move(impl)));
}

int VideoSource::width() const {
    return impl_->width;
}
int VideoSource::height() const {
    return impl_->height;
}
bool VideoSource::intraOnly() const {
    return impl_->intraOnly;
}
int64_t VideoSource::nominalFrameDuration() const {
    return impl_->nominal;
}
int64_t VideoSource::duration() const {
    return impl_->containerDuration;
}
const FrameTime& VideoSource::current() const {
    return impl_->current;
}
bool VideoSource::currentDamaged() const {
    return impl_->currentDamaged;
}

Step VideoSource::advance(std::string& reason, int64_t skipUntil) {
    if (!impl_->hasLookahead) {
        const Step step = impl_->decodeNext(reason, skipUntil);
        if (step != Step::Frame)
            return step;
    }
    impl_->takeLookahead();
    return Step::Frame;
}

Step VideoSource::showAt(int64_t time, std::string& reason, bool skipLate) {
    Impl& s = *impl_;
    if (time < s.current.start || time > s.current.start + ForwardDecodeLimit) {
        const Step sought = s.seekTo(time, reason);
        if (sought != Step::Frame)
            return sought;
    }
    // A frame still on screen at `time` is the one; one that has left it gives way to its
    // successor when that starts by then (frames missing in between leave it on screen).
    while (s.current.end() <= time) {
        if (!s.hasLookahead) {
            const Step step = s.decodeNext(reason, skipLate ? time : INT64_MIN);
            if (step != Step::Frame)
                return step;
        }
        if (s.lookaheadTime.start > time)
            break;
        s.takeLookahead();
    }
    return Step::Frame;
}

bool VideoSource::damagedBefore(int64_t time) const {
    return impl_->currentDamaged ||
           (impl_->failedPacketTime > impl_->current.start && impl_->failedPacketTime <= time);
}

VideoStatus VideoSource::toBitmap(Bitmap& into) {
    Impl& s = *impl_;
    const AVFrame* f = s.frame.get();
    const int width = f->width;
    const int height = f->height;
    if (into.isEmpty() || into.width() != width || into.height() != height) {
        Result<Bitmap> made = Bitmap::create(width, height);
        if (!made)
            return {VideoFailure::Damaged, made.message()};
        into = std::move(*made);
    }
    bool fullRange = f->color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = plainFormat(static_cast<AVPixelFormat>(f->format), fullRange);
    const int colourSpace = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    SwsContext* scaler =
        sws_getCachedContext(s.scaler.release(), width, height, source, width, height,
                             AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    s.scaler.reset(scaler);
    if (!scaler)
        return {VideoFailure::UnsupportedCodec,
                std::string("the video's pixel format ") +
                    (av_get_pix_fmt_name(source) ? av_get_pix_fmt_name(source) : "?") +
                    " cannot be converted"};
    if (source != s.scalerFormat || fullRange != s.scalerFullRange ||
        colourSpace != s.scalerColourSpace) {
        sws_setColorspaceDetails(scaler, sws_getCoefficients(colourSpace), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        s.scalerFormat = source;
        s.scalerFullRange = fullRange;
        s.scalerColourSpace = colourSpace;
    }

    // swscale's vector code writes whole blocks of pixels: straight into the bitmap only when
    // its rows end on such a block, else through a padded buffer.
    const bool direct = width % 16 == 0;
    if (direct) {
        uint8_t* target[4] = {into.row(0), nullptr, nullptr, nullptr};
        int targetStride[4] = {static_cast<int>(into.stride()), 0, 0, 0};
        if (sws_scale(scaler, f->data, f->linesize, 0, height, target, targetStride) != height)
            return {VideoFailure::Damaged, "the frame cannot be converted"};
        return {};
    }
    const int stride = FFALIGN(width * 3 + 64, 64);
    const size_t needed = static_cast<size_t>(stride) * (height + 1);
    if (s.scratchSize < needed || s.scratchStride != stride) {
        s.scratch.reset(static_cast<uint8_t*>(av_malloc(needed)));
        s.scratchSize = s.scratch ? needed : 0;
        s.scratchStride = stride;
        if (!s.scratch)
            return {VideoFailure::Damaged, "not enough memory to convert the frame"};
    }
    uint8_t* target[4] = {s.scratch.get(), nullptr, nullptr, nullptr};
    int targetStride[4] = {stride, 0, 0, 0};
    if (sws_scale(scaler, f->data, f->linesize, 0, height, target, targetStride) != height)
        return {VideoFailure::Damaged, "the frame cannot be converted"};
    for (int y = 0; y < height; ++y)
        std::memcpy(into.row(y), s.scratch.get() + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 3);
    return {};
}

}  // namespace kadrix::platform::ffmpeg
