// DICOM fixtures through DCMTK's own writer and its JPEG and RLE encoders.
#include "dicom_fixtures.h"

#include <mutex>

#include "dcmtk/config/osconfig.h"  // first, as DCMTK requires
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcrledrg.h"
#include "dcmtk/dcmdata/dcrleerg.h"
#include "dcmtk/dcmdata/dcrlerp.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmimage/diregist.h"
#include "dcmtk/dcmimgle/dcmimage.h"
#include "dcmtk/dcmjpeg/djdecode.h"
#include "dcmtk/dcmjpeg/djencode.h"
#include "dcmtk/dcmjpeg/djrplol.h"
#include "dcmtk/dcmjpeg/djrploss.h"

namespace kadrix::bmptodcm::test {

namespace {

// Registers DCMTK's JPEG and RLE encoders once per process; chooseRepresentation in writeDicom can
// only produce a compressed representation once they are registered, and std::call_once keeps
// repeated or concurrent calls from registering them again.
void registerEncoders() {
    static std::once_flag once;
    std::call_once(once, [] {
        DJEncoderRegistration::registerCodecs();
        DcmRLEEncoderRegistration::registerCodecs();
    });
}

// Builds a Secondary Capture dataset from the picture. Each insert runs only while c is still
// good, so the first failure skips every later step and is returned. The samples per pixel come
// from a prefix test on the photometric: "MONOCHROME1" and "MONOCHROME2" give 1, anything else,
// such as "RGB", gives 3.
OFCondition fill(DcmDataset& d, const DicomPicture& p) {
    char uid[100];
    const int samplesPerPixel = p.photometric.rfind("MONOCHROME", 0) == 0 ? 1 : 3;
    OFCondition c = d.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    if (c.good())
        c = d.putAndInsertString(DCM_SOPInstanceUID,
                                 dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    if (c.good())
        c = d.putAndInsertString(DCM_PatientName, "Test^Fixture");
    if (c.good())
        c = d.putAndInsertString(DCM_PhotometricInterpretation, p.photometric.c_str());
    if (c.good())
        c = d.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(samplesPerPixel));
    // Planar configuration is written only for colour pictures; a one-sample picture carries none.
    if (c.good() && samplesPerPixel == 3)
        c = d.putAndInsertUint16(DCM_PlanarConfiguration, static_cast<Uint16>(p.planar));
    if (c.good())
        c = d.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(p.height));
    if (c.good())
        c = d.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(p.width));
    if (c.good())
        c = d.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(p.bitsAllocated));
    if (c.good())
        c = d.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(p.bitsStored));
    // The high bit is always one below the bits stored: 12 bits stored give high bit 11, so
    // samples sit in bits 0 to 11 of each 16-bit word.
    if (c.good())
        c = d.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(p.bitsStored - 1));
    if (c.good())
        c = d.putAndInsertUint16(DCM_PixelRepresentation, p.isSigned ? 1 : 0);
    // Number of frames is an integer string, so it is formatted with std::to_string; a one-frame
    // picture omits it.
    if (c.good() && p.frames > 1)
        c = d.putAndInsertString(DCM_NumberOfFrames, std::to_string(p.frames).c_str());
    // Both targets start at the dataset itself, which is where classic files keep window and
    // rescale; the functional-group branch below moves them into items of the first frame's group.
    DcmItem* windowItem = &d;
    DcmItem* rescaleItem = &d;
    if (c.good() && p.groups != DicomPicture::Groups::None) {
        // The first frame's groups: the per-frame sequence holds one item per frame.
        const DcmTagKey groups = p.groups == DicomPicture::Groups::Shared
                                     ? DCM_SharedFunctionalGroupsSequence
                                     : DCM_PerFrameFunctionalGroupsSequence;
        // Shared groups get one item; per-frame groups get one item per frame, created by index,
        // though only item 0 receives the window and rescale sub-items.
        for (int f = 0; c.good() && f < (p.groups == DicomPicture::Groups::Shared ? 1 : p.frames);
             ++f) {
            DcmItem* group = nullptr;
            c = d.findOrCreateSequenceItem(groups, group, f);
            // Only frame 0 gets the VOI LUT and pixel value transformation sub-items, and
            // windowItem and rescaleItem are redirected to them.
            if (c.good() && f == 0)
                c = group->findOrCreateSequenceItem(DCM_FrameVOILUTSequence, windowItem, 0);
            if (c.good() && f == 0)
                c = group->findOrCreateSequenceItem(DCM_PixelValueTransformationSequence,
                                                    rescaleItem, 0);
        }
    }
    // Centre and width become decimal strings, e.g. a centre of 100 is written as "100.000000".
    if (c.good() && p.window) {
        c = windowItem->putAndInsertString(DCM_WindowCenter,
                                           std::to_string(p.window->first).c_str());
        if (c.good())
            c = windowItem->putAndInsertString(DCM_WindowWidth,
                                               std::to_string(p.window->second).c_str());
    }
    if (c.good() && p.rescale) {
        c = rescaleItem->putAndInsertString(DCM_RescaleSlope,
                                            std::to_string(p.rescale->first).c_str());
        if (c.good())
            c = rescaleItem->putAndInsertString(DCM_RescaleIntercept,
                                                std::to_string(p.rescale->second).c_str());
    }
    // The VOI LUT always goes at the top level, whatever the groups setting; index -2 makes DCMTK
    // append a new item to the sequence.
    if (c.good() && p.voiLut) {
        DcmItem* item = nullptr;
        c = d.findOrCreateSequenceItem(DCM_VOILUTSequence, item, -2);
        // Each descriptor value is narrowed to 16 bits, e.g. {4096, 0, 8} for a 12-bit LUT
        // starting at 0 with 8-bit entries.
        const Uint16 descriptor[3] = {static_cast<Uint16>(p.voiLut->entries),
                                      static_cast<Uint16>(p.voiLut->first),
                                      static_cast<Uint16>(p.voiLut->bits)};
        if (c.good())
            c = item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
        if (c.good())
            c = item->putAndInsertUint16Array(DCM_LUTData, p.voiLut->data.data(),
                                              static_cast<unsigned long>(p.voiLut->data.size()));
    }
    // Pixel data is added only after every attribute above succeeded.
    if (c.bad())
        return c;
    // 8-bit samples are narrowed to single bytes and written in file order as one array.
    if (p.bitsAllocated == 8) {
        std::vector<Uint8> bytes(p.samples.begin(), p.samples.end());
        return d.putAndInsertUint8Array(DCM_PixelData, bytes.data(),
                                        static_cast<unsigned long>(bytes.size()));
    }
    // Wider samples become 16-bit words, e.g. -100 is stored as 0xFF9C.
    std::vector<Uint16> words;
    for (int32_t s : p.samples)
        words.push_back(static_cast<Uint16>(s));  // two's complement when signed
    return d.putAndInsertUint16Array(DCM_PixelData, words.data(),
                                     static_cast<unsigned long>(words.size()));
}

}  // namespace

// Fills the dataset, converts its pixel data to the requested encoding, optionally relabels the
// photometric, and saves with the transfer syntax that matches the encoding.
bool writeDicom(const std::filesystem::path& file, const DicomPicture& picture, Encoding encoding,
                std::string* error) {
    registerEncoders();
    DcmFileFormat format;
    DcmDataset* dataset = format.getDataset();
    OFCondition c = fill(*dataset, picture);
    // Uncompressed keeps this default and leaves the pixel representation untouched.
    E_TransferSyntax xfer = EXS_LittleEndianExplicit;
    if (c.good()) {
        // The lossy parameter with quality 95 is shared by baseline and extended JPEG; each
        // parameter is passed by address to chooseRepresentation.
        const DJ_RPLossless lossless;
        const DJ_RPLossy lossy(95);
        const DcmRLERepresentationParameter rle;
        switch (encoding) {
            case Encoding::Uncompressed:
                break;
            case Encoding::JpegLossless:
                xfer = EXS_JPEGProcess14SV1;
                c = dataset->chooseRepresentation(xfer, &lossless);
                break;
            case Encoding::JpegBaseline:
                xfer = EXS_JPEGProcess1;
                c = dataset->chooseRepresentation(xfer, &lossy);
                break;
            case Encoding::JpegExtended:
                xfer = EXS_JPEGProcess2_4;
                c = dataset->chooseRepresentation(xfer, &lossy);
                break;
            case Encoding::Rle:
                xfer = EXS_RLELossless;
                c = dataset->chooseRepresentation(xfer, &rle);
                break;
        }
        // A representation that was not produced for the target syntax is reported as a change of
        // representation the dataset could not make, so saving is never attempted.
        if (c.good() && !dataset->canWriteXfer(xfer))
            c = EC_CannotChangeRepresentation;
    }
    // The label is overwritten after compression, so the encoder worked from the true photometric
    // while the file carries the other one; an empty string keeps the true one.
    if (c.good() && !picture.storedPhotometric.empty())
        c = dataset->putAndInsertString(DCM_PhotometricInterpretation,
                                        picture.storedPhotometric.c_str());
    if (c.good())
        c = format.saveFile(file.c_str(), xfer);
    // The DCMTK message is copied only when the caller passed somewhere to put it.
    if (c.bad() && error)
        *error = c.text();
    return c.good();
}

// Loads the file and returns item 1 of the encapsulated pixel sequence, since item 0 is the offset
// table. Any failure gives an empty vector, including when no encapsulated representation is
// found.
std::vector<uint8_t> firstFragment(const std::filesystem::path& file) {
    DcmFileFormat format;
    DcmElement* element = nullptr;
    if (format.loadFile(file.c_str()).bad() ||
        format.getDataset()->findAndGetElement(DCM_PixelData, element).bad()) {
        return {};
    }
    auto* pixelData = static_cast<DcmPixelData*>(element);
    E_TransferSyntax xfer = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    // Uses the transfer syntax and parameters of the representation as loaded, so the lookup below
    // asks for the file's own encoding.
    pixelData->getOriginalRepresentationKey(xfer, parameter);
    DcmPixelSequence* sequence = nullptr;
    DcmPixelItem* item = nullptr;
    Uint8* data = nullptr;
    if (pixelData->getEncapsulatedRepresentation(xfer, parameter, sequence).bad() || !sequence ||
        sequence->getItem(item, 1).bad() || item->getUint8Array(data).bad() || !data) {
        return {};
    }
    // Copies the item's bytes; getLength gives the fragment's length.
    return {data, data + item->getLength()};
}

// Registers the decoders once (a separate flag from the encoders), loads the file and renders only
// frame 0, with partial access to the pixel data. It returns true only when DCMTK produced 8-bit
// output.
bool renderWithDcmtk(const std::filesystem::path& file) {
    static std::once_flag once;
    std::call_once(once, [] {
        DJDecoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
    });
    DcmFileFormat format;
    if (format.loadFile(file.c_str()).bad())
        return false;
    DicomImage image(&format, format.getDataset()->getOriginalXfer(),
                     CIF_UsePartialAccessToPixelData, 0, 1);
    if (image.getStatus() != EIS_Normal)
        return false;
    // Monochrome pictures are windowed from their own minimum and maximum, with 0 meaning no
    // extreme values are left out.
    if (image.isMonochrome())
        image.setMinMaxWindow(0);
    // Requests 8 bits per sample for frame 0; null means rendering failed.
    return image.getOutputData(8, 0, 0) != nullptr;
}

// The result of inserting the name is not checked; only the save result is returned.
bool writeDicomWithoutPicture(const std::filesystem::path& file) {
    DcmFileFormat format;
    format.getDataset()->putAndInsertString(DCM_PatientName, "No^Picture");
    return format.saveFile(file.c_str(), EXS_LittleEndianExplicit).good();
}

}  // namespace kadrix::bmptodcm::test
