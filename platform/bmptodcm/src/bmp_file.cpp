// The BMP header and the atomic write of the file.
#include "bmp_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kadrix::bmptodcm {

using platform::Result;
using platform::Status;

namespace {

// The header is the 14-byte file header followed by a 40-byte info header. Pixel data starts right
// after both.
constexpr size_t HeaderSize = 14 + 40;
// The same value goes into both the horizontal and the vertical resolution fields.
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dpi
constexpr int MaxSide = 65535;

// Writes little-endian, low byte first: 0x1234 is stored as 0x34, 0x12.
void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The low 16 bits go first, so the 32-bit value is also little-endian.
void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// `write` may store fewer bytes than asked, so the loop resumes after each partial write. EINTR is
// retried. A zero return is reported as EIO rather than looping forever.
Status writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Status::failure(
                systemError("cannot write the picture", written < 0 ? errno : EIO));
        data += written;
        size -= static_cast<size_t>(written);
    }
    return {};
}

}  // namespace

// One buffer holds the whole file, header first and then the pixels.
BmpFile::BmpFile(int width, int height, size_t stride, size_t size)
    : width_(width), height_(height), stride_(stride), size_(size), bytes_(new uint8_t[size]) {}

uint8_t* BmpFile::pixels() {
    return bytes_.get() + HeaderSize;
}

Result<BmpFile> BmpFile::create(int width, int height) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return Status::failure("the picture's size is out of range");
    // Each row is padded to a multiple of 4 bytes. Width 1921 needs 5763 bytes, which rounds up to
    // (5763 + 3) / 4 * 4 = 5764. Width 1920 needs 5760 bytes and gets no padding.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t imageSize = stride * static_cast<size_t>(height);
    // The size fields are 32 bits wide. At the largest sides, 65535 x 65535 needs about 12.9 GB,
    // so this check is what rejects such files.
    if (imageSize > 0xFFFFFFFFu - HeaderSize)
        return Status::failure("the picture is too large for a BMP file");
    BmpFile file(width, height, stride, HeaderSize + imageSize);
    uint8_t* h = file.bytes_.get();
    // Zeroing leaves the compression field at 0 (uncompressed) and the palette counts at 0, since
    // none of them is written below.
    std::memset(h, 0, HeaderSize);
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<uint32_t>(file.size_));
    put32(h + 10, HeaderSize);
    put32(h + 14, 40);
    put32(h + 18, static_cast<uint32_t>(width));
    put32(h + 22, static_cast<uint32_t>(height));  // positive: bottom row first
    put16(h + 26, 1);                              // planes
    put16(h + 28, 24);                             // bits per pixel
    put32(h + 34, static_cast<uint32_t>(imageSize));
    put32(h + 38, PixelsPerMetre);
    put32(h + 42, PixelsPerMetre);
    // Each row's padding bytes are zeroed so that the file contains no uninitialised memory.
    const size_t used = static_cast<size_t>(width) * 3;
    if (used != stride) {
        for (int y = 0; y < height; ++y) std::memset(file.row(y) + used, 0, stride - used);
    }
    return file;
}

// No fsync: the picture is a display copy of a DICOM file that stays where it is. The rename
// already keeps readers from ever seeing half a file; syncing would only guard against a power
// cut, at the cost of waiting for the disk on every picture shown.
Status BmpFile::save(const char* path) const {
    const std::string target(path);
    // The temporary file is created in the target's own folder, so the rename stays on one file
    // system. Without a slash, the folder is empty, and the name is relative like the target.
    const size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // The static counter is shared by all threads and calls, and the process id separates
    // processes. Together they keep concurrent saves from picking the same name.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = folder + ".BmpToDcm-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(serial++) + ".tmp";
        // O_EXCL never opens an existing file. A name that is already taken is skipped, up to 100
        // tries.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return Status::failure(systemError("cannot write " + target, errno));
        Status written = writeAll(fd, bytes_.get(), size_);
        // A failed close is reported only when the write itself succeeded, so the first error is
        // the one returned.
        if (::close(fd) != 0 && written)
            written = Status::failure(systemError("cannot write " + target, errno));
        // The rename replaces the target in one step, so readers see either the old file or the
        // new one.
        if (written && ::rename(temporary.c_str(), target.c_str()) != 0)
            written = Status::failure(systemError("cannot write " + target, errno));
        // Any failure removes the temporary file, leaving the target as it was.
        if (!written)
            ::unlink(temporary.c_str());
        return written;
    }
    return Status::failure("cannot find a free temporary name beside " + target);
}

}  // namespace kadrix::bmptodcm
