/*
 * Carries out the library's work with the xorriso program: it lists optical drives, reads the
 * state of a medium, checks a burn job and runs it. listDrives fills the drive list that
 * discState, prepare and fillDeviceList index into. prepare stores one Job, and burn takes it out
 * and hands it to burnImage (for the pseudo-drive that writes an ISO file) or to burnDrive. Both
 * write one session through writeSession and then compare the result with the source in verify.
 * verify paces its progress by writeTime_, the time that writeSession measured.
 */
#include "disc_burner.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>

#include "image_folder.h"
#include "process_runner.h"
#include "xorriso_output.h"

namespace kadrix::discburn {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Caps the optical drives taken from one listing; later ones are dropped. With the image drive
// that makes at most 22 entries.
constexpr size_t MaxOpticalDrives = 21;
constexpr uint64_t Block = 2048;
// Writing takes this share of the progress, comparing the rest.
constexpr double WriteShare = 70;

constexpr const char* PhasePreparing = "正在准备";
constexpr const char* PhaseWriting = "正在刻录";
constexpr const char* PhaseVerifying = "正在校验";
constexpr const char* PhaseDone = "完成";

// The settings every run starts with: stop at the first failure and exit non-zero on any
// problem; file names are UTF-8 bytes whatever the host's locale says.
std::vector<std::string> xorrisoCommand() {
    return {XorrisoProgram, "-abort_on", "FAILURE",        "-return_with",
            "SORRY",        "32",        "-local_charset", "UTF-8"};
}

// Listing and asking a drive are short; a drive that does not answer within a minute is faulty.
RunOptions quickRun() {
    RunOptions o;
    o.quietLimit = 60s;
    return o;
}

// Zeroes the whole field and copies at most size - 1 bytes, so the text always ends in a zero
// byte; size must be at least 1.
void copyText(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// '-' becomes '_', so "A-B" turns into "A_B", keeping the volume ID to the ISO 9660 set of
// letters, digits and underscore.
std::string volumeId(const std::string& stem) {
    std::string id = stem;
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
}

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

}  // namespace

// Example: 10 files of 40960 rounded bytes in 2 folders give 40960 + 12 × 3 × 2048 + 1048576 =
// 1163264 bytes.
uint64_t SourceContent::estimatedImageBytes() const {
    return bytes + (files + folders) * 3 * Block + 1024 * 1024;
}

std::optional<SourceContent> scanSource(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    SourceContent content;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    if (ec)
        return std::nullopt;
    // An unreadable folder reported by increment(ec) ends the scan with no result.
    for (; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
        // symlink_status does not follow links, so a link counts neither as a file nor as a
        // folder.
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_directory(status)) {
            ++content.folders;
        } else if (fs::is_regular_file(status)) {
            ++content.files;
            const uint64_t size = it->file_size(ec);
            // Each file is rounded up to whole blocks: 1 byte takes 2048 bytes, and 2049 bytes
            // take 4096.
            content.bytes += (size + Block - 1) / Block * Block;
        }
    }
    return content;
}

const std::vector<Drive>& DiscBurner::listDrives() {
    drives_.clear();
    // Without xorriso on PATH no optical drive is listed, but the image drive still is.
    if (programOnPath(XorrisoProgram)) {
        std::vector<std::string> args = xorrisoCommand();
        args.push_back("-devices");
        // No drive at all is a problem to xorriso; the listing is simply empty then.
        const RunResult listed = runProgram(args, quickRun());
        for (const OpticalDrive& d : parseDeviceListing(listed.output)) {
            if (drives_.size() == MaxOpticalDrives)
                break;
            drives_.push_back({d.name, d.address, false});
        }
    }
    // The image drive always comes last, so its index equals the number of optical drives listed.
    drives_.push_back({ImageDriveName, imageFolder().string(), true});
    // Marks a listing as present, so discState and prepare list again only when none was made
    // before.
    listed_ = true;
    return drives_;
}

void DiscBurner::fillDeviceList(KxBurnDeviceList& list) const {
    std::memset(&list, 0, sizeof list);
    list.count = static_cast<int32_t>(drives_.size());
    for (size_t i = 0; i < drives_.size(); ++i) {
        KxBurnDevice& d = list.devices[i];
        copyText(d.name, sizeof d.name, drives_[i].name);
        // Letters follow list order: index 0 is 'E', and an image drive after 21 optical drives
        // gets 'Z'.
        d.driveLetter = static_cast<char>('E' + i);
        copyText(d.address, sizeof d.address, drives_[i].address);
        d.valueCount = 1;
        d.values[0] = 0;
    }
}

// The index refers to the last listing, which GetBusDeviceInfo renews; a listing is made here only
// when none exists yet.
std::optional<DiscState> DiscBurner::discState(int32_t index) {
    if (!listed_)
        listDrives();
    if (index < 0 || static_cast<size_t>(index) >= drives_.size())
        return std::nullopt;
    return stateOf(drives_[static_cast<size_t>(index)]);
}

std::optional<DiscState> DiscBurner::stateOf(const Drive& drive) {
    // Even the image drive needs xorriso, since the image is written with it.
    if (!programOnPath(XorrisoProgram))
        return std::nullopt;
    if (drive.image) {
        // A fresh file every time: always a blank disc, as large as the folder's free room.
        const fs::path folder = imageFolder();
        std::error_code ec;
        // The folder is created so that a first use finds it; it must also be writable and
        // searchable to take a new file.
        fs::create_directories(folder, ec);
        if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK | X_OK) != 0)
            return std::nullopt;
        DiscState state;
        state.type = KX_DISC_WRITABLE;
        state.blank = true;
        state.freeBytes = freeBytesIn(folder);
        state.name = "ISO image file";
        return state;
    }
    std::vector<std::string> args = xorrisoCommand();
    args.insert(args.end(), {"-outdev", drive.address});
    // quickRun ends the query when the drive is silent for a minute.
    const RunResult asked = runProgram(args, quickRun());
    const MediumState medium = parseMediumState(asked.output);
    // A non-zero exit still counts as an answer when the output holds a "Media current" line. A
    // run that never started, was killed, or failed without that line gives nothing.
    if (!asked.started || asked.killed ||
        (!asked.succeeded() && asked.output.find("Media current") == std::string::npos))
        return std::nullopt;
    DiscState state;
    state.name = medium.name;
    state.blank = medium.blank;
    state.appendable = medium.appendable;
    state.freeBytes = medium.freeBytes;
    // No medium gives NONE, a blank or appendable medium gives WRITABLE, and any other present
    // medium gives CLOSED.
    state.type = !medium.present                     ? KX_DISC_NONE
                 : medium.blank || medium.appendable ? KX_DISC_WRITABLE
                                                     : KX_DISC_CLOSED;
    return state;
}

int32_t DiscBurner::prepare(const KxBurnParameters& parameters) {
    // Cleared first, so any refused Prepare leaves no job and a following Burn returns
    // KX_BURN_NOT_PREPARED.
    job_.reset();
    // The caller's struct size must match this build's exactly.
    if (parameters.size != sizeof(KxBurnParameters))
        return KX_PREPARE_BAD_BLOCK;
    // A folder text that fills the field has lost its end: never burn a cut path.
    const void* end = std::memchr(parameters.sourceFolder, 0, sizeof parameters.sourceFolder);
    if (!end)
        return KX_PREPARE_BAD_BLOCK;
    const std::string folder(parameters.sourceFolder);
    if (folder.empty())
        return KX_PREPARE_NO_SOURCE;
    if (!listed_)
        listDrives();
    if (parameters.deviceIndex < 0 || static_cast<size_t>(parameters.deviceIndex) >= drives_.size())
        return KX_PREPARE_NO_DEVICE;
    std::error_code ec;
    fs::path source = fs::absolute(fs::path(folder), ec);
    if (ec || !fs::is_directory(source, ec))
        return KX_PREPARE_NO_SOURCE;
    // "…/Backup/" and "…/Backup" are the same folder.
    while (source.has_relative_path() && source.filename().empty()) source = source.parent_path();
    if (!programOnPath(XorrisoProgram))
        return KX_PREPARE_NO_PROGRAM;
    // Runs xorriso on the drive and accepts only a blank, writable medium.
    const std::optional<DiscState> disc = discState(parameters.deviceIndex);
    if (!disc || !disc->usable())
        return KX_PREPARE_NOT_WRITABLE;
    // The Drive is copied into the job, and the parameters' value becomes the speed.
    job_ = Job{source, drives_[static_cast<size_t>(parameters.deviceIndex)], parameters.value};
    return KX_PREPARE_OK;
}

uint8_t DiscBurner::burn(const ProgressFunction& progress) {
    if (!job_)
        return KX_BURN_NOT_PREPARED;
    // One Prepare, one Burn.
    const Job job = *job_;
    // Taken out before any work, so every burn, whether it fails or succeeds, needs a new Prepare.
    job_.reset();
    progress(0, PhasePreparing);
    const std::optional<SourceContent> content = scanSource(job.source);
    if (!content)
        return KX_BURN_FAILED;
    // A source holding only folders, or nothing at all, is refused before xorriso runs.
    if (content->files == 0)
        return KX_BURN_NOTHING_TO_BURN;
    if (!programOnPath(XorrisoProgram))
        return KX_BURN_NO_PROGRAM;
    const uint8_t result =
        job.drive.image ? burnImage(job, *content, progress) : burnDrive(job, *content, progress);
    // 100 and the done phase are reported only after a write and comparison without fault. A
    // failure leaves the last percent reported.
    if (result == KX_BURN_OK)
        progress(100, PhaseDone);
    return result;
}

bool DiscBurner::writeSession(std::vector<std::string> arguments, const ProgressFunction& progress,
                              bool& started) {
    // Shared by both callbacks: onLine updates it as lines arrive, and onTick reports it on every
    // tick even when xorriso prints nothing.
    int percent = 0;
    RunOptions options;
    options.onLine = [&](std::string_view line) {
        if (auto p = parseWritePercent(line))
            percent = static_cast<int>(*p * WriteShare / 100);
    };
    options.onTick = [&] { progress(percent, PhaseWriting); };
    progress(0, PhaseWriting);
    const auto begin = std::chrono::steady_clock::now();
    // Runs with the default five-minute quiet limit, not the one-minute limit of quickRun.
    const RunResult written = runProgram(arguments, options);
    // Kept for verify, which expects reading back to take about as long as writing.
    writeTime_ = std::chrono::steady_clock::now() - begin;
    // Lets the caller tell a program that could not run from a failed write.
    started = written.started;
    // Exit code 0 alone is not enough; the output must also report completion.
    return written.succeeded() &&
           written.output.find("completed successfully") != std::string::npos;
}

bool DiscBurner::verify(const std::string& device, const fs::path& source,
                        const ProgressFunction& progress) {
    std::vector<std::string> args = xorrisoCommand();
    args.insert(args.end(), {"-indev", device, "-compare_r", source.string(), "/"});
    // The comparison says nothing while it reads; reading back takes about as long as writing,
    // so the bar moves by the time spent, never quite reaching the end before it is done.
    const auto begin = std::chrono::steady_clock::now();
    // At least half a second, so a very fast write does not send the bar straight to its cap.
    const double expected =
        std::max<double>(std::chrono::duration<double>(writeTime_).count(), 0.5);
    RunOptions options;
    options.onTick = [&] {
        const double spent =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Example: after a 20-second write and 10 seconds of comparing, share is 0.5 and the bar
        // shows 70 + 30 × 0.5 = 85. The 0.95 cap holds it at 98 until the comparison ends.
        const double share = std::min(spent / expected, 0.95);
        progress(static_cast<int>(WriteShare + (100 - WriteShare) * share), PhaseVerifying);
    };
    progress(static_cast<int>(WriteShare), PhaseVerifying);
    const RunResult compared = runProgram(args, options);
    // Needs a zero exit, xorriso's match message, and no report of differences.
    return compared.succeeded() && comparisonMatched(compared.output);
}

uint8_t DiscBurner::burnImage(const Job& job, const SourceContent& content,
                              const ProgressFunction& progress) {
    const fs::path folder = imageFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return KX_BURN_FAILED;
    // Checked before anything is written, against the estimate from the source scan.
    if (freeBytesIn(folder) < content.estimatedImageBytes())
        return KX_BURN_NO_ROOM;
    const std::string stem = imageFileStem(localNow());
    // Written under a hidden temporary name; only a compared image gets its real name.
    std::string pattern = (folder / ("." + stem + "-XXXXXX.part")).string();
    // Suffix length 5 keeps ".part" after the six replaced characters; the file is created empty
    // under a name no other file has.
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd < 0)
        return KX_BURN_FAILED;
    ::fchmod(fd, 0644);
    ::close(fd);
    const fs::path temporary = pattern;
    // xorriso opens the file anew by this path after the descriptor is closed; its mode was
    // widened from mkstemps' 0600 to 0644.
    const std::string device = "stdio:" + temporary.string();

    std::vector<std::string> args = xorrisoCommand();
    args.insert(args.end(), {"-pacifier", "interval=0.25", "-outdev", device, "-volid",
                             volumeId(stem), "-joliet", "on", "-compliance", "joliet_long_names",
                             "-rockridge", "on", "-map", job.source.string(), "/", "-commit"});
    bool started = false;
    uint8_t result = KX_BURN_OK;
    // A failed write is sorted by cause: xorriso never started, the folder's free room fell below
    // 16 blocks (32768 bytes), or any other failure.
    if (!writeSession(args, progress, started))
        result = !started                           ? KX_BURN_NO_PROGRAM
                 : freeBytesIn(folder) < Block * 16 ? KX_BURN_NO_ROOM
                                                    : KX_BURN_WRITE_FAILED;
    else if (!verify(device, job.source, progress))
        result = KX_BURN_VERIFY_FAILED;
    else if (!placeImage(temporary, folder, stem))
        result = KX_BURN_FAILED;
    // Any failure removes the partial file; on success placeImage has already moved it to its
    // final name.
    if (result != KX_BURN_OK)
        fs::remove(temporary, ec);
    return result;
}

uint8_t DiscBurner::burnDrive(const Job& job, const SourceContent& content,
                              const ProgressFunction& progress) {
    const Drive& drive = job.drive;
    // The medium may have changed since Prepare looked at it.
    const std::optional<DiscState> disc = stateOf(drive);
    if (!disc || !disc->usable())
        return KX_BURN_WRITE_FAILED;
    // Compared with the free count just read from the drive, not with the one Prepare saw.
    if (disc->freeBytes < content.estimatedImageBytes())
        return KX_BURN_NO_ROOM;
    const std::string stem = imageFileStem(localNow());
    std::vector<std::string> args = xorrisoCommand();
    args.insert(args.end(), {"-pacifier", "interval=0.25", "-outdev", drive.address});
    // A speed of 0 adds no -speed option; otherwise the value gets a "k" suffix, so 4000 becomes
    // "4000k".
    if (job.speed != 0)
        args.insert(args.end(), {"-speed", std::to_string(job.speed) + "k"});
    args.insert(args.end(),
                {"-volid", volumeId(stem), "-joliet", "on", "-compliance", "joliet_long_names",
                 "-rockridge", "on", "-map", job.source.string(), "/", "-commit"});
    bool started = false;
    if (!writeSession(args, progress, started))
        return started ? KX_BURN_WRITE_FAILED : KX_BURN_NO_PROGRAM;
    // The comparison reads back from the same drive address that was written.
    return verify(drive.address, job.source, progress) ? KX_BURN_OK : KX_BURN_VERIFY_FAILED;
}

}  // namespace kadrix::discburn
