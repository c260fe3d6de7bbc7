/*
 * Keeps, for each slot of the strip, the cache key of the picture it shows and the draw serial it
 * was looked up at, so only cells drawn since the last sync ask the cache again. Keys stay with
 * slots rather than indexes, so inserting or removing entries does not re-request the others.
 */
#include "thumbnails/StripPictures.h"

#include <sys/stat.h>

#include <unordered_set>

namespace kadrix::clinical::thumbnails {

namespace {

bool exists(const std::string& file) {
    struct stat info {};
    return !file.empty() && ::stat(file.c_str(), &info) == 0;
}

ThumbnailRequest requestFor(const std::string& showFile, QSize box) {
    ThumbnailRequest request;
    request.file = showFile;
    request.box = box;
    struct stat info {};
    // The time is in nanoseconds; a missing or non-regular file leaves modified at -1, which sync
    // takes as no picture.
    if (!showFile.empty() && ::stat(showFile.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        request.modified =
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        request.bytes = static_cast<int64_t>(info.st_size);
    }
    return request;
}

// An empty string that outlives every call, so keyOf can return a reference for an index out of
// range.
const std::string NoKey;

}  // namespace

void StripPictures::sync(const ThumbnailStrip& strip) {
    std::unordered_set<std::string> used;
    used.reserve(static_cast<size_t>(strip.Count()) * 2);
    const QSize box = thumbnailRect(strip.cellSize()).size();
    for (int i = 0; i < strip.Count(); ++i) {
        SlotPicture& slot = slots_[strip.slotOf(i)];
        const CellState& cell = strip.cell(i);
        if (slot.drawSerial != cell.drawSerial) {
            slot.drawSerial = cell.drawSerial;
            slot.key.clear();
            const TImageItemInfo& entry = strip.entry(i);
            // The entry's FileName has to exist, though the picture is made from its ShowFile.
            if (exists(entry.FileName) && box.width() > 0 && box.height() > 0) {
                ThumbnailRequest request = requestFor(entry.ShowFile, box);
                if (request.modified >= 0) {
                    if (editSource_)
                        request.edits = editSource_->editsFor(entry);
                    slot.key = cache_.request(request);
                }
            }
        }
        if (!slot.key.empty())
            used.insert(slot.key);
    }
    // Keys of removed entries are never visited in the loop, so this is where their thumbnails are
    // released.
    cache_.retainOnly(used);
}

const std::string& StripPictures::keyOf(const ThumbnailStrip& strip, int index) const {
    if (index < 0 || index >= strip.Count())
        return NoKey;
    return slots_[strip.slotOf(index)].key;
}

const Thumbnail* StripPictures::thumbnail(const ThumbnailStrip& strip, int index) const {
    const std::string& key = keyOf(strip, index);
    return key.empty() ? nullptr : cache_.find(key);
}

}  // namespace kadrix::clinical::thumbnails
