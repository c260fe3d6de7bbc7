// Pictures whose BMP must not change: each checksum is that of the file the converter wrote
// when every frame was still decoded by DCMTK's own codecs. A different decoder must give the
// same pixels, bit for bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <QTemporaryDir>

#include "bmptodcm/dcm_to_bmp.h"
#include "dicom_fixtures.h"

namespace kadrix::bmptodcm {
namespace {

using test::DicomPicture;
using test::Encoding;
namespace fs = std::filesystem;

// Textured so that a lossy codec's transforms, subsampling and colour conversion all show.
DicomPicture textured(const std::string& photometric, int bits, bool isSigned = false,
                      int frames = 1) {
    // 37 x 21 is no multiple of 8, so JPEG blocks at the right and bottom edges are partial.
    DicomPicture p;
    p.photometric = photometric;
    p.width = 37;
    p.height = 21;
    // Any depth above 8 bits is stored in 16-bit words.
    p.bitsAllocated = bits > 8 ? 16 : 8;
    p.bitsStored = bits;
    p.isSigned = isSigned;
    p.frames = frames;
    const int channels = photometric.rfind("MONOCHROME", 0) == 0 ? 1 : 3;
    // Signed samples are shifted down by half the range, so 12-bit signed samples span -2048 to
    // 2047.
    const int range = 1 << bits;
    const int base = isSigned ? -range / 2 : 0;
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    // The pattern is scaled by range/256 so it spans every depth: x = 1 gives 7 at
                    // 8 bits and 112 at 12 bits, and the modulo wraps larger values. Each frame
                    // and channel is offset, so planes and frames differ.
                    const int64_t wave = (x * 7 + y * 13 + (x * y) % 11 * 5 + c * 40 + f * 50) *
                                         static_cast<int64_t>(range) / 256;
                    p.samples.push_back(static_cast<int32_t>(base + wave % range));
                }
            }
        }
    }
    return p;
}

// Takes a copy, applies the change and returns it, so cases can be built inline in the table.
DicomPicture with(DicomPicture p, auto&& change) {
    change(p);
    return p;
}

// 64-bit FNV-1a with its standard offset basis and prime; the cast to uint8_t keeps signed chars
// from sign-extending before the XOR.
uint64_t fnv1a(const std::vector<char>& bytes) {
    uint64_t hash = 1469598103934665603ULL;
    for (char c : bytes) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    }
    return hash;
}

TEST(DcmToBmpGolden, IntactFilesKeepTheirPicture) {
    struct Case {
        const char* what;
        DicomPicture picture;
        Encoding encoding;
        uint64_t checksum;
    };
    // Returns a change for with() that sets the given window.
    const auto window = [](double centre, double width) {
        return [=](DicomPicture& p) { p.window = {centre, width}; };
    };
    const Case cases[] = {
        {"grey 8, JPEG baseline", textured("MONOCHROME2", 8), Encoding::JpegBaseline,
         0x62b205581783ffcdULL},
        {"grey 8, JPEG baseline, window", with(textured("MONOCHROME2", 8), window(100, 120)),
         Encoding::JpegBaseline, 0xa184150f21ac8cf4ULL},
        {"grey 8, JPEG baseline, two frames", textured("MONOCHROME2", 8, false, 2),
         Encoding::JpegBaseline, 0x62b205581783ffcdULL},
        {"RGB, JPEG baseline 4:2:2", textured("RGB", 8), Encoding::JpegBaseline,
         0x9ad392e222e87dd4ULL},
        {"grey 12, JPEG extended, window", with(textured("MONOCHROME2", 12), window(2000, 1500)),
         Encoding::JpegExtended, 0xa09a4a958ddc3e00ULL},
        {"grey 12 MONOCHROME1, JPEG extended", textured("MONOCHROME1", 12), Encoding::JpegExtended,
         0x3122e1cae181e14aULL},
        {"grey 8, JPEG lossless", textured("MONOCHROME2", 8), Encoding::JpegLossless,
         0xdad436839d75de15ULL},
        {"grey 16 signed, JPEG lossless, rescale",
         with(textured("MONOCHROME2", 16, true),
              [](DicomPicture& p) {
                  p.rescale = {2, -100};
              }),
         Encoding::JpegLossless, 0xdad436839d75de15ULL},
        {"RGB, JPEG lossless", textured("RGB", 8), Encoding::JpegLossless, 0xd357f8199a6dab7dULL},
        {"grey 8, RLE, two frames", textured("MONOCHROME2", 8, false, 2), Encoding::Rle,
         0xdad436839d75de15ULL},
        {"grey 16 signed, RLE, window", with(textured("MONOCHROME2", 16, true), window(0, 9000)),
         Encoding::Rle, 0x5fae0172396c3906ULL},
        {"RGB, RLE", textured("RGB", 8), Encoding::Rle, 0xd357f8199a6dab7dULL},
        {"RGB by plane, RLE",
         with(textured("RGB", 8),
              [](DicomPicture& p) {
                  // The same samples, one plane per colour.
                  std::vector<int32_t> planes;
                  // Stepping by 3 from channel c collects that channel, so R0 G0 B0 R1 G1 B1
                  // becomes R0 R1 G0 G1 B0 B1. The expected checksum equals the interleaved RLE
                  // case's.
                  for (int c = 0; c < 3; ++c)
                      for (size_t i = c; i < p.samples.size(); i += 3)
                          planes.push_back(p.samples[i]);
                  p.samples = planes;
                  p.planar = 1;
              }),
         Encoding::Rle, 0xd357f8199a6dab7dULL},
        {"grey 12, VOI LUT",
         with(textured("MONOCHROME2", 12),
              [](DicomPicture& p) {
                  // 4096 entries starting at 0 cover every 12-bit value; the data is a sawtooth
                  // repeating every 256 entries.
                  p.voiLut = DicomPicture::Lut{4096, 0, 8, {}};
                  for (int i = 0; i < 4096; ++i)
                      p.voiLut->data.push_back(static_cast<uint16_t>(i % 256));
              }),
         Encoding::Uncompressed, 0xbb6101bf322bf33fULL},
    };
    // The temporary folder is removed when the test ends; every case overwrites the same two
    // files.
    QTemporaryDir dir;
    const fs::path dicom = fs::path(dir.path().toStdString()) / "golden.dcm";
    const fs::path bmp = fs::path(dir.path().toStdString()) / "golden.bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ASSERT_TRUE(test::writeDicom(dicom, c.picture, c.encoding, &error)) << error;
        // DcmToBmp reports success as 1.
        ASSERT_EQ(DcmToBmp(dicom.c_str(), bmp.c_str()), 1);
        std::ifstream in(bmp, std::ios::binary);
        const uint64_t got =
            fnv1a({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        char hex[32];
        // The checksum is printed in literal form so a changed value can be copied from the
        // failure message.
        std::snprintf(hex, sizeof hex, "0x%016llxULL", static_cast<unsigned long long>(got));
        EXPECT_EQ(got, c.checksum) << hex;
    }
}

}  // namespace
}  // namespace kadrix::bmptodcm
