// The stored edits of an image as the thumbnail lists draw them: the processing record and the
// arrow and measurement rows it switches on, read once and compared by one key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/ClinicRecords.h"

namespace kadrix::clinical {
class DataService;
}

namespace kadrix::clinical::editor {

struct StoredEdits {
    ProcessingRecord record;
    std::vector<ArrowRecord> arrows;          // read only with LineFlag 1
    std::vector<MeasurementRecord> measures;  // read only with MeasureFlag 1
    friend bool operator==(const StoredEdits&, const StoredEdits&) = default;
};

// Edits are drawn only for an image with a database id whose drawn file is a JPEG or a bitmap
// (".jpg", ".jpeg" or ".bmp" anywhere in the lower-cased path).
bool editsDrawnOn(int32_t imageId, const std::string& showFile);

// Rows no picture can hold (a point far beyond any picture, a width no pen has, a value that is
// not a number) are left out: drawing them would overflow. The zoom window and the thumbnails
// read rows through these.
std::vector<ArrowRecord> drawableArrows(std::vector<ArrowRecord> rows);
std::vector<MeasurementRecord> drawableMeasurements(std::vector<MeasurementRecord> rows);

// The record and the rows it switches on; nothing when the image has no processing record.
// Damaged rows (a point far beyond any picture, a width no pen has, a value that is not a
// number) are left out. Failures of the queries are the caller's.
std::optional<StoredEdits> readStoredEdits(const DataService& data, int32_t imageId);

// Every stored value in one text: equal keys draw the same.
std::string storedEditsKey(const StoredEdits& edits);

}  // namespace kadrix::clinical::editor
