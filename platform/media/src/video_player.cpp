// The player: a decoding thread that keeps a few converted frames ahead, and a presentation
// clock that the caller's advance() reads to pick the frame due.
#include "kadrix/platform/video_player.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ffmpeg_bridge.h"

namespace kadrix::platform {

namespace {

using ffmpeg::FrameTime;
using ffmpeg::Step;
using ffmpeg::VideoSource;

// Frames decoded ahead of the one shown: enough to ride out an uneven decode, few enough that a
// 1080p queue stays small.
constexpr size_t QueueLength = 3;
// Caps the reuse pool; a picture released while the pool is full is simply freed.
constexpr size_t SpareLimit = QueueLength + 2;
// The bounds setRate accepts, both inclusive.
constexpr double MinRate = 1.0 / 16;
constexpr double MaxRate = 16;

VideoStatus closedStatus() {
    return {VideoFailure::InvalidArgument, "no video is open"};
}

}  // namespace

// State shared by the decoding thread and the caller's thread; the const members are fixed at
// construction and everything from mutex down is read and written only under mutex.
struct VideoPlayer::Impl {
    struct Queued {
        FrameTime time;
        std::shared_ptr<Bitmap> picture;
    };

    // The presentation clock starts paused at media time 0, with baseWall taken when the player is
    // built.
    Impl(std::shared_ptr<MediaClock> clock, std::unique_ptr<VideoSource> source,
         std::filesystem::path file, std::shared_ptr<Bitmap> first)
        : clock(std::move(clock)),
          source(std::move(source)),
          file(std::move(file)),
          width(this->source->width()),
          height(this->source->height()),
          frameDuration(this->source->nominalFrameDuration()),
          containerDuration(this->source->duration()),
          shown(std::move(first)),
          shownTime(this->source->current()),
          baseWall(this->clock->now().count()) {}

    // quit is set under the lock so run() cannot miss it between its check and its wait; the join
    // must come before the members it uses are destroyed.
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        workerWake.notify_all();
        if (worker.joinable())
            worker.join();
    }

    // Called once, after construction; the thread uses this Impl until the destructor joins it.
    void start() {
        worker = std::thread([this] { run(); });
    }

    const std::shared_ptr<MediaClock> clock;
    const std::unique_ptr<VideoSource> source;  // the decoding thread's alone once it runs
    const std::filesystem::path file;
    const int width;
    const int height;
    const int64_t frameDuration;
    const int64_t containerDuration;

    mutable std::mutex mutex;
    std::condition_variable workerWake;
    // Signalled whenever the decoder adds a frame or stops, so advance() can wake early from its
    // wait.
    std::condition_variable frameQueued;
    std::thread worker;

    std::deque<Queued> queue;  // decoded frames after the one shown, in time order
    std::shared_ptr<Bitmap> shown;
    FrameTime shownTime;
    std::vector<std::shared_ptr<Bitmap>> spare;  // pictures nobody holds any more, for reuse

    // The presentation clock: at wall time baseWall the position was baseMedia.
    bool playing = false;
    // Set by advance() once playback has run past the last frame; play() then starts again from 0.
    bool ended = false;
    double rate = 1;
    int64_t baseMedia = 0;
    int64_t baseWall = 0;  // nanoseconds of the clock

    uint64_t generation = 0;  // bumped by every seek; older decodes are thrown away
    // A seek that run() has not yet taken; seekRunning stays true while the decode for it runs
    // outside the lock.
    std::optional<int64_t> seekTarget;
    bool seekRunning = false;
    bool presentFirst = false;  // a seek's frame is shown even when it starts after the target
    // Once set, run() decodes nothing more until a seek clears it.
    bool decoderAtEnd = false;
    int64_t knownEnd = -1;  // the stream's end once the decoder has met it
    // Why decoding stopped early; empty when it has not.
    std::string failure;
    bool quit = false;

    // Before the end is known, duration grows with what has been decoded: with a 10 s container
    // figure and a queue whose last frame ends at 10.04 s, it reports 10.04 s.
    int64_t durationLocked() const {
        if (knownEnd >= 0)
            return knownEnd;
        const int64_t decoded = queue.empty() ? shownTime.end() : queue.back().time.end();
        return std::max(containerDuration, decoded);
    }

    // Not held to the container's duration, which may fall short of the frames there are; only
    // to the end the decoder has met.
    int64_t mediaTimeLocked() const {
        int64_t time = baseMedia;
        if (playing) {
            // Clock nanoseconds become microseconds: 500 ms of wall time at rate 2 gives 500000 µs
            // elapsed, so 1000000 µs of media time.
            const double elapsed = static_cast<double>(clock->now().count() - baseWall) / 1000.0;
            time += static_cast<int64_t>(elapsed * rate);
        }
        time = std::max<int64_t>(time, 0);
        return knownEnd >= 0 ? std::min(time, knownEnd) : time;
    }

    // Folds the time elapsed so far into baseMedia, so a new rate or a pause applies only from now
    // on.
    void rebaseLocked() {
        baseMedia = mediaTimeLocked();
        baseWall = clock->now().count();
    }

    bool seekPendingLocked() const { return seekTarget.has_value() || seekRunning; }

    // The end counts only after every decoded frame has been shown and the clock has passed the
    // duration.
    bool reachedEndLocked() const {
        return decoderAtEnd && queue.empty() && !seekPendingLocked() &&
               mediaTimeLocked() >= durationLocked();
    }

    // A picture still held elsewhere, for example by a caller of currentFrame(), is not reused, so
    // the decoder never writes into a bitmap someone may be reading.
    void recycleLocked(std::shared_ptr<Bitmap> picture) {
        if (picture && picture.use_count() == 1 && spare.size() < SpareLimit)
            spare.push_back(std::move(picture));
    }

    std::shared_ptr<Bitmap> takeSpareLocked() {
        if (spare.empty())
            return std::make_shared<Bitmap>();
        std::shared_ptr<Bitmap> picture = std::move(spare.back());
        spare.pop_back();
        return picture;
    }

    // The generation bump makes a decode already running be discarded when it returns; the clock
    // jumps to the clamped target without changing whether it plays.
    void seekLocked(int64_t target) {
        ++generation;
        for (Queued& queued : queue) recycleLocked(std::move(queued.picture));
        queue.clear();
        // Only the end the decoder has met bounds a seek: the container's figure may be short.
        seekTarget = std::max<int64_t>(target, 0);
        if (knownEnd >= 0)
            seekTarget = std::min(*seekTarget, knownEnd);
        presentFirst = true;
        decoderAtEnd = false;
        failure.clear();
        ended = false;
        baseMedia = *seekTarget;
        baseWall = clock->now().count();
        workerWake.notify_all();
    }

    // Needs a non-empty queue; freeing a slot wakes the worker to decode the next frame.
    void presentLocked() {
        presentFirst = false;
        recycleLocked(std::move(shown));
        shown = std::move(queue.front().picture);
        shownTime = queue.front().time;
        queue.pop_front();
        workerWake.notify_all();
    }

    // One decode outside the lock. Seeks go to the frame on screen at the target.
    void decodeOne(std::unique_lock<std::mutex>& lock) {
        // Taking the target out leaves room for a newer seek made while this one decodes.
        const std::optional<int64_t> target = std::exchange(seekTarget, std::nullopt);
        seekRunning = target.has_value();
        const uint64_t started = generation;
        // Late intra-only frames are skipped only while playing; when paused every frame is
        // wanted.
        const int64_t skipUntil = playing ? mediaTimeLocked() : INT64_MIN;
        // Taken under the lock because the spare pool is shared with the caller's thread.
        std::shared_ptr<Bitmap> picture = takeSpareLocked();
        lock.unlock();

        std::string reason;
        Step step = Step::Failed;
        VideoStatus converted;
        try {
            step =
                target ? source->showAt(*target, reason, true) : source->advance(reason, skipUntil);
            // A seek beyond the end leaves the last frame current: it is the one to show.
            if (step == Step::Frame || (target && step == Step::End)) {
                converted = source->toBitmap(*picture);
                if (!converted)
                    reason = converted.message();
            }
        } catch (const std::bad_alloc&) {
            step = Step::Failed;
            reason = "not enough memory to play the video";
        }
        // Read even on End or Failed, when the current frame stays the last good one, so its end
        // gives the stream's end.
        const FrameTime time = source->current();

        lock.lock();
        seekRunning = false;
        // A seek happened meanwhile: this frame belongs to the old position and is dropped.
        if (started != generation) {
            recycleLocked(std::move(picture));
            return;
        }
        const bool haveFrame = (step == Step::Frame || (target && step == Step::End)) && converted;
        if (haveFrame)
            queue.push_back({time, std::move(picture)});
        if (step == Step::End) {
            decoderAtEnd = true;
            knownEnd = time.end();
        } else if (!haveFrame) {
            decoderAtEnd = true;
            failure = reason.empty() ? "the video cannot be decoded further" : reason;
            knownEnd =
                std::max(queue.empty() ? shownTime.end() : queue.back().time.end(), int64_t{0});
        }
        frameQueued.notify_all();
    }

    // The worker sleeps while the queue is full or the decoder is at its end, unless a seek is
    // pending; after an exception it loops again and, being at its end, waits for a seek.
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            try {
                while (!quit) {
                    if (!seekTarget && (decoderAtEnd || queue.size() >= QueueLength)) {
                        workerWake.wait(lock);
                        continue;
                    }
                    decodeOne(lock);
                }
                return;
            } catch (const std::exception& e) {
                // Nothing may leave the thread: playback ends with the reason, a seek retries.
                if (!lock.owns_lock())
                    lock.lock();
                decoderAtEnd = true;
                failure = std::string("the video cannot be played on: ") + e.what();
                knownEnd = queue.empty() ? shownTime.end() : queue.back().time.end();
                frameQueued.notify_all();
            }
        }
    }
};

// Without a clock the player runs on the shared steady clock.
VideoPlayer::VideoPlayer(std::shared_ptr<MediaClock> clock)
    : clock_(clock ? std::move(clock) : steadyMediaClock()) {}

VideoPlayer::~VideoPlayer() {
    close();
}

// The old player is destroyed, its thread joined, before the new file is opened; if opening fails
// the player stays closed.
VideoStatus VideoPlayer::open(const std::filesystem::path& file) {
    std::unique_lock lifecycle(lifecycle_);
    impl_.reset();
    try {
        VideoStatus status;
        std::unique_ptr<ffmpeg::VideoSource> source =
            ffmpeg::VideoSource::open(file, false, status);
        if (!source)
            return status;
        auto first = std::make_shared<Bitmap>();
        // The first frame is converted here, so currentFrame() has a picture as soon as open()
        // returns.
        status = source->toBitmap(*first);
        if (!status)
            return status;
        auto impl = std::make_unique<Impl>(clock_, std::move(source), file, std::move(first));
        // The thread starts before impl_ is published, while the lifecycle lock still shuts other
        // callers out.
        impl->start();
        impl_ = std::move(impl);
        return {};
    } catch (const std::bad_alloc&) {
        return {VideoFailure::Damaged, "not enough memory to open the video"};
    } catch (const std::exception& e) {
        return {VideoFailure::Damaged, std::string("the video cannot be opened: ") + e.what()};
    }
}

void VideoPlayer::close() {
    std::unique_lock lifecycle(lifecycle_);
    impl_.reset();
}

VideoStatus VideoPlayer::play() {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return closedStatus();
    Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    // Playing from the end starts over from the beginning; playing while already playing changes
    // nothing.
    if (p.ended || p.reachedEndLocked()) {
        p.seekLocked(0);
    } else if (p.playing) {
        return {};
    }
    // While paused, mediaTimeLocked() is just baseMedia clamped, so the clock resumes where it
    // stood.
    p.baseMedia = p.mediaTimeLocked();
    p.baseWall = p.clock->now().count();
    p.playing = true;
    p.workerWake.notify_all();
    return {};
}

VideoStatus VideoPlayer::pause() {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return closedStatus();
    Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    if (p.playing) {
        p.rebaseLocked();
        p.playing = false;
    }
    return {};
}

VideoStatus VideoPlayer::stop() {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return closedStatus();
    Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    p.playing = false;
    // The seek brings the first frame back on screen while paused.
    p.seekLocked(0);
    return {};
}

VideoStatus VideoPlayer::restart() {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return closedStatus();
    Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    p.seekLocked(0);
    p.playing = true;
    return {};
}

VideoStatus VideoPlayer::setRate(double rate) {
    // isfinite comes first, so NaN and infinities are refused before the range test.
    if (!std::isfinite(rate) || rate < MinRate || rate > MaxRate)
        return {VideoFailure::InvalidArgument, "the playback rate must lie between 1/16 and 16"};
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return closedStatus();
    Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    p.rebaseLocked();
    p.rate = rate;
    return {};
}

VideoStatus VideoPlayer::seek(Micros position) {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return closedStatus();
    Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    p.seekLocked(position.count());
    return {};
}

VideoPlayer::State VideoPlayer::state() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return State::Closed;
    const Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    // The end counts while playing even before advance() has set ended.
    if (p.ended || (p.playing && p.reachedEndLocked()))
        return State::Ended;
    return p.playing ? State::Playing : State::Paused;
}

double VideoPlayer::rate() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return 1;
    std::lock_guard lock(impl_->mutex);
    return impl_->rate;
}

std::optional<std::filesystem::path> VideoPlayer::file() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return std::nullopt;
    return impl_->file;
}

int VideoPlayer::width() const {
    std::shared_lock lifecycle(lifecycle_);
    return impl_ ? impl_->width : 0;
}

int VideoPlayer::height() const {
    std::shared_lock lifecycle(lifecycle_);
    return impl_ ? impl_->height : 0;
}

VideoPlayer::Micros VideoPlayer::duration() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return Micros(0);
    std::lock_guard lock(impl_->mutex);
    return Micros(impl_->durationLocked());
}

VideoPlayer::Micros VideoPlayer::position() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return Micros(0);
    std::lock_guard lock(impl_->mutex);
    // Held to the duration as well, which can lie below the clock when the end is not yet known.
    return Micros(std::min(impl_->mediaTimeLocked(), impl_->durationLocked()));
}

VideoPlayer::Micros VideoPlayer::frameDuration() const {
    std::shared_lock lifecycle(lifecycle_);
    return Micros(impl_ ? impl_->frameDuration : 0);
}

std::string VideoPlayer::playbackError() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return {};
    std::lock_guard lock(impl_->mutex);
    return impl_->failure;
}

// Shows the latest frame that is due, letting every earlier due frame replace it in turn; after a
// seek the first frame is shown even if it starts past the target.
bool VideoPlayer::advance(std::chrono::milliseconds wait) {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return false;
    Impl& p = *impl_;
    // The wait bounds how long the decoder may take to catch up; it does not pace anything.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(p.mutex);
    bool changed = false;
    for (;;) {
        const int64_t time = p.mediaTimeLocked();
        while (!p.queue.empty() && !p.seekPendingLocked() &&
               (p.presentFirst || p.queue.front().time.start <= time)) {
            p.presentLocked();
            changed = true;
        }
        // Waiting only makes sense while a frame may still arrive: a seek in progress, or an empty
        // queue that the decoder has not finished.
        const bool mayBeMissing = p.seekPendingLocked() || (p.queue.empty() && !p.decoderAtEnd);
        if (!mayBeMissing || wait.count() <= 0 ||
            p.frameQueued.wait_until(lock, deadline) == std::cv_status::timeout) {
            break;
        }
    }
    // The clock is parked at the end so position() and a later play() see it there.
    if (p.playing && p.reachedEndLocked()) {
        p.baseMedia = p.durationLocked();
        p.playing = false;
        p.ended = true;
    }
    return changed;
}

std::shared_ptr<const Bitmap> VideoPlayer::currentFrame() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return nullptr;
    std::lock_guard lock(impl_->mutex);
    return impl_->shown;
}

Result<Bitmap> VideoPlayer::snapshot() const {
    std::shared_ptr<const Bitmap> frame = currentFrame();
    if (!frame || frame->isEmpty())
        return Status::failure("no video frame is shown");
    try {
        // A copy, so the caller's bitmap stays valid after the decoder recycles the shown one.
        return Bitmap(*frame);
    } catch (const std::bad_alloc&) {
        return Status::failure("not enough memory for a copy of the frame");
    }
}

std::optional<std::chrono::nanoseconds> VideoPlayer::nextFrameIn() const {
    std::shared_lock lifecycle(lifecycle_);
    if (!impl_)
        return std::nullopt;
    const Impl& p = *impl_;
    std::lock_guard lock(p.mutex);
    if (!p.playing || p.queue.empty() || p.seekPendingLocked())
        return std::nullopt;
    // Media microseconds to wall nanoseconds at the rate: 40000 µs ahead at rate 2 gives 20 ms; a
    // frame already due gives 0.
    const double micros = static_cast<double>(p.queue.front().time.start - p.mediaTimeLocked());
    return std::chrono::nanoseconds(
        std::max<int64_t>(0, static_cast<int64_t>(micros * 1000 / p.rate)));
}

}  // namespace kadrix::platform
