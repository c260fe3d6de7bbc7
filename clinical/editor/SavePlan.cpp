/*
 * Turns the tool panel's boxes into a processing record and back, lists the SQL statements a save
 * runs, and names new image files. recordToSave and boxesFromRecord mirror each other, except for
 * the new-image box and sliders that are dropped when unused. saveStatements then uses that
 * record's flags to choose which arrow and measurement rows follow the record's replacement.
 * numberedImagePath probes names through the caller's exists check until one is free.
 */
#include "editor/SavePlan.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "storage/Statements.h"

namespace kadrix::clinical::editor {

ProcessingRecord recordToSave(const ToolBoxes& b) {
    ProcessingRecord r;
    // Without the crop box, the clip fields stay as a default-constructed record holds them.
    if (b.crop) {
        r.ClipFlag = 1;
        r.KeepWH = b.keepAspect ? 1 : 0;
        r.ClipTop = b.cropRect.top();
        r.ClipLeft = b.cropRect.left();
        r.ClipWidth = b.cropRect.width();
        r.ClipHeight = b.cropRect.height();
    }
    const bool anySlider =
        std::any_of(b.sliders.begin(), b.sliders.end(), [](int v) { return v != 0; });
    // Quality ticked with every slider at 0 stores no quality flag and no slider values.
    if (b.quality && anySlider) {
        r.QualityFlag = 1;
        r.Brightness = b.sliders[0];
        r.Contrast = b.sliders[1];
        r.Saturation = b.sliders[2];
        r.Hue = b.sliders[3];
    }
    r.LineFlag = b.arrows ? 1 : 0;
    r.MeasureFlag = b.measure ? 1 : 0;
    return r;
}

ToolBoxes boxesFromRecord(const ProcessingRecord& r) {
    ToolBoxes b;
    b.crop = r.ClipFlag == 1;
    b.keepAspect = r.KeepWH == 1;
    b.quality = r.QualityFlag == 1;
    // Sliders are read back whatever the quality flag says.
    b.sliders = {r.Brightness, r.Contrast, r.Saturation, r.Hue};
    b.arrows = r.LineFlag == 1;
    b.measure = r.MeasureFlag == 1;
    b.cropRect = storedCropRect(r);
    return b;
}

QRect storedCropRect(const ProcessingRecord& r) {
    const auto edge = [](int64_t at) {
        // Clamping each edge to ±2^29 keeps QRect's width and height, computed from the two
        // corners, inside int.
        constexpr int64_t Reach = int64_t{1} << 29;
        return static_cast<int>(std::clamp<int64_t>(at, -Reach, Reach));
    };
    return QRect(QPoint(edge(r.ClipLeft), edge(r.ClipTop)),
                 QPoint(edge(int64_t{r.ClipLeft} + r.ClipWidth - 1),
                        edge(int64_t{r.ClipTop} + r.ClipHeight - 1)));
}

std::vector<std::string> saveStatements(int32_t imageId, const ProcessingRecord& record,
                                        const std::vector<ArrowRecord>& arrows,
                                        const std::vector<MeasurementRecord>& measures) {
    std::vector<std::string> statements;
    // A zero or negative id yields no statements, not even the processing record.
    if (imageId <= 0)
        return statements;
    // The replacement comes first, so the inserted rows follow the drop of the old ones.
    statements.push_back(sql::replaceEdits(imageId, record));
    if (record.LineFlag == 1) {
        for (const ArrowRecord& arrow : arrows)
            statements.push_back(sql::insertArrow(imageId, arrow));
    }
    if (record.MeasureFlag == 1) {
        for (const MeasurementRecord& row : measures)
            statements.push_back(sql::insertMeasurement(imageId, row));
    }
    return statements;
}

bool saveEnabledAtShowing(const ProcessingRecord& record) {
    return record.LineFlag != 0 || record.MeasureFlag != 0;
}

QString fileNameSafeDate(const QString& dateText) {
    QString safe = dateText;
    for (QChar& c : safe) {
        // Each control character and each reserved character becomes '-': "a/b:c" gives "a-b-c".
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = '-';
    }
    return safe;
}

QString newImagePath(const QString& folder, const QString& dateText,
                     const std::function<bool(const QString&)>& exists) {
    return numberedImagePath(folder, "Cut_", dateText, exists);
}

QString numberedImagePath(const QString& folder, const QString& prefix, const QString& dateText,
                          const std::function<bool(const QString&)>& exists) {
    const QString stem = folder + "/" + prefix + fileNameSafeDate(dateText) + "_";
    // The loop stops short of INT_MAX, so k never overflows. Each candidate costs one exists call.
    for (int k = 0; k < std::numeric_limits<int>::max(); ++k) {
        const QString path = stem + QString::number(k) + ".jpg";
        if (!exists(path))
            return path;
    }
    return {};
}

}  // namespace kadrix::clinical::editor
