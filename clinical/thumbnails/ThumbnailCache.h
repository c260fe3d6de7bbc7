// The thumbnails of a list, kept by what they were made from (file, its time and size, the
// cell's picture size, the stored edits), so that laying out unchanged entries again decodes
// nothing. New thumbnails are made on worker threads, one per core; the results are taken in
// on the thread that owns the cache, from its event loop (or by waitUntilIdle).
#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "thumbnails/ThumbnailMaker.h"

class QObject;
class QThreadPool;

namespace kadrix::clinical::thumbnails {

class ThumbnailCache {
  public:
    // `threads` 0: one per core.
    explicit ThumbnailCache(int threads = 0);
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // The thumbnail made for `key`; null while it is being made or was never asked for.
    const Thumbnail* find(const std::string& key) const;
    // Starts making it unless it is kept or under way. Returns its key.
    std::string request(const ThumbnailRequest& request);
    // Forgets every thumbnail, made or under way, whose key is not in `keys`.
    void retainOnly(const std::unordered_set<std::string>& keys);

    // Called on the owner's thread with the key of each thumbnail taken in.
    void setOnReady(std::function<void(const std::string& key)> onReady);
    // Waits for the work under way and takes its results in now.
    void waitUntilIdle();

    int pending() const { return static_cast<int>(underWay_.size()); }
    int kept() const { return static_cast<int>(kept_.size()); }
    // Bytes of the pictures kept.
    size_t pictureBytes() const { return bytes_; }

  private:
    struct Shared;
    void takeResults();

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThreadPool> pool_;
    std::unique_ptr<QObject> receiver_;  // lives on the owner's thread
    std::unordered_map<std::string, Thumbnail> kept_;
    std::unordered_set<std::string> underWay_;
    std::function<void(const std::string&)> onReady_;
    size_t bytes_ = 0;
};

}  // namespace kadrix::clinical::thumbnails
