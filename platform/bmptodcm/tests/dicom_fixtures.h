// Small DICOM files the conversion tests write with DCMTK.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kadrix::bmptodcm::test {

enum class Encoding { Uncompressed, JpegLossless, JpegBaseline, JpegExtended, Rle };

struct DicomPicture {
    std::string photometric = "MONOCHROME2";
    int width = 0;
    int height = 0;
    int bitsAllocated = 8;
    int bitsStored = 8;
    bool isSigned = false;
    int planar = 0;  // colour: 0 interleaved, 1 one plane per colour
    int frames = 1;
    // Samples in file order: frames × rows × columns × samples per pixel (planes when planar).
    std::vector<int32_t> samples;
    std::optional<std::pair<double, double>> window;   // centre, width
    std::optional<std::pair<double, double>> rescale;  // slope, intercept
    // Where the window and the rescale are written: at the top, as classic files keep them, or
    // in the functional groups of an enhanced multi-frame file.
    enum class Groups { None, Shared, PerFrame };
    Groups groups = Groups::None;
    // A VOI LUT: its descriptor (entries, first mapped value, bits per entry) and its data.
    struct Lut {
        int entries = 0;
        int first = 0;
        int bits = 8;
        std::vector<uint16_t> data;
    };
    std::optional<Lut> voiLut;
    // Written over the photometric interpretation after compression, as a station that labels
    // its frames wrongly does.
    std::string storedPhotometric;
};

// Writes the picture; false when DCMTK refuses (the message then goes to `error`).
bool writeDicom(const std::filesystem::path& file, const DicomPicture& picture, Encoding encoding,
                std::string* error = nullptr);

// The first pixel data fragment of a compressed DICOM file (its first frame's stream when the
// frame is one fragment); empty when there is none.
std::vector<uint8_t> firstFragment(const std::filesystem::path& file);

// Renders the first frame to 8-bit display values the way DCMTK's own tools do, its JPEG and
// RLE decoders included: the reference the benchmark compares with.
bool renderWithDcmtk(const std::filesystem::path& file);

// A DICOM file holding a patient's name and no picture.
bool writeDicomWithoutPicture(const std::filesystem::path& file);

}  // namespace kadrix::bmptodcm::test
