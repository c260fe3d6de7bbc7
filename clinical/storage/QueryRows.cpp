/*
 * Turns the datasets filled by the sql:: statements into module values and records. The marks
 * dataset holds one row per item of an image: ItemCode is the image id as text, ItemName the item,
 * ItemResult its value. The helpers look an item up by locating that code and name pair, and a
 * number that is missing or unparsable becomes -1. Single-row readers first check that the dataset
 * is open and not empty. List readers walk every row with eachRow, which leaves the cursor past
 * the last row.
 */
#include "storage/QueryRows.h"

#include "text/Texts.h"

#include "services/HostServices.h"
#include "storage/Statements.h"

namespace kadrix::clinical {

using platform::ClientDataset;
using platform::Variant;

namespace {

// A dataset has a row only when it is open and not empty, so the readers here never read fields
// from a closed dataset.
bool hasRow(const ClientDataset& rows) {
    return rows.active() && !rows.isEmpty();
}

// Runs `read` on every row from the first.
template <typename Read>
void eachRow(ClientDataset& rows, Read read) {
    if (!hasRow(rows))
        return;
    // The cursor ends past the last row. Anything that reads the current row afterwards must move
    // it back first.
    for (rows.first(); !rows.eof(); rows.next()) read();
}

// The ItemResult of the image's item, when the marks dataset has it.
std::optional<std::string> markItem(ClientDataset& marks, const std::string& imageId,
                                    const char* item) {
    // The marks statement trims and upper-cases ItemCode and ItemName, so callers pass upper-case
    // names such as POSX or CAPTION.
    if (!marks.locate({{"ItemCode", Variant(imageId)}, {"ItemName", Variant(item)}}))
        return std::nullopt;
    return marks.field("ItemResult").asString();
}

int32_t markNumber(ClientDataset& marks, const std::string& imageId, const char* item) {
    const auto text = markItem(marks, imageId, item);
    // An ItemResult of "12" gives 12. A missing item or text that integerIn rejects gives -1,
    // which cannot be told apart from a stored -1.
    return text ? integerIn(*text).value_or(-1) : -1;
}

bool markFlag(ClientDataset& marks, const std::string& imageId, const char* item) {
    const auto text = markItem(marks, imageId, item);
    if (!text)
        return true;
    // Numbers decide by being non-zero: "0" reads false and "2" reads true.
    if (const auto number = integerIn(*text))
        return *number != 0;
    // Other text reads false only when it is FALSE in any case, with blanks allowed around it, so
    // "no" reads true.
    return upperCased(trimmed(*text)) != "FALSE";
}

int32_t integerField(const ClientDataset& rows, std::string_view column) {
    return rows.field(column).asInteger();
}

}  // namespace

std::string readInstrumentCode(const ClientDataset& rows) {
    return hasRow(rows) ? trimmed(rows.field("InstCode").asString()) : std::string();
}

// Reads ReportID from the current row; nothing when the dataset is closed or empty.
std::optional<int32_t> readReportId(const ClientDataset& rows) {
    if (!hasRow(rows))
        return std::nullopt;
    return integerField(rows, "ReportID");
}

std::vector<std::string> readCaptionChoices(ClientDataset& rows) {
    std::vector<std::string> captions;
    eachRow(rows, [&] { captions.push_back(rows.field("ItemName").asString()); });
    return captions;
}

// Finds the row that removePrintRegistration deletes: ItemCode IMAGE and ItemResult equal to the
// image id as decimal text. A closed dataset counts as no registration.
std::optional<int32_t> printRegistration(ClientDataset& marks, int32_t imageId) {
    if (!marks.active() || !marks.locate({{"ItemCode", Variant("IMAGE")},
                                          {"ItemResult", Variant(std::to_string(imageId))}}))
        return std::nullopt;
    // "PRINTNO: 0005": the number starts at the 10th character.
    const std::string name = marks.field("ItemName").asString();
    // A name of nine characters or fewer, or one with no number after the ninth character, gives
    // -1 rather than nothing, so the caller still learns that a registration exists.
    return name.size() > 9 ? integerIn(std::string_view(name).substr(9)).value_or(-1) : -1;
}

void readSketchMark(ClientDataset& marks, int32_t imageId, SketchMark& mark) {
    if (!marks.active()) {
        mark.PosX = mark.PosY = mark.PosXE = mark.PosYE = -1;
        mark.IsShape = false;
        return;
    }
    // The id is converted to text once because ItemCode stores it that way for each item.
    const std::string id = std::to_string(imageId);
    mark.Caption = markItem(marks, id, "CAPTION").value_or("");
    mark.PosX = markNumber(marks, id, "POSX");
    mark.PosY = markNumber(marks, id, "POSY");
    mark.PosYE = markNumber(marks, id, "POSYE");
    mark.PosXE = markNumber(marks, id, "POSXE");
    mark.PosColor = markNumber(marks, id, "POSCOLOR");
    mark.IsShape = markFlag(marks, id, "ISSHAPE");
}

// Two lookups. First comes the SketchID item already stored for this image. If that is absent or
// unparsable, the next id is the count of IsShape rows plus one, so an examination with three
// stored marks gives 4.
int32_t sketchIdFor(const DataService& data, int32_t applyNo, int32_t imageId) {
    ClientDataset rows;
    data.openSql(sql::sketchIdOfImage(applyNo, imageId), rows);
    if (hasRow(rows))
        if (const auto id = integerIn(rows.field("ItemResult").asString()))
            return *id;
    data.openSql(sql::nextSketchId(applyNo), rows);
    // A closed or empty count result falls back to 1.
    return hasRow(rows) ? integerField(rows, "nCount") : 1;
}

ProcessingRecord readProcessingRecord(const ClientDataset& rows) {
    ProcessingRecord r;
    if (!hasRow(rows))
        return r;
    r.KeepWH = integerField(rows, "KeepWH");
    r.ClipFlag = integerField(rows, "clipFlag");
    r.ClipTop = integerField(rows, "clipTop");
    r.ClipLeft = integerField(rows, "clipLeft");
    r.ClipWidth = integerField(rows, "clipWidth");
    r.ClipHeight = integerField(rows, "clipHeight");
    r.QualityFlag = integerField(rows, "QualityFlag");
    r.Brightness = integerField(rows, "Brightness");
    r.Contrast = integerField(rows, "Contrast");
    r.Saturation = integerField(rows, "Saturation");
    r.Hue = integerField(rows, "Hue");
    r.LineFlag = integerField(rows, "LineFlag");
    r.MeasureFlag = integerField(rows, "MeasureFlag");
    return r;
}

std::vector<ArrowRecord> readArrows(ClientDataset& rows) {
    std::vector<ArrowRecord> arrows;
    eachRow(rows, [&] {
        // The braces must follow ArrowRecord's member order: begin x, begin y, end x, end y, line
        // size, line colour.
        arrows.push_back({integerField(rows, "BeginPosX"), integerField(rows, "BeginPosY"),
                          integerField(rows, "EndPosX"), integerField(rows, "EndPosY"),
                          integerField(rows, "LineSize"), integerField(rows, "LineColor")});
    });
    return arrows;
}

std::vector<MeasurementRecord> readMeasurements(ClientDataset& rows) {
    std::vector<MeasurementRecord> measurements;
    eachRow(rows, [&] {
        MeasurementRecord m;
        m.SerialNo = integerField(rows, "SERIALNO");
        m.BeginPosX = integerField(rows, "BeginPosX");
        m.BeginPosY = integerField(rows, "BeginPosY");
        m.EndPosX = integerField(rows, "EndPosX");
        m.EndPosY = integerField(rows, "EndPosY");
        // MeasureValue is the only column read as floating point. Memo is kept untrimmed, unlike
        // the patient texts.
        m.MeasureValue = rows.field("MeasureValue").asFloat();
        m.iType = integerField(rows, "iType");
        m.Memo = rows.field("Memo").asString();
        measurements.push_back(std::move(m));
    });
    return measurements;
}

// The caller must have an open dataset on a row, since this reader does not check for one. Columns
// are read from the current row only.
PatientListRow readPatientListRow(const ClientDataset& rows) {
    PatientListRow row;
    row.PatName = rows.field("姓名").asString();
    row.ApplyNo = integerField(rows, "ApplyNo");
    row.PatNameSpell = rows.field("PatNameSpell").asString();
    row.TechNo = rows.field("TechNo").asString();
    row.HospNo = rows.field("HospNo").asString();
    return row;
}

}  // namespace kadrix::clinical
