// A burn of about 500 MB of pictures to the image drive (write, compare, rename) against
// running xorriso by hand on the same folder: the write alone, and the write followed by the
// same comparison. The folder is made once; each iteration's image is removed untimed.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "discburn/disc_burn_api.h"
#include "kadrix/platform/library.h"

namespace {
namespace fs = std::filesystem;

// 100 pictures of 5,000,000 bytes each make the 500 MB burnt per iteration.
constexpr int Pictures = 100;
constexpr size_t PictureBytes = 5'000'000;

// Built once through site(): a mkdtemp root holding the source folder of pictures and the discs
// folder. KADRIX_DISC_FOLDER points the image drive at the discs folder, so both kinds of
// benchmark write there.
struct Site {
    Site() {
        std::string pattern = (fs::temp_directory_path() / "kadrix-burn-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        source = root / "Backup";
        discs = root / "discs";
        fs::create_directories(source / "病人");
        fs::create_directories(discs);
        ::setenv("KADRIX_DISC_FOLDER", discs.c_str(), 1);
        std::string bytes(PictureBytes, '\0');
        uint32_t x = 7;
        for (int i = 0; i < Pictures; ++i) {
            for (char& c : bytes) {
                // A linear congruential generator whose top byte fills each file; x carries over
                // between pictures, so every file differs.
                x = x * 1664525u + 1013904223u;
                c = static_cast<char>(x >> 24);
            }
            std::ofstream(source / "病人" / ("图像" + std::to_string(i) + ".jpg"), std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        // When loading fails, the library stays default, and the benchmark below reports the
        // entries as missing.
        auto loaded = kadrix::platform::SharedLibrary::load("DiscBurn.DLL");
        if (loaded)
            library = std::move(loaded).value();
    }
    ~Site() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Removes every image in the discs folder; it runs untimed between iterations.
    void clearDiscs() const {
        for (const auto& entry : fs::directory_iterator(discs)) fs::remove(entry.path());
    }
    fs::path root, source, discs;
    kadrix::platform::SharedLibrary library;
};

Site& site() {
    static Site instance;
    return instance;
}

void BM_BurnToImageDrive(benchmark::State& state) {
    Site& s = site();
    auto getBusDeviceInfo =
        reinterpret_cast<KxGetBusDeviceInfoFunction>(s.library.entry("GetBusDeviceInfo"));
    auto prepare = reinterpret_cast<KxPrepareFunction>(s.library.entry("Prepare"));
    auto burn = reinterpret_cast<KxBurnFunction>(s.library.entry("Burn"));
    if (!getBusDeviceInfo || !prepare || !burn) {
        state.SkipWithError("DiscBurn.DLL not found");
        return;
    }
    auto list = std::make_unique<KxBurnDeviceList>();
    // The image pseudo-drive is listed after every optical drive, so the last index selects it.
    const int32_t drive = getBusDeviceInfo(0, list.get()) - 1;
    KxBurnParameters p{};
    // Prepare checks that the size field matches the block's own size.
    p.size = sizeof p;
    std::strcpy(p.sourceFolder, (s.source.string() + "/").c_str());
    p.deviceIndex = drive;
    for (auto _ : state) {
        if (prepare(p) != KX_PREPARE_OK || burn() != KX_BURN_OK)
            state.SkipWithError("the burn failed");
        // Removing the image is kept out of the measured time.
        state.PauseTiming();
        s.clearDiscs();
        state.ResumeTiming();
    }
    // Bytes processed are iterations times 500 MB, so throughput is reported.
    state.SetBytesProcessed(state.iterations() * Pictures * static_cast<int64_t>(PictureBytes));
}

// Runs xorriso on the same folder, writing its image into the discs folder so clearDiscs removes
// it as well. With compare set, the image is also compared against the source; output is discarded
// and only the exit status counts.
void byHand(benchmark::State& state, bool compare) {
    Site& s = site();
    const std::string image = (s.discs / "by-hand.iso").string();
    const std::string write = "xorriso -outdev stdio:'" + image + "' -joliet on -map '" +
                              s.source.string() + "' / -commit >/dev/null 2>&1";
    const std::string check = "xorriso -indev stdio:'" + image + "' -compare_r '" +
                              s.source.string() + "' / >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(write.c_str()) != 0 || (compare && std::system(check.c_str()) != 0))
            state.SkipWithError("xorriso failed");
        state.PauseTiming();
        s.clearDiscs();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * Pictures * static_cast<int64_t>(PictureBytes));
}

void BM_XorrisoByHandWrite(benchmark::State& state) {
    byHand(state, false);
}
void BM_XorrisoByHandWriteAndCompare(benchmark::State& state) {
    byHand(state, true);
}

// Three iterations each, since every iteration writes about 500 MB.
BENCHMARK(BM_XorrisoByHandWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BurnToImageDrive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XorrisoByHandWriteAndCompare)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
