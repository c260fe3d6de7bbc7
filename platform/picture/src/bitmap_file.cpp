// Bitmaps from picture files and to BMP files; the atomic file write every picture save uses.
#include <string>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include "kadrix/platform/picture.h"
#include "turbojpeg_bridge.h"

namespace kadrix::platform {

namespace {

// Passes the path's native bytes through Qt's file-name decoding, so QFile and QSaveFile open the
// same file the std::filesystem path names.
QString fileName(const fs::path& path) {
    return QFile::decodeName(path.native().c_str());
}

// Writes the low 16 bits little-endian with no bounds check, so the caller must size `out` first;
// for example 0x1234 at 2 gives out[2] = 0x34 and out[3] = 0x12.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Two little-endian halves, low half first, so 78 becomes the bytes 4E 00 00 00.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

// 14 + 40 = 54 is the pixel offset bmpBytes writes and the header room saveBmp subtracts from the
// 32-bit limit.
constexpr size_t FileHeaderSize = 14;
constexpr size_t InfoHeaderSize = 40;
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dpi
// One gibibyte; loadReduced refuses larger files before reading them into memory.
constexpr qint64 MaxFileSize = qint64{1} << 30;

// Each char goes through uint8_t first so bytes of 0x80 and up don't sign-extend; there are no
// bounds checks, so callers check the size beforehand.
uint32_t get16(const QByteArray& in, qsizetype at) {
    return static_cast<uint8_t>(in[at]) | static_cast<uint32_t>(static_cast<uint8_t>(in[at + 1]))
                                              << 8;
}

uint32_t get32(const QByteArray& in, qsizetype at) {
    return get16(in, at) | get16(in, at + 2) << 16;
}

// Qt's BMP reader shows a file cut short as a picture with missing rows; an uncompressed BMP
// must hold every row its header announces.
Status checkBmpComplete(const QByteArray& in) {
    // 26 bytes reach the end of the smallest (12-byte) info header, which reads up to offset 25.
    if (in.size() < 26)
        return Status::failure("the BMP header is cut short");
    // Bytes 10..13 give where the pixel rows start; bytes 14..17 give the info header's size,
    // which selects between the two layouts below.
    const uint32_t offset = get32(in, 10);
    const uint32_t infoSize = get32(in, 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    // The 12-byte core header has unsigned 16-bit sides and no compression field, so compression
    // stays 0 and the row-length check applies.
    if (infoSize == 12) {
        width = get16(in, 18);
        height = get16(in, 20);
        bits = get16(in, 24);
    } else if (infoSize >= 40 && in.size() >= 34) {
        width = static_cast<int32_t>(get32(in, 18));
        height = static_cast<int32_t>(get32(in, 22));
        bits = get16(in, 28);
        compression = get32(in, 30);
    } else {
        return Status::failure("the BMP header is damaged");
    }
    // Top-down and bottom-up files hold the same number of rows, so only the magnitude counts;
    // int64_t keeps negation of the lowest int32 value from overflowing.
    height = height < 0 ? -height : height;
    // In int64_t, width * height cannot overflow even for two 32-bit sides; a 65535 x 65535 header
    // is refused here.
    if (width < 1 || height < 1 || width > Bitmap::MaxSide || height > Bitmap::MaxSide ||
        width * height > Bitmap::MaxPixels) {
        return Status::failure("the BMP size " + std::to_string(width) + " x " +
                               std::to_string(height) + " is out of range");
    }
    constexpr uint32_t Uncompressed = 0, BitFields = 3, AlphaBitFields = 6;
    if (compression != Uncompressed && compression != BitFields && compression != AlphaBitFields) {
        return {};  // run-length data has no fixed size; Qt checks it
    }
    // Rows are padded to whole 4-byte words: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    // Widening `offset` keeps the sum from wrapping; a 7 x 5 24-bit file needs 54 + 24 * 5 = 174
    // bytes, so one cut at 84 fails.
    if (int64_t{offset} + stride * height > in.size()) {
        return Status::failure("the BMP file is cut short");
    }
    return {};
}

Result<Bitmap> decodeWithQt(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    // Reading from a QBuffer means the format can only come from the bytes, never from a file
    // name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return Status::failure(reader.errorString().toStdString());
    return Bitmap::fromImage(image);
}

// Routes by leading bytes: the three bytes that open a JPEG stream go to TurboJPEG with the size
// hint, "BM" gets the completeness check before Qt, and everything else goes straight to Qt.
// minWidth and minHeight only affect JPEGs.
Result<Bitmap> decodePicture(const QByteArray& bytes, int minWidth, int minHeight) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (bytes.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return turbojpeg::decompressBgr(data, static_cast<size_t>(bytes.size()), minWidth,
                                        minHeight);
    }
    if (bytes.startsWith("BM")) {
        if (Status complete = checkBmpComplete(bytes); !complete)
            return complete;
    }
    return decodeWithQt(bytes);
}

}  // namespace

Result<Bitmap> Bitmap::load(const fs::path& file) {
    // Zero sizes leave decompressBgr without any reduction.
    return loadReduced(file, 0, 0);
}

Result<Bitmap> Bitmap::loadReduced(const fs::path& file, int width, int height) {
    QFile in(fileName(file));
    if (!in.open(QIODevice::ReadOnly)) {
        return Status::failure("cannot open the picture " + file.string() + ": " +
                               in.errorString().toStdString());
    }
    // Checked before readAll, so an oversized file is never loaded whole.
    if (in.size() > MaxFileSize)
        return Status::failure("the picture " + file.string() + " is too large");
    const QByteArray bytes = in.readAll();
    Result<Bitmap> bitmap = decodePicture(bytes, width, height);
    if (!bitmap)
        return Status::failure("cannot read the picture " + file.string() + ": " +
                               bitmap.message());
    return bitmap;
}

// Reuses stride_ as the BMP row stride, which relies on the bitmap already padding rows to 4
// bytes; a 3 x 2 picture yields 54 + 2 * 12 = 78 bytes, and an empty one yields no bytes.
std::vector<uint8_t> Bitmap::bmpBytes() const {
    if (isEmpty())
        return {};
    const size_t imageSize = stride_ * static_cast<size_t>(height_);
    const size_t offset = FileHeaderSize + InfoHeaderSize;
    // Zero-filled, so the reserved bytes and the palette counts at 46..53 stay 0 without being
    // written.
    std::vector<uint8_t> out(offset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, static_cast<uint32_t>(offset));
    put32(out, 14, InfoHeaderSize);
    put32(out, 18, static_cast<uint32_t>(width_));
    put32(out, 22, static_cast<uint32_t>(height_));  // positive: bottom row first
    put16(out, 26, 1);                               // planes
    put16(out, 28, 24);                              // bits per pixel
    put32(out, 30, 0);                               // no compression
    put32(out, 34, static_cast<uint32_t>(imageSize));
    put32(out, 38, PixelsPerMetre);
    put32(out, 42, PixelsPerMetre);
    uint8_t* pixels = out.data() + offset;
    // File row y receives bitmap row height_ - 1 - y, which makes the file bottom-up, and the
    // whole stride is copied, padding included.
    for (int y = 0; y < height_; ++y) {
        std::copy_n(row(height_ - 1 - y), stride_, pixels + static_cast<size_t>(y) * stride_);
    }
    return out;
}

Status Bitmap::saveBmp(const fs::path& file) const {
    if (isEmpty())
        return Status::failure("an empty picture cannot be saved");
    // A 65535 x 4096 picture already passes the 4 GiB a BMP header can describe.
    if (stride_ * static_cast<size_t>(height_) > 0xFFFFFFFFu - FileHeaderSize - InfoHeaderSize) {
        return Status::failure("the picture is too large for a BMP file");
    }
    std::vector<uint8_t> bytes;
    // A picture close to the limit can still fail to allocate; bad_alloc becomes an ordinary
    // failure.
    try {
        bytes = bmpBytes();
    } catch (const std::bad_alloc&) {
        return Status::failure("not enough memory to write " + file.string());
    }
    return writeFileAtomically(file, bytes.data(), bytes.size());
}

// QSaveFile writes to a separate file that commit() puts in place, so the target keeps either its
// old contents or the whole new bytes. A short write skips commit() through the ||, the reason is
// read before cancelWriting(), and both failures return it.
Status writeFileAtomically(const fs::path& file, const void* data, size_t size) {
    if (file.empty())
        return Status::failure("no file name");
    QSaveFile out(fileName(file));
    if (!out.open(QIODevice::WriteOnly)) {
        return Status::failure("cannot write " + file.string() + ": " +
                               out.errorString().toStdString());
    }
    if (out.write(static_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size) ||
        !out.commit()) {
        const std::string reason = out.errorString().toStdString();
        out.cancelWriting();
        return Status::failure("cannot write " + file.string() + ": " + reason);
    }
    return {};
}

}  // namespace kadrix::platform
