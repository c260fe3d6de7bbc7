#include "thumbnails/StoredEditSource.h"

#include <algorithm>
#include <array>

#include "editor/EditDrawing.h"
#include "editor/ZoomSource.h"
#include "kadrix/platform/picture_api.h"
#include "storage/ImageInfo_u.h"
#include "ui/LeadToolsQuality.h"
#include "ui/ZoomPainter.h"

namespace kadrix::clinical::thumbnails {

namespace {

// The record's amounts as the zoom window's sliders take them: within their range.
std::array<int, 4> sliders(const ProcessingRecord& r) {
    const auto slider = [](int32_t value) {
        return std::clamp<int>(value, editor::QualitySliderMin, editor::QualitySliderMax);
    };
    return {slider(r.Brightness), slider(r.Contrast), slider(r.Saturation), slider(r.Hue)};
}

class DrawnEdits : public ThumbnailEdits {
  public:
    explicit DrawnEdits(editor::StoredEdits edits)
        : edits_(std::move(edits)), key_(editor::storedEditsKey(edits_)) {}

    std::string key() const override { return key_; }

    void apply(QImage& picture) const override {
        try {
            auto bitmap = platform::Bitmap::fromImage(picture);
            if (!bitmap)
                return;
            KxBitmap drawn{std::move(bitmap).value()};
            const ProcessingRecord& r = edits_.record;
            if (r.QualityFlag == 1)
                // Without the picture library the picture goes on unadjusted.
                (void)changeBitmapQuality(drawn, drawn, editor::qualityAmounts(sliders(r)));
            paintSteps(drawn.bitmap,
                       editor::storedEditSteps(r, edits_.arrows, edits_.measures,
                                               QSize(drawn.bitmap.width(), drawn.bitmap.height())));
            picture = drawn.bitmap.toImage();
        } catch (...) {
            // The cell is drawn without its edits.
        }
    }

  private:
    const editor::StoredEdits edits_;
    const std::string key_;
};

}  // namespace

std::shared_ptr<const ThumbnailEdits> drawnEdits(editor::StoredEdits edits) {
    return std::make_shared<DrawnEdits>(std::move(edits));
}

std::shared_ptr<const ThumbnailEdits> StoredEditSource::editsFor(const TImageItemInfo& entry) {
    if (!editor::editsDrawnOn(entry.ImageID, entry.ShowFile))
        return nullptr;
    if (const auto known = read_.find(entry.ImageID); known != read_.end())
        return known->second;
    std::shared_ptr<const ThumbnailEdits> edits;
    try {
        if (const DataService* data = data_ ? data_() : nullptr)
            if (auto stored = editor::readStoredEdits(*data, entry.ImageID))
                edits = drawnEdits(std::move(*stored));
    } catch (...) {
        // A record that cannot be read draws nothing, and is not asked for again until the
        // lists reload.
    }
    read_.emplace(entry.ImageID, edits);
    return edits;
}

}  // namespace kadrix::clinical::thumbnails
