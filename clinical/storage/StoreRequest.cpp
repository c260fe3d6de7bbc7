/*
 * Builds the request that stores one image file. It is a zero-based variant array of
 * image_slot::Count slots, filled from the patient record, the application number, the file and
 * the options, then wrapped in a TImageInfo. Study and series keys and image identifiers share one
 * scheme: A<applyNo>, A<applyNo>S1 and A<applyNo>S1I<serial>.
 */
#include "storage/StoreRequest.h"

#include <filesystem>

#include "services/HostServices.h"
#include "storage/DateStamps.h"

namespace kadrix::clinical {

using platform::Variant;
using platform::VariantArray;

// Ages from 0 to 99 are padded to three digits, so 7 gives 007. Ages of 100 or more and negative
// ones stay as they are, so -1 gives -1Y.
std::string ageText(int32_t age, const std::string& ageUnit) {
    std::string number = std::to_string(age);
    if (age >= 0 && age < 100)
        number.insert(0, 3 - number.size(), '0');
    // The two unit texts compared here give M and D; any other unit, including an empty one, gives
    // Y.
    const char* unit = ageUnit == "月" ? "M" : ageUnit == "天" ? "D" : "Y";
    return number + unit;
}

std::string imageIdentifier(int32_t applyNo, int32_t serial) {
    return "A" + std::to_string(applyNo) + "S1I" + std::to_string(serial);
}

std::string newImageIdentifier(const DataService& data, int32_t applyNo) {
    // Takes the next ImageUID serial from the data service. With applyNo 12 and serial 3 the
    // result is A12S1I3.
    return imageIdentifier(applyNo, data.getSerialNo("ImageUID", 1));
}

TImageInfo buildStoreRequest(const PatientData& patient, int32_t applyNo, const std::string& file,
                             const std::optional<std::string>& identifier,
                             const StoreRequestOptions& options) {
    // Built slot by slot rather than from the defaults: the request leaves the server's date
    // slots empty instead of carrying the fault date.
    VariantArray request = VariantArray::oneDimension(0, image_slot::Count);
    // Only the first MinimumCount slots get empty text. A later slot that no named assignment
    // touches keeps what oneDimension put there.
    for (int slot = 0; slot < image_slot::MinimumCount; ++slot) request.at(slot) = Variant("");
    const std::string applyNoText = std::to_string(applyNo);
    // The extension loses its dot, so a.jpg gives jpg; a file without an extension gives empty
    // text.
    std::string extension = std::filesystem::path(file).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);

    request.at(image_slot::TechNo) = Variant(patient.techNo);
    request.at(image_slot::HospNo) = Variant(patient.hospNo);
    request.at(image_slot::PatName) = Variant(patient.patName);
    request.at(image_slot::Birthday) = Variant(normaliseDateText(patient.birthday));
    request.at(image_slot::Sex) = Variant(patient.sex);
    // Without withAge, or without an identifier below, the slot keeps its initial value.
    if (options.withAge)
        request.at(image_slot::Age) = Variant(ageText(patient.age, patient.ageUnit));
    request.at(image_slot::ApplyNo) = Variant(applyNoText);
    request.at(image_slot::StudyKey) = Variant("A" + applyNoText);
    request.at(image_slot::SeriesKey) = Variant("A" + applyNoText + "S1");
    request.at(image_slot::Modality) = Variant(patient.modality);
    if (identifier)
        request.at(image_slot::ImageUID) = Variant(*identifier);
    request.at(image_slot::File) = Variant(file);
    request.at(image_slot::FileType) = Variant(extension);
    // These fixed slots are written last, so they override any named slot that shares their
    // number.
    for (int slot : {14, 22, 23}) request.at(slot) = Variant(options.seriesSlots);
    for (int slot : {27, 28, 32, 33, 34, 35}) request.at(slot) = Variant(options.archiveSlots);
    return TImageInfo(Variant(std::move(request)));
}

}  // namespace kadrix::clinical
