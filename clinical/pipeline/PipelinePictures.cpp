#include "pipeline/PipelinePictures.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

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
}  // namespace

std::string makeVideoThumbnail(const std::string& exe, const std::string& video) {
    const platform::VideoFrame frame = platform::readVideoFrame(video, VideoThumbnailFrame);
    if (!frame.ok() || frame.bitmap.isEmpty())
        return {};
    if (!frame.bitmap.saveBmp(videoPlaceholderFile(exe)))
        return {};
    // The bitmap just written, compressed from memory instead of being read back.
    const auto jpeg = platform::JpegImage::compress(frame.bitmap, VideoThumbnailQuality);
    const std::string target = videoThumbnailFile(exe, video);
    std::error_code ec;
    fs::create_directories(videoThumbnailFolder(exe), ec);
    if (!jpeg || !jpeg->save(target))
        return {};
    return target;
}

std::string convertTifToJpg(const std::string& tif) {
    const std::string jpeg = fs::path(tif).replace_extension(".jpg").string();
    std::error_code ec;
    if (!fs::exists(jpeg, ec)) {
        const platform::Status converted =
            platform::convertPictureToJpeg(tif, jpeg, TifJpegQuality);
        if (!converted)
            throw std::runtime_error(converted.message());
    }
    for (int attempt = 0; attempt < TifDeleteAttempts && fs::exists(tif, ec); ++attempt) {
        if (fs::remove(tif, ec))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return jpeg;
}

}  // namespace kadrix::clinical
