// The pictures of a strip's cells. When a cell has been drawn, its picture is looked up again
// from the entry's file (only when that file exists), its time and size, the cell's picture
// size and the image's stored edits; a thumbnail already made for the same is reused, any
// other is made in the background. Cells keep only thumbnails, never a full-size picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "thumbnails/ThumbnailCache.h"
#include "thumbnails/ThumbnailStrip.h"

namespace kadrix::clinical::thumbnails {

class StripPictures {
  public:
    explicit StripPictures(int threads = 0) : cache_(threads) {}

    void setEditSource(ThumbnailEditSource* source) { editSource_ = source; }
    // Called with the key of each thumbnail that arrives.
    void setOnReady(std::function<void(const std::string& key)> onReady) {
        cache_.setOnReady(std::move(onReady));
    }

    // Follows the strip after it changed: pictures of redrawn cells are looked up (and made
    // when missing), pictures no entry uses any more are released.
    void sync(const ThumbnailStrip& strip);

    // The thumbnail of entry `index`: null while none is made or when it has no picture file.
    const Thumbnail* thumbnail(const ThumbnailStrip& strip, int index) const;
    // The key the cell of entry `index` shows; empty when it shows no picture.
    const std::string& keyOf(const ThumbnailStrip& strip, int index) const;

    ThumbnailCache& cache() { return cache_; }
    const ThumbnailCache& cache() const { return cache_; }

  private:
    struct SlotPicture {
        uint64_t drawSerial = 0;
        std::string key;
    };
    ThumbnailCache cache_;
    ThumbnailEditSource* editSource_ = nullptr;
    std::array<SlotPicture, MaxEntries> slots_;
};

}  // namespace kadrix::clinical::thumbnails
