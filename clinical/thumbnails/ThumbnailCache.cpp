/*
 * Each key is either under way or kept: request hands new work to the pool, workers queue results
 * in Shared under its mutex, and takeResults, run on the receiver's thread, moves them into kept_
 * and reports them. retainOnly prunes both sets, and a result whose key is no longer under way is
 * thrown away.
 */
#include "thumbnails/ThumbnailCache.h"

#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <mutex>
#include <utility>
#include <vector>

namespace kadrix::clinical::thumbnails {

// What the workers hand over: finished thumbnails, and whether a take-in is already queued.
struct ThumbnailCache::Shared {
    std::mutex mutex;
    std::vector<std::pair<std::string, Thumbnail>> done;
    // Lets a batch of results share one queued takeResults; it is reset when the batch is taken.
    bool takeInQueued = false;
};

ThumbnailCache::ThumbnailCache(int threads)
    : shared_(std::make_shared<Shared>()),
      pool_(std::make_unique<QThreadPool>()),
      receiver_(std::make_unique<QObject>()) {
    pool_->setMaxThreadCount(threads > 0 ? threads : std::max(QThread::idealThreadCount(), 1));
}

ThumbnailCache::~ThumbnailCache() {
    // Nothing queued starts any more, and what runs finishes before the receiver goes.
    pool_->clear();
    pool_->waitForDone();
}

const Thumbnail* ThumbnailCache::find(const std::string& key) const {
    const auto found = kept_.find(key);
    return found == kept_.end() ? nullptr : &found->second;
}

std::string ThumbnailCache::request(const ThumbnailRequest& request) {
    std::string key = request.key();
    if (kept_.count(key) || underWay_.count(key))
        return key;
    underWay_.insert(key);
    std::shared_ptr<Shared> shared = shared_;
    QObject* receiver = receiver_.get();
    pool_->start([shared, receiver, request, key, this] {
        Thumbnail made;
        // A throwing maker still hands back an empty Thumbnail; like any null picture it is kept,
        // so find returns it and the key is not requested again while it stays kept.
        try {
            made = makeThumbnail(request);
        } catch (...) {
            // A failure of one picture leaves its cell empty, nothing more.
        }
        std::lock_guard lock(shared->mutex);
        shared->done.emplace_back(key, std::move(made));
        if (!shared->takeInQueued) {
            shared->takeInQueued = true;
            QMetaObject::invokeMethod(
                receiver, [this] { takeResults(); }, Qt::QueuedConnection);
        }
    });
    return key;
}

void ThumbnailCache::takeResults() {
    std::vector<std::pair<std::string, Thumbnail>> done;
    {
        std::lock_guard lock(shared_->mutex);
        // Swapping under the lock holds it only briefly; results arriving after this queue a new
        // take-in.
        done.swap(shared_->done);
        shared_->takeInQueued = false;
    }
    std::vector<std::string> ready;
    for (auto& [key, thumbnail] : done) {
        // Work for a key forgotten meanwhile is dropped.
        if (underWay_.erase(key) == 0)
            continue;
        bytes_ += thumbnails::pictureBytes(thumbnail.picture);
        kept_.insert_or_assign(key, std::move(thumbnail));
        ready.push_back(key);
    }
    // onReady runs only after the whole batch is in, so a handler finds every key of it kept.
    if (onReady_) {
        for (const std::string& key : ready) onReady_(key);
    }
}

void ThumbnailCache::retainOnly(const std::unordered_set<std::string>& keys) {
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (keys.count(it->first)) {
            ++it;
        } else {
            bytes_ -= thumbnails::pictureBytes(it->second.picture);
            it = kept_.erase(it);
        }
    }
    for (auto it = underWay_.begin(); it != underWay_.end();) {
        // Work already running for a dropped key is not stopped; its result is discarded when it
        // arrives.
        if (keys.count(*it))
            ++it;
        else
            it = underWay_.erase(it);
    }
}

void ThumbnailCache::setOnReady(std::function<void(const std::string& key)> onReady) {
    onReady_ = std::move(onReady);
}

void ThumbnailCache::waitUntilIdle() {
    pool_->waitForDone();
    // A take-in queued earlier may still run later and then finds only results that arrived since.
    takeResults();
}

}  // namespace kadrix::clinical::thumbnails
