// The JPEG header walk, the libjpeg-turbo decode of an 8-bit frame and the RLE decoder.
#include "frame_codecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstring>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace kadrix::bmptodcm {

using platform::Result;
using platform::Status;

namespace {

// High byte first: for example, bytes 01 02 give 258.
int readBigEndian16(const uint8_t* p) {
    return p[0] << 8 | p[1];
}

bool isFrameHeader(uint8_t marker) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC)
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

JpegFrameHeader::Process processOf(uint8_t marker) {
    switch (marker) {
        // C0 (baseline) and C1 (extended) are both sequential.
        case 0xC0:
        case 0xC1:
            return JpegFrameHeader::Process::Sequential;
        case 0xC2:
            return JpegFrameHeader::Process::Progressive;
        case 0xC3:
            return JpegFrameHeader::Process::Lossless;
        default:
            return JpegFrameHeader::Process::Other;  // hierarchical or arithmetic
    }
}

}  // namespace

// Walks the marker segments after SOI until a frame header, noting a JFIF APP0 on the way. It
// gives up at EOI or SOS, or when the data runs out. Only the fields up to the component count are
// read; the component list is only checked for length.
Result<JpegFrameHeader> readJpegFrameHeader(std::span<const uint8_t> s) {
    if (s.size() < 4 || s[0] != 0xFF || s[1] != 0xD8)
        return Status::failure("the JPEG frame does not start with a start-of-image marker");
    JpegFrameHeader header;
    size_t at = 2;
    // at always sits on a marker's FF. Each pass moves past one fill byte, one marker without a
    // length, or one whole segment.
    while (at + 1 < s.size()) {
        if (s[at] != 0xFF)
            return Status::failure("the JPEG frame holds bytes where a marker belongs");
        const uint8_t marker = s[at + 1];
        if (marker == 0xFF) {  // fill byte
            at += 1;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // TEM, RSTn, SOI: no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || marker == 0x00)
            break;  // end of image or scan data before any frame header
        if (at + 4 > s.size())
            break;
        // The length counts its own two bytes but not the marker, so a segment spans 2 + length
        // bytes: length 16 at position 2 ends at 20.
        const size_t length = static_cast<size_t>(readBigEndian16(&s[at + 2]));
        if (length < 2 || at + 2 + length > s.size())
            return Status::failure("a JPEG marker segment runs past the end of the frame");
        const uint8_t* body = &s[at + 4];
        // The identifier is five bytes including its terminating zero; 7 covers those five and the
        // length field.
        if (marker == 0xE0 && length >= 7 && std::memcmp(body, "JFIF\0", 5) == 0)
            header.jfif = true;
        if (isFrameHeader(marker)) {
            // A frame header holds precision (1 byte), height (2), width (2) and components (1),
            // then 3 bytes per component; 8 covers the fixed part plus the length field.
            if (length < 8)
                return Status::failure("the JPEG frame header is cut short");
            header.process = processOf(marker);
            header.precision = body[0];
            header.height = readBigEndian16(body + 1);
            header.width = readBigEndian16(body + 3);
            header.components = body[5];
            if (length < 8 + 3 * static_cast<size_t>(header.components))
                return Status::failure("the JPEG frame header is cut short");
            return header;
        }
        at += 2 + length;
    }
    return Status::failure("the JPEG frame has no frame header");
}

namespace {

// manager must stay the first member, because the callbacks cast info->err back to ErrorGuard.
// message keeps the text of the fatal error or of the first warning.
struct ErrorGuard {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool damaged = false;
    char message[JMSG_LENGTH_MAX] = {};
};

// Used as libjpeg's error_exit: formats the message, then jumps back to guardedDecode instead of
// returning into libjpeg.
[[noreturn]] void failHard(j_common_ptr info) {
    auto* guard = reinterpret_cast<ErrorGuard*>(info->err);
    (*info->err->format_message)(info, guard->message);
    std::longjmp(guard->jump, 1);
}

// Warnings (level -1) say the data is corrupt; remembering the first one is enough. Two are
// about markers only and leave the picture intact.
void noteMessage(j_common_ptr info, int level) {
    auto* guard = reinterpret_cast<ErrorGuard*>(info->err);
    const int code = info->err->msg_code;
    // Levels 0 and above are trace or informational messages and are ignored.
    if (level >= 0 || guard->damaged || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM)
        return;
    guard->damaged = true;
    (*info->err->format_message)(info, guard->message);
}

// Everything runDecode needs, in a trivially destructible struct, so a longjmp skips no
// destructors. sizeMismatch is written back to the caller.
struct DecodeJob {
    const uint8_t* data;
    unsigned long size;
    J_COLOR_SPACE stored;
    J_COLOR_SPACE output;
    int width;
    int height;
    int components;
    RowTarget target;
    bool sizeMismatch;
};

// Plain C calls on trivially destructible state only: libjpeg may leave this by longjmp.
void runDecode(jpeg_decompress_struct& info, DecodeJob& job) {
    jpeg_mem_src(&info, job.data, job.size);
    jpeg_read_header(&info, TRUE);
    // Setting both spaces after the header overrides what the markers implied. JCS_UNKNOWN for
    // both, the AsStored case, turns conversion off.
    info.jpeg_color_space = job.stored;
    info.out_color_space = job.output;
    jpeg_start_decompress(&info);
    // The check comes before any row is written, so a stream whose size differs never writes past
    // the caller's buffer.
    if (static_cast<int>(info.output_width) != job.width ||
        static_cast<int>(info.output_height) != job.height ||
        info.output_components != job.components) {
        job.sizeMismatch = true;
        return;
    }
    // At most 16 rows per call. Row y goes to first + y * step, and step may be negative for
    // bottom-up output.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = job.target.first + static_cast<ptrdiff_t>(first + i) * job.target.step;
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            return;  // cannot happen with a memory source; the row check below reports it
    }
    jpeg_finish_decompress(&info);
}

// The one setjmp of libjpeg's error handling.
bool guardedDecode(jpeg_decompress_struct& info, ErrorGuard& guard, DecodeJob& job) {
    // setjmp returns nonzero when failHard jumps back; runDecode's work is then abandoned.
    if (setjmp(guard.jump) != 0)
        return false;
    runDecode(info, job);
    return true;
}

}  // namespace

// colour picks libjpeg's stored and output spaces. The target must hold width*components bytes per
// row for height rows at the given step.
Status decodeJpeg8(std::span<const uint8_t> stream, const JpegFrameHeader& header,
                   JpegColour colour, RowTarget target) {
    if (header.precision != 8)
        return Status::failure("libjpeg-turbo decodes 8-bit frames only");
    DecodeJob job{stream.data(),
                  static_cast<unsigned long>(stream.size()),
                  JCS_UNKNOWN,
                  JCS_UNKNOWN,
                  header.width,
                  header.height,
                  header.components,
                  target,
                  false};
    switch (colour) {
        case JpegColour::AsStored:
            break;  // no colour conversion at all, whatever the stream's markers say
        case JpegColour::YcbcrToRgb:
            job.stored = JCS_YCbCr;
            job.output = JCS_RGB;
            break;
        case JpegColour::YcbcrToBgr:
            job.stored = JCS_YCbCr;
            job.output = JCS_EXT_BGR;
            break;
        case JpegColour::RgbToBgr:
            job.stored = JCS_RGB;
            job.output = JCS_EXT_BGR;
            break;
    }
    if (colour != JpegColour::AsStored && header.components != 3)
        return Status::failure("a colour conversion needs three components");

    jpeg_decompress_struct info{};
    ErrorGuard guard;
    info.err = jpeg_std_error(&guard.manager);
    guard.manager.error_exit = failHard;
    guard.manager.emit_message = noteMessage;
    jpeg_create_decompress(&info);
    const bool finished = guardedDecode(info, guard, job);
    const bool complete = finished && info.output_scanline == info.output_height;
    // The decompressor is destroyed on every path, including after a longjmp.
    jpeg_destroy_decompress(&info);
    // Failures are reported in this order: fatal error, size mismatch, warning, then truncation.
    if (!finished)
        return Status::failure(std::string("the JPEG frame cannot be decoded: ") + guard.message);
    if (job.sizeMismatch)
        return Status::failure("the JPEG frame's size differs from the picture's");
    if (guard.damaged)
        return Status::failure(std::string("the JPEG frame is damaged: ") + guard.message);
    if (!complete)
        return Status::failure("the JPEG frame ends before its last row");
    return {};
}

namespace {

// Low byte first. The last byte is cast first, so shifting it into bit 31 stays unsigned.
uint32_t readLittleEndian32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// PackBits as RLE segments use it: exactly `out.size()` bytes, then at most no-op codes and
// one pad byte.
Status unpackSegment(std::span<const uint8_t> in, std::span<uint8_t> out) {
    size_t from = 0, to = 0;
    while (to < out.size()) {
        if (from >= in.size())
            return Status::failure("an RLE segment ends before the frame is complete");
        // Read as signed: 0..127 copies code+1 literal bytes, -1..-127 repeats the next byte
        // 1-code times, and -128 does nothing. For example, FE 41 gives three bytes of 41.
        const int code = static_cast<int8_t>(in[from++]);
        if (code == -128)
            continue;
        const size_t count = code >= 0 ? static_cast<size_t>(code) + 1 : 1 - code;
        if (count > out.size() - to)
            return Status::failure("an RLE segment decodes to more bytes than the frame holds");
        if (code >= 0) {
            if (count > in.size() - from)
                return Status::failure("an RLE segment ends inside a literal run");
            std::memcpy(&out[to], &in[from], count);
            from += count;
        } else {
            if (from >= in.size())
                return Status::failure("an RLE segment ends inside a repeat run");
            std::memset(&out[to], in[from++], count);
        }
        to += count;
    }
    while (from < in.size() && in[from] == 0x80) ++from;
    if (in.size() - from > 1)
        return Status::failure("an RLE segment decodes to more bytes than the frame holds");
    return {};
}

}  // namespace

namespace {

// The segment offsets of a checked RLE header, the fragment's end after the last.
struct RleSegments {
    // 16 slots: up to 15 segment offsets plus the fragment's end, stored at index count.
    uint32_t count = 0;
    uint32_t offsets[16] = {};
};

Result<RleSegments> readRleHeader(std::span<const uint8_t> fragment, size_t pixels,
                                  int samplesPerPixel, int bytesPerSample) {
    // The header is 16 little-endian 32-bit words: the segment count, then 15 offsets.
    constexpr size_t HeaderSize = 64;
    if (fragment.size() < HeaderSize)
        return Status::failure("the RLE fragment is shorter than its header");
    RleSegments s;
    s.count = readLittleEndian32(fragment.data());
    // One segment per byte of each sample: 8-bit RGB gives 3, 16-bit monochrome gives 2.
    const uint32_t expected = static_cast<uint32_t>(samplesPerPixel * bytesPerSample);
    if (s.count < 1 || s.count > 15 || s.count != expected) {
        return Status::failure("the RLE header announces " + std::to_string(s.count) +
                               " segments where the picture needs " + std::to_string(expected));
    }
    for (uint32_t i = 0; i < s.count; ++i) {
        s.offsets[i] = readLittleEndian32(&fragment[4 + 4 * i]);
        // Offsets must not decrease and must lie within the fragment, so every segment's length
        // below is non-negative.
        const uint32_t floor = i == 0 ? HeaderSize : s.offsets[i - 1];
        if (s.offsets[i] < floor || s.offsets[i] > fragment.size())
            return Status::failure("an RLE segment offset lies outside its fragment");
    }
    s.offsets[s.count] = static_cast<uint32_t>(fragment.size());
    // A run of two bytes makes at most 128: a shorter segment cannot fill the frame.
    const size_t shortest = (pixels + 127) / 128 * 2;
    for (uint32_t i = 0; i < s.count; ++i)
        if (s.offsets[i + 1] - s.offsets[i] < shortest)
            return Status::failure("an RLE segment is too short for the frame");
    return s;
}

size_t pixelsOf(int rows, int columns) {
    return static_cast<size_t>(rows) * static_cast<size_t>(columns);
}

}  // namespace

// Reads only the header and allocates no frame; decodeRleFrame repeats the same check before
// decoding.
Status checkRleFrame(std::span<const uint8_t> fragment, int rows, int columns, int samplesPerPixel,
                     int bytesPerSample) {
    return readRleHeader(fragment, pixelsOf(rows, columns), samplesPerPixel, bytesPerSample)
        .status();
}

Status decodeRleFrame(std::span<const uint8_t> fragment, int rows, int columns, int samplesPerPixel,
                      int bytesPerSample, bool byPlane, uint8_t* out) {
    const size_t pixels = pixelsOf(rows, columns);
    const Result<RleSegments> header =
        readRleHeader(fragment, pixels, samplesPerPixel, bytesPerSample);
    if (!header)
        return header.status();
    const uint32_t segments = header->count;
    const uint32_t* offsets = header->offsets;
    // Holds one segment's bytes, one per pixel, reused for each segment in turn.
    std::vector<uint8_t> plane(pixels);
    for (uint32_t s = 0; s < segments; ++s) {
        Status unpacked =
            unpackSegment(fragment.subspan(offsets[s], offsets[s + 1] - offsets[s]), plane);
        if (!unpacked)
            return unpacked;
        // Segments come most significant byte first; samples are stored little-endian.
        const size_t sample = s / bytesPerSample;
        // For 16-bit monochrome, segment 0 is the high byte, so byte is 1; segment 1 gives byte 0.
        // For 8-bit interleaved RGB, segment 1 is green: sample 1, written at out+1 with a step of
        // 3.
        const size_t byte = bytesPerSample - 1 - s % bytesPerSample;
        const size_t step = byPlane ? bytesPerSample : samplesPerPixel * bytesPerSample;
        uint8_t* to =
            out + byte + (byPlane ? sample * pixels * bytesPerSample : sample * bytesPerSample);
        for (size_t i = 0; i < pixels; ++i, to += step) *to = plane[i];
    }
    return {};
}

}  // namespace kadrix::bmptodcm
