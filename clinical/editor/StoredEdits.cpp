/*
 * Decides whether stored edits are drawn on an image, reads the processing record and the rows its
 * flags switch on, drops rows too far out to draw, and folds everything into one comparable key.
 * readStoredEdits reuses one dataset for up to three queries, each opened only after the previous
 * result has been read. drawableArrows and drawableMeasurements filter through shared damage
 * checks. storedEditsKey lets callers tell whether two reads would draw the same.
 */
#include "editor/StoredEdits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "kadrix/platform/client_dataset.h"
#include "services/HostServices.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"

namespace kadrix::clinical::editor {

bool editsDrawnOn(int32_t imageId, const std::string& showFile) {
    if (imageId <= 0)
        return false;
    std::string lower = showFile;
    // ASCII-only lowering, byte by byte: bytes of multibyte characters pass untouched.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // A match anywhere in the path counts, so "a.jpg.txt" is drawn on too.
    return lower.find(".jpg") != std::string::npos || lower.find(".jpeg") != std::string::npos ||
           lower.find(".bmp") != std::string::npos;
}

namespace {

// No picture is wider or higher than this; a row that reaches twice as far cannot be drawn.
constexpr int32_t LargestSide = 65535;

bool plausiblePoint(int32_t x, int32_t y) {
    // Widened to 64 bits before abs, so INT32_MIN does not overflow. Up to 131070 either way
    // passes.
    return std::abs(int64_t(x)) <= 2 * LargestSide && std::abs(int64_t(y)) <= 2 * LargestSide;
}

bool damaged(const ArrowRecord& a) {
    return !plausiblePoint(a.BeginPosX, a.BeginPosY) || !plausiblePoint(a.EndPosX, a.EndPosY) ||
           a.LineSize < 0 || a.LineSize > LargestSide;
}

bool damaged(const MeasurementRecord& m) {
    return !plausiblePoint(m.BeginPosX, m.BeginPosY) || !plausiblePoint(m.EndPosX, m.EndPosY) ||
           !std::isfinite(m.MeasureValue);
}

template <typename Row>
std::vector<Row> withoutDamaged(std::vector<Row> rows) {
    // erase_if keeps the remaining rows in their stored order.
    std::erase_if(rows, [](const Row& row) { return damaged(row); });
    return rows;
}

}  // namespace

std::vector<ArrowRecord> drawableArrows(std::vector<ArrowRecord> rows) {
    return withoutDamaged(std::move(rows));
}

std::vector<MeasurementRecord> drawableMeasurements(std::vector<MeasurementRecord> rows) {
    return withoutDamaged(std::move(rows));
}

std::optional<StoredEdits> readStoredEdits(const DataService& data, int32_t imageId) {
    platform::ClientDataset rows;
    data.openSql(sql::processingRecord(imageId), rows);
    // A dataset that did not open and an empty result both mean no stored edits.
    if (!rows.active() || rows.isEmpty())
        return std::nullopt;
    StoredEdits edits;
    // The record must be taken out before rows is reopened by the next query.
    edits.record = readProcessingRecord(rows);
    if (edits.record.LineFlag == 1) {
        data.openSql(sql::arrowRowsOfImage(imageId), rows);
        edits.arrows = drawableArrows(readArrows(rows));
    }
    if (edits.record.MeasureFlag == 1) {
        data.openSql(sql::measurementRowsOfImage(imageId), rows);
        edits.measures = drawableMeasurements(readMeasurements(rows));
    }
    return edits;
}

std::string storedEditsKey(const StoredEdits& e) {
    std::string key;
    const auto add = [&key](const auto&... values) {
        ((key += std::to_string(values), key += ','), ...);
    };
    const ProcessingRecord& r = e.record;
    add(r.KeepWH, r.ClipFlag, r.ClipTop, r.ClipLeft, r.ClipWidth, r.ClipHeight, r.QualityFlag,
        r.Brightness, r.Contrast, r.Saturation, r.Hue, r.LineFlag, r.MeasureFlag);
    for (const ArrowRecord& a : e.arrows) {
        key += "|a";
        add(a.BeginPosX, a.BeginPosY, a.EndPosX, a.EndPosY, a.LineSize, a.LineColor);
    }
    for (const MeasurementRecord& m : e.measures) {
        key += "|m";
        add(m.BeginPosX, m.BeginPosY, m.EndPosX, m.EndPosY, m.iType);
        // The value exactly (any stored double), and the note's length first so that no text can
        // mimic a row.
        char value[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double. 32 characters hold any double.
        const auto written = std::to_chars(value, value + sizeof value, m.MeasureValue);
        key.append(value, written.ptr);
        key += ',' + std::to_string(m.Memo.size()) + ':' + m.Memo;
    }
    return key;
}

}  // namespace kadrix::clinical::editor
