// Opening a 12 MP JPEG in the zoom window (the header check, decoding into `BaseImage`, the shown
// copy, sizes and the showing steps) against libjpeg-turbo decoding the same file into a BGR
// buffer, in the same run. Both read the file from disk each time.
#include <benchmark/benchmark.h>

#include <turbojpeg.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <memory>
#include <vector>

#include "kadrix/platform/modal_seam.h"
#include "kadrix/platform/picture.h"
#include "ui/ShowZoomImageUnit.h"

namespace {

using kadrix::platform::Bgr;
using kadrix::platform::Bitmap;

constexpr int Width = 4000, Height = 3000;

struct Setting {
    Setting() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        // The modal showing returns at once: what is measured is the opening, not the operator.
        kadrix::platform::setModalHandler(
            std::make_shared<kadrix::platform::ScriptedModalHandler>());
        Bitmap picture = Bitmap::create(Width, Height).value();
        uint32_t noise = 12345;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = static_cast<int>(noise >> 28);
                picture.setPixel(x, y,
                                 Bgr{static_cast<uint8_t>((x / 16 + n) & 0xFF),
                                     static_cast<uint8_t>((y / 12 + n) & 0xFF),
                                     static_cast<uint8_t>(((x + y) / 28 + n) & 0xFF)});
            }
        file = (QDir::tempPath() + "/kadrix-zoom-bench.jpg").toStdString();
        auto jpeg = kadrix::platform::JpegImage::compress(picture, 90);
        if (!jpeg || !jpeg->save(file))
            std::abort();
        window = std::make_unique<kadrix::clinical::TfrmZoomImage>();
    }
    ~Setting() {
        window.reset();
        QFile::remove(QString::fromStdString(file));
    }
    int argc = 1;
    char arg0[8] = "bench";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    std::string file;
    std::unique_ptr<kadrix::clinical::TfrmZoomImage> window;
};

Setting& setting() {
    static Setting instance;
    return instance;
}

void BM_LibjpegTurboDecodeBaseline(benchmark::State& state) {
    Setting& s = setting();
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        // A new picture each time, as every opening needs one.
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(Width) * 3 * Height]);
        QFile in(QString::fromStdString(s.file));
        if (!in.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray bytes = in.readAll();
        if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
                          static_cast<unsigned long>(bytes.size()), pixels.get(), Width, 0, Height,
                          TJPF_BGR, 0) != 0)
            std::abort();
        benchmark::DoNotOptimize(pixels.get());
    }
    tjDestroy(handle);
}

// The picture layer's load alone, for where the window's time goes.
void BM_PictureLayerLoad(benchmark::State& state) {
    Setting& s = setting();
    for (auto _ : state) {
        auto bitmap = Bitmap::load(s.file);
        if (!bitmap)
            std::abort();
        benchmark::DoNotOptimize(bitmap->row(0));
    }
}

void BM_OpenInZoomWindow(benchmark::State& state) {
    Setting& s = setting();
    for (auto _ : state) {
        int32_t direction = -1;
        std::string result;
        bool print = false;
        s.window->ShowZoomImage({s.file, {Width, Height}, {100, 100, 150, 112}}, 0, direction,
                                result, print);
        if (s.window->shownPicture().width() != Width)
            std::abort();
    }
}

BENCHMARK(BM_LibjpegTurboDecodeBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureLayerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenInZoomWindow)->Unit(benchmark::kMillisecond);

}  // namespace
