// DcmToBmp of a 1920 x 1080 JPEG-baseline DICOM file against libjpeg-turbo decoding the same
// frame into a new buffer, in the same run: what reading the file and writing the BMP add to the
// decode itself. DCMTK rendering the file with its own decoders is measured for reference.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <QTemporaryDir>

#include "bmptodcm/dcm_to_bmp.h"
#include "dicom_fixtures.h"

namespace {

using kadrix::bmptodcm::test::DicomPicture;
using kadrix::bmptodcm::test::Encoding;

constexpr int Width = 1920, Height = 1080;

struct Scan {
    Scan() {
        DicomPicture p;
        p.photometric = "RGB";
        p.width = Width;
        p.height = Height;
        p.samples.reserve(size_t{Width} * Height * 3);
        // Texture as well as gradients, so the entropy decoder does real work.
        uint32_t noise = 12345;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = static_cast<int>(noise >> 28);
                p.samples.push_back(((x + y) / 12 + n) & 0xFF);
                p.samples.push_back((y / 5 + n) & 0xFF);
                p.samples.push_back((x / 8 + n) & 0xFF);
            }
        }
        dicom = dir.path().toStdString() + "/scan.dcm";
        bitmap = dir.path().toStdString() + "/scan.bmp";
        ok = kadrix::bmptodcm::test::writeDicom(dicom, p, Encoding::JpegBaseline);
        if (ok)
            jpeg = kadrix::bmptodcm::test::firstFragment(dicom);
        ok = ok && !jpeg.empty();
    }
    QTemporaryDir dir;
    std::string dicom, bitmap;
    std::vector<uint8_t> jpeg;
    bool ok = false;
};

const Scan& scan() {
    static const Scan instance;
    return instance;
}

void BM_LibjpegTurboDecode(benchmark::State& state) {
    const Scan& s = scan();
    if (!s.ok)
        state.SkipWithError("cannot write the DICOM file");
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        std::vector<unsigned char> pixels(size_t{Width} * Height * 3);
        if (tjDecompress2(handle, s.jpeg.data(), static_cast<unsigned long>(s.jpeg.size()),
                          pixels.data(), Width, 0, Height, TJPF_BGR, 0) != 0) {
            state.SkipWithError("libjpeg-turbo failed");
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}

void BM_DcmToBmp(benchmark::State& state) {
    const Scan& s = scan();
    if (!s.ok)
        state.SkipWithError("cannot write the DICOM file");
    for (auto _ : state) {
        if (DcmToBmp(s.dicom.c_str(), s.bitmap.c_str()) != 1)
            state.SkipWithError(DcmToBmpLastError());
    }
}

// DCMTK's own path for the same file, as the converter took it before: for reference.
void BM_DcmtkRender(benchmark::State& state) {
    const Scan& s = scan();
    if (!s.ok)
        state.SkipWithError("cannot write the DICOM file");
    for (auto _ : state) {
        if (!kadrix::bmptodcm::test::renderWithDcmtk(s.dicom))
            state.SkipWithError("DCMTK cannot render the file");
    }
}

BENCHMARK(BM_LibjpegTurboDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DcmToBmp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DcmtkRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
