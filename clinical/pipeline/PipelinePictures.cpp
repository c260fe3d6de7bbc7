#include "pipeline/PipelinePictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>

#include "kadrix/platform/file_services.h"
#include "kadrix/platform/picture.h"
#include "kadrix/platform/video_frame.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
constexpr int VideoThumbnailFrame = 3;
constexpr int VideoThumbnailQuality = 50;
// The picture library's finest quantisation for converted TIFs.
constexpr int TifJpegQuality = 95;
// A TIF still held by its writer is tried this often, 50 ms apart.
constexpr int TifDeleteAttempts = 20;
// Puts `temp` in the place of `file`. Swapping the two names, then removing the old content,
// keeps a whole picture under the name at every moment, as a rename over it would; but ext4
// answers a rename over an existing file by writing the new data out at once (its safeguard for
// files replaced in place), which added half again to the time of a video thumbnail. Scratch
// pictures need no such safeguard: they are made again whenever they are needed.
bool replaceFile(const std::string& temp, const std::string& file) {
    struct stat existing {};
    if (::lstat(file.c_str(), &existing) == 0 && !S_ISDIR(existing.st_mode) &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());  // the old content, under the temporary name now
        return true;
    }
    // Nothing to swap with yet, or a file system that cannot swap.
    return ::rename(temp.c_str(), file.c_str()) == 0;
}

// Scratch pictures are written under a temporary name and put in place whole, so a reader never
// sees half a file.
bool writeScratchFile(const std::string& file, const void* data, size_t size) {
    const std::string temp =
        file + ".tmp-" + std::to_string(::getpid()) + "-" +
        std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out.flush()) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    if (replaceFile(temp, file))
        return true;
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
}

}  // namespace

std::string makeVideoThumbnail(const std::string& exe, const std::string& video) {
    const platform::VideoFrame frame = platform::readVideoFrame(video, VideoThumbnailFrame);
    if (!frame.ok() || frame.bitmap.isEmpty())
        return {};
    std::error_code ec;
    fs::create_directories(videoThumbnailFolder(exe), ec);
    const std::string target = videoThumbnailFile(exe, video);
    // The bitmap is written while the JPEG is compressed from memory on the other core, which
    // gives the bytes Bmp2Jpeg would make of move.bmp without reading it back.
    auto bitmapWritten = std::async(std::launch::async, [&] {
        const std::vector<uint8_t> bytes = frame.bitmap.bmpBytes();
        return writeScratchFile(videoPlaceholderFile(exe), bytes.data(), bytes.size());
    });
    const auto jpeg = platform::JpegImage::compress(frame.bitmap, VideoThumbnailQuality);
    const bool jpegWritten =
        jpeg && writeScratchFile(target, jpeg->bytes().data(), jpeg->bytes().size());
    return bitmapWritten.get() && jpegWritten ? target : std::string();
}

std::string convertTifToJpg(const std::string& tif) {
    // Captures are numbered per extension: a picture of the JPEG's name may be another capture
    // still waiting to be saved, and stays; the JPEG then takes the next free name.
    const fs::path beside = fs::path(tif).replace_extension(".jpg");
    const std::string jpeg =
        platform::collisionFreeName(beside.parent_path(), beside.filename()).string();
    std::error_code ec;
    const platform::Status converted = platform::convertPictureToJpeg(tif, jpeg, TifJpegQuality);
    if (!converted)
        throw std::runtime_error(converted.message());
    for (int attempt = 0; attempt < TifDeleteAttempts && fs::exists(tif, ec); ++attempt) {
        if (fs::remove(tif, ec))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A TIF that stays is converted again at every scan: only its first JPEG is kept.
    if (jpeg != beside.string() && fs::exists(tif, ec)) {
        fs::remove(jpeg, ec);
        return beside.string();
    }
    return jpeg;
}

}  // namespace kadrix::clinical
