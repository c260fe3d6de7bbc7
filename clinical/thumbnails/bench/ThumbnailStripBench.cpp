// Filling a list with 100 stored 1080p JPEGs against 100 plain scaled decodes of the same files
// one after the other; laying the same entries out again; and the bytes the pictures of 100
// entries of 12 MP photos hold.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "thumbnails/StripPictures.h"
#include "thumbnails/bench/BenchPhoto.h"

namespace {

using namespace kadrix::clinical;
using namespace kadrix::clinical::thumbnails;

// Each benchmark lists this many files, and BM_FillList requires the cache to keep exactly this
// many pictures afterwards.
constexpr int Entries = 100;
// configure scales the strip's width from this value: 480 * thumbWidth / 150 gives 480 at 150 and
// 1280 at 400.
constexpr int ThumbWidth = 150;  // the main window's default

// Creates a QCoreApplication only when none exists yet; argc and argv are static because the
// application keeps referring to them for as long as it lives.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "clinical_thumbnail_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

using kadrix::clinical::bench::photo;

// `count` files of one photo: the first written, the others links to it under their own names.
struct PhotoSet {
    // Writes one JPEG at quality 90 and links the rest to it, so the disk holds one picture while
    // each entry still reads its own name; the first failure stops the loop and leaves ok false.
    PhotoSet(int width, int height, int count) {
        const QString first = dir.filePath("photo0.jpg");
        ok = photo(width, height).save(first, "JPG", 90);
        files.push_back(first.toStdString());
        for (int i = 1; i < count && ok; ++i) {
            const QString name = dir.filePath(QString("photo%1.jpg").arg(i));
            ok = QFile::link(first, name);
            files.push_back(name.toStdString());
        }
    }
    QTemporaryDir dir;
    std::vector<std::string> files;
    bool ok = false;
};

// A function-local static, so the 100 files are written once and shared by every benchmark that
// calls it.
const PhotoSet& fullHd() {
    static const PhotoSet set(1920, 1080, Entries);
    return set;
}

// The main window's list: cells 150 wide, three a row in a 480-pixel column.
void configure(ThumbnailStrip& strip, int thumbWidth) {
    strip.SetRowMode(false);
    strip.SetUseFixWidth(true);
    strip.setStripExtent({480 * thumbWidth / ThumbWidth, 800, 460, false});
    strip.SetThumbWidth(thumbWidth);
}

void fill(ThumbnailStrip& strip, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        TImageItemInfo entry;
        entry.FileName = entry.ShowFile = file;
        entry.Saved = 1;
        entry.IsSave = true;
        strip.AddEntry(entry);
    }
}

// The baseline: each file is decoded straight to the thumbnail's size, with no strip, list or
// picture cache involved.
void BM_PlainScaledDecodes(benchmark::State& state) {
    ensureApplication();
    const PhotoSet& set = fullHd();
    // Once skipped before the loop, the benchmark runs no iterations.
    if (!set.ok)
        state.SkipWithError("cannot write the photos");
    ThumbnailStrip strip;
    configure(strip, ThumbWidth);
    // The box is the thumbnail's part of a 150-wide cell; thumbnailSize fits each file's own size
    // into it.
    const QSize box = thumbnailRect(strip.cellSize()).size();
    for (auto _ : state) {
        for (const std::string& file : set.files) {
            QImageReader reader(QString::fromStdString(file));
            reader.setScaledSize(thumbnailSize(reader.size(), box));
            QImage image = reader.read();
            benchmark::DoNotOptimize(image.constBits());
            if (image.isNull())
                state.SkipWithError("scaled decode failed");
        }
    }
}

// A new strip and picture set each iteration, so every pass decodes all 100 files; waitUntilIdle
// keeps the background decodes inside the timed pass.
void BM_FillList(benchmark::State& state) {
    ensureApplication();
    const PhotoSet& set = fullHd();
    if (!set.ok)
        state.SkipWithError("cannot write the photos");
    for (auto _ : state) {
        ThumbnailStrip strip;
        configure(strip, ThumbWidth);
        StripPictures pictures;
        fill(strip, set.files);
        pictures.sync(strip);
        pictures.cache().waitUntilIdle();
        // A short count means some file never produced a picture, so the timing would not cover
        // 100 decodes.
        if (pictures.cache().kept() != Entries)
            state.SkipWithError("not every thumbnail was made");
    }
    // Gives queued events a run before the next benchmark starts.
    QCoreApplication::processEvents();
}

// Laying out entries whose pictures already exist must start no decode: after each sync the cache
// must have nothing pending.
void BM_RelayoutUnchanged(benchmark::State& state) {
    ensureApplication();
    const PhotoSet& set = fullHd();
    if (!set.ok)
        state.SkipWithError("cannot write the photos");
    ThumbnailStrip strip;
    configure(strip, ThumbWidth);
    StripPictures pictures;
    fill(strip, set.files);
    pictures.sync(strip);
    pictures.cache().waitUntilIdle();
    for (auto _ : state) {
        strip.Relayout();
        // Drops the relayout's events so the queue does not grow over the iterations.
        strip.takeEvents();
        pictures.sync(strip);
        if (pictures.cache().pending() != 0)
            state.SkipWithError("a relayout decoded again");
    }
    QCoreApplication::processEvents();
}

// Not a speed: the bytes the cells' pictures hold for 100 entries of 12 MP photos, for the
// default cell and for a large one.
void BM_TwelveMegapixelPictureBytes(benchmark::State& state) {
    ensureApplication();
    // Static so the 12 MP files are written once and serve both arguments.
    static const PhotoSet set(4000, 3000, Entries);
    if (!set.ok)
        state.SkipWithError("cannot write the photos");
    // The cell width under test: 150 (the default) or 400.
    const int thumbWidth = static_cast<int>(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        ThumbnailStrip strip;
        configure(strip, thumbWidth);
        StripPictures pictures;
        fill(strip, set.files);
        pictures.sync(strip);
        pictures.cache().waitUntilIdle();
        // Iterations(1) makes this the only pass, so bytes is that pass's total.
        bytes = pictures.cache().pictureBytes();
    }
    QCoreApplication::processEvents();
    // Reported in mebibytes.
    state.counters["picture_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Each benchmark gets its own minimum run time; the picture-bytes one runs exactly once per width.
BENCHMARK(BM_PlainScaledDecodes)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_RelayoutUnchanged)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TwelveMegapixelPictureBytes)
    ->Arg(ThumbWidth)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
