// The image pipeline against its baselines in the same run:
// - opening an examination of 100 stored 1080p JPEGs (the archive's query, its local copies and
//   the list's thumbnails) against 100 plain scaled decodes of the same files one after the other;
// - the video thumbnail step of an AVI against the frame grab alone (FFmpeg opening the file and
//   decoding frame 3).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kadrix/platform/date_time.h"
#include "kadrix/platform/video_frame.h"
#include "kadrix/workstation/workstation_site.h"
#include "pipeline/ImagePipeline.h"
#include "pipeline/PipelinePictures.h"
#include "services/HostServices.h"
#include "storage/StoreRequest.h"
#include "thumbnails/StripPictures.h"
#include "thumbnails/bench/BenchPhoto.h"

namespace {

namespace fs = std::filesystem;
using namespace kadrix;
using namespace kadrix::clinical;

// The number of images stored in the examination; the opening benchmark checks both the strip's
// count and the kept thumbnails against it.
constexpr int Images = 100;
// The application number the patient is registered under, and the key the images are stored under
// and later queried by.
constexpr int32_t ApplyNo = 5001;

// Creates one QCoreApplication per process, and only when none exists yet; argc and argv are
// static because Qt keeps referring to them for the application's whole life.
void ensureApplication() {
    static int argc = 1;
    static char name[] = "clinical_pipeline_bench";
    static char* argv[] = {name, nullptr};
    // Null when an application already existed; a created one is never deleted and lives until the
    // process ends.
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

using kadrix::clinical::bench::photo;

// The main window's list: cells 150 wide, three a row in a 480-pixel column.
void configure(thumbnails::ThumbnailStrip& strip) {
    strip.SetRowMode(false);
    strip.SetUseFixWidth(true);
    strip.setStripExtent({480, 800, 460, false});
    // This 150-wide cell is also what the plain-decode baseline turns into its scaling box, so
    // both benchmarks aim at the same thumbnail size.
    strip.SetThumbWidth(150);
}

// A recycle bin that answers false to every move and ignores pauses, so the list built during the
// benchmark has nothing to move files into.
struct NoBin : thumbnails::RecycleBin {
    bool moveToRecycleBin(const std::string&) override { return false; }
    void pause(int) override {}
};

// A site whose archive holds 100 1080p JPEGs of one examination.
struct StoredExamination {
    // Builds everything inside a per-process temporary folder; any failed step returns early with
    // ok still false, which makes both JPEG benchmarks skip.
    StoredExamination() {
        folder = fs::temp_directory_path() / ("kadrix-pipeline-bench-" + std::to_string(getpid()));
        fs::create_directories(folder / "pool");
        ::setenv("KADRIX_REGISTRY", (folder / "registry.json").c_str(), 1);
        auto opened = workstation::WorkstationSite::open(folder / "site");
        if (!opened)
            return;
        site = std::move(opened).value();
        workstation::PatientRegistration p;
        p.applyNo = ApplyNo;
        p.reportId = 1;
        p.patName = "张三";
        p.modality = "ES";
        p.sysCode = "RIS";
        p.registered = platform::currentDateTime();
        if (!site->database()->registerPatient(p).ok())
            return;
        auto server = ArchiveServer::create();
        if (!server)
            return;
        // Kept on the heap so that the destructor can release the archive before the site.
        archive = std::make_unique<ArchiveServer>(*server);
        PatientData patient;
        patient.patName = p.patName;
        patient.modality = p.modality;
        // Four different photos, each stored 25 times: the archive keeps a file per image.
        std::vector<QImage> photos;
        // Photos 0 to 3 at 1920 x 1080; image i is saved from photo i % 4, so image 6 comes from
        // photo 2.
        for (int k = 0; k < 4; ++k) photos.push_back(photo(1920, 1080, k));
        for (int i = 0; i < Images; ++i) {
            const std::string file = (folder / "pool" / (std::to_string(i) + ".jpg")).string();
            // Saved at JPEG quality 90 into the pool folder; a failed save aborts the setup.
            if (!photos[i % 4].save(QString::fromStdString(file), "JPG", 90))
                return;
            // Each request names its file and an id made of the prefix and the image number, e.g.
            // "A5001S1I7" for image 7.
            platform::VariantArray request =
                buildStoreRequest(patient, ApplyNo, file, "A5001S1I" + std::to_string(i)).data();
            // Any non-zero status from the server aborts the setup with ok still false.
            if (archive->storeImage(request) != 0)
                return;
        }
        cache = site->folder() / "archive-cache";
        ok = true;
    }
    // Releases the archive, then the site, before removing the folder; removal errors are absorbed
    // by the error code.
    ~StoredExamination() {
        archive.reset();
        site.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The local copies the archive made, so that every opening copies again.
    void dropCopies() const {
        // The cache folder is read from the archive's settings file on each call; without settings
        // nothing is removed.
        const auto settings = workstation::readArchiveSettingsFile(site->archiveServerFolder());
        std::error_code ec;
        if (settings)
            for (const auto& item : fs::directory_iterator(settings->cacheFolder, ec))
                fs::remove(item.path(), ec);
    }
    // Every file in the archive's own folder, in directory order; these are what the plain decodes
    // read.
    std::vector<std::string> storedFiles() const {
        std::vector<std::string> files;
        const auto settings = workstation::readArchiveSettingsFile(site->archiveServerFolder());
        std::error_code ec;
        if (settings)
            for (const auto& item : fs::directory_iterator(settings->archiveFolder, ec))
                files.push_back(item.path().string());
        return files;
    }

    fs::path folder, cache;
    std::unique_ptr<workstation::WorkstationSite> site;
    std::unique_ptr<ArchiveServer> archive;
    bool ok = false;
};

// Built on the first call and shared by both JPEG benchmarks, so the 100 images are stored once
// per process and removed at exit.
const StoredExamination& stored() {
    static const StoredExamination instance;
    return instance;
}

// Baseline: each stored file decoded straight to the thumbnail box with Qt's scaled read, one file
// after another on one thread.
void BM_PlainScaledDecodes(benchmark::State& state) {
    ensureApplication();
    const StoredExamination& s = stored();
    if (!s.ok)
        state.SkipWithError("cannot store the photos");
    const std::vector<std::string> files = s.storedFiles();
    thumbnails::ThumbnailStrip strip;
    configure(strip);
    // The thumbnail rectangle inside the strip's cell, the same box the list's thumbnails are made
    // for.
    const QSize box = thumbnails::thumbnailRect(strip.cellSize()).size();
    for (auto _ : state) {
        for (const std::string& file : files) {
            QImageReader reader(QString::fromStdString(file));
            // The scaled size is set before the read, so the reader returns the box-sized image
            // directly instead of a full-size one.
            reader.setScaledSize(thumbnails::thumbnailSize(reader.size(), box));
            QImage image = reader.read();
            // Keeps the decoded pixels observable so that the read cannot be optimised away.
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    // Reports how many files each iteration decoded.
    state.counters["files"] = static_cast<double>(files.size());
}

// Times a whole opening, rebuilding the strip, list, session and pipeline every iteration: the
// archive query, the local copies and the thumbnails.
void BM_OpenExaminationOf100Jpegs(benchmark::State& state) {
    ensureApplication();
    const StoredExamination& s = stored();
    if (!s.ok)
        state.SkipWithError("cannot store the photos");
    NoBin bin;
    for (auto _ : state) {
        // Removing the previous iteration's copies stays outside the timing, yet forces each
        // opening to copy every image again.
        state.PauseTiming();
        s.dropCopies();
        state.ResumeTiming();
        thumbnails::ThumbnailStrip strip;
        configure(strip);
        thumbnails::StripPictures pictures;
        StripListAccess list(strip, bin);
        HostNotifier notifier;
        ExaminationSession session(notifier);
        session.ApplyNo = ApplyNo;
        session.ShowApplyForm = true;
        // The pipeline works on the session and list made just above; archive and exeFolder must
        // be assigned before loadStoredImages.
        ImagePipeline pipeline(session, list);
        pipeline.archive = s.archive.get();
        pipeline.exeFolder = (s.folder / "exe").string() + "/";
        pipeline.loadStoredImages(RefreshMode::MainList);
        pictures.sync(strip);
        // Waits until the thumbnail cache is idle, so all thumbnail work falls inside the timed
        // iteration.
        pictures.cache().waitUntilIdle();
        // Both the listed count and the kept thumbnails must reach 100, or the run is marked
        // failed.
        if (strip.Count() != Images || pictures.cache().kept() != Images)
            state.SkipWithError("not every stored image was listed with its thumbnail");
    }
    // Delivers the events still queued once the iterations are over.
    QCoreApplication::processEvents();
}

// 640 x 480 test-pattern AVIs made with the ffmpeg program: 0 MJPEG, 1 MPEG-4.
struct Videos {
    // Each AVI is two seconds of the test pattern at 25 frames per second (50 frames), encoded at
    // quality scale 3.
    Videos() {
        folder = fs::temp_directory_path() / ("kadrix-pipeline-videos-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const char* codecs[][2] = {{"mjpeg", "-q:v 3"}, {"mpeg4", "-q:v 3"}};
        for (int i = 0; i < 2; ++i) {
            const fs::path file = folder / (std::to_string(i) + ".avi");
            const std::string command = std::string(
                                            "ffmpeg -v quiet -y -f lavfi -i "
                                            "testsrc=size=640x480:rate=25:duration=2 -c:v ") +
                                        codecs[i][0] + " " + codecs[i][1] + " '" + file.string() +
                                        "'";
            // Once either ffmpeg run fails, ok stays false; the path is still added, so indices 0
            // and 1 always exist.
            ok = std::system(command.c_str()) == 0 && ok;
            files.push_back(file);
        }
    }
    ~Videos() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::vector<fs::path> files;
    bool ok = true;
};

// Made once, by whichever video benchmark runs first.
const Videos& videos() {
    static const Videos instance;
    return instance;
}

// Baseline: only the frame read, frame 3 of video 0 (MJPEG) or video 1 (MPEG-4), picked by the
// benchmark argument.
void BM_GrabFrame3(benchmark::State& state) {
    const Videos& v = videos();
    if (!v.ok)
        state.SkipWithError("cannot make the videos");
    for (auto _ : state) {
        // range(0) is 0 or 1, from the arguments registered below.
        auto frame = platform::readVideoFrame(v.files[static_cast<size_t>(state.range(0))], 3);
        if (!frame.ok())
            state.SkipWithError(frame.status.message().c_str());
        benchmark::DoNotOptimize(frame);
    }
}

// Times the module's whole video thumbnail step on the same files, with the videos' folder passed
// as the executable folder.
void BM_VideoThumbnail(benchmark::State& state) {
    const Videos& v = videos();
    if (!v.ok)
        state.SkipWithError("cannot make the videos");
    // Ends with "/" in the same way as the pipeline's exeFolder above.
    const std::string exe = v.folder.string() + "/";
    for (auto _ : state) {
        // An empty result counts as a failed thumbnail.
        if (makeVideoThumbnail(exe, v.files[static_cast<size_t>(state.range(0))].string()).empty())
            state.SkipWithError("no thumbnail");
    }
}

}  // namespace

// Wall-clock time, so work done on other threads during the iteration is counted too.
BENCHMARK(BM_PlainScaledDecodes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenExaminationOf100Jpegs)->Unit(benchmark::kMillisecond)->UseRealTime();
// One run per codec, 0 for MJPEG and 1 for MPEG-4, timed in CPU time.
BENCHMARK(BM_GrabFrame3)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
