// Saving the zoom window's edits: the processing record made from the tools' boxes, the
// statements that replace an image's records (in one transaction), the tools' boxes read back from
// a stored record, and the name of a new image cut from the picture.
#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "storage/ClinicRecords.h"

namespace kadrix::clinical::editor {

// The tool panel's boxes and values as the save reads them.
struct ToolBoxes {
    bool crop = false;
    bool keepAspect = false;
    bool newImage = false;
    bool quality = false;
    std::array<int, 4> sliders{};  // brightness, contrast, saturation, hue: -100..100
    bool arrows = false;
    bool measure = false;
    QRect cropRect;  // picture pixels
    friend bool operator==(const ToolBoxes&, const ToolBoxes&) = default;
};

// Crop values only with the crop box ticked (keep-aspect only then); the quality flag only with
// the box ticked and some slider off 0, the sliders stored only then.
ProcessingRecord recordToSave(const ToolBoxes& boxes);

// The boxes as a stored record brings them up; the new-image box always starts unticked.
ToolBoxes boxesFromRecord(const ProcessingRecord& record);

// The crop rectangle a stored record holds. Its numbers may be anything: the far edges are
// summed without overflow, and edges beyond 2^29 pixels each way, where no picture reaches, are
// held there.
QRect storedCropRect(const ProcessingRecord& record);

// The statements of a save, in order: every record of the image dropped and the processing
// record written, then the arrows when the arrow box is ticked and the measurement rows
// (standards, lines and notes alike) when measurement is; nothing for an image without id.
std::vector<std::string> saveStatements(int32_t imageId, const ProcessingRecord& record,
                                        const std::vector<ArrowRecord>& arrows,
                                        const std::vector<MeasurementRecord>& measures);

// The save button's enabling: after showing only when arrows or measurement were stored on.
bool saveEnabledAtShowing(const ProcessingRecord& record);

// The JPEG codec's default quality, for new images and video snapshots.
inline constexpr int NewImageJpegQuality = 90;

// The date part of a new image's name: the short-date text with every character a file name
// cannot hold ('/', '\\', ':', '*', '?', '"', '<', '>', '|' and control characters) made '-'.
QString fileNameSafeDate(const QString& dateText);
// `prefix` + the safe date + "_" + k + ".jpg" in `folder`, k = 0, 1, ... the first name not yet
// taken (empty when every number is).
QString numberedImagePath(const QString& folder, const QString& prefix, const QString& dateText,
                          const std::function<bool(const QString&)>& exists);
// The new image cut from the picture: "Cut_" + date + "_" + k + ".jpg".
QString newImagePath(const QString& folder, const QString& dateText,
                     const std::function<bool(const QString&)>& exists);

}  // namespace kadrix::clinical::editor
