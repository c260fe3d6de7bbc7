/*
 * Decodes a JPEG file through libjpeg into a caller's buffer as packed 4:2:2 YCbCr, two bytes per
 * pixel. A Session owns the open file, the decompress struct and the error hooks. open reads only
 * the header and fills header_. readPacked422 then decodes into the buffer and closes the session
 * whether it succeeds or not, so each read needs its own open. libjpeg errors and damage warnings
 * longjmp back to guarded, which reports them as DataError.
 */
#include "libjpeg_bridge.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
// After jpeglib.h: its configuration decides which warnings jerror.h names.
#include <jerror.h>

namespace kadrix::ijl15 {

struct JpegReader::Session {
    jpeg_decompress_struct cinfo;
    struct Errors {
        // Must stay the first member of Errors, because onError reads the err pointer as the whole
        // Errors.
        jpeg_error_mgr manager;
        std::jmp_buf jump;
        char message[JMSG_LENGTH_MAX];
    } errors;
    std::FILE* file = nullptr;
    // Set once jpeg_create_decompress has run, so close destroys the struct only then, even after
    // a jump out of readHeader.
    bool created = false;
    // Inputs of the decoding step (the guarded steps take nothing else).
    unsigned char* destination = nullptr;
    std::size_t stride = 0;
    Conversion conversion = Conversion::ToYCbCr;
};

namespace {

using Session = JpegReader::Session;

// Keeps libjpeg's text in errors->message, then jumps to the setjmp in guarded; control never
// returns to libjpeg.
[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<Session::Errors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings about damaged data (a truncated file, bad codes, stray bytes in the entropy-coded
// data) would leave invented pixels behind: they fail the decode. The others (an unknown JFIF
// revision or Adobe transform, a bad ICC marker) leave the pixels as the file holds them.
void onMessage(j_common_ptr cinfo, int level) {
    // In libjpeg a level of 0 or more is a trace message; only -1 is a warning.
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_NOT_SEQUENTIAL:
        case JWRN_BOGUS_PROGRESSION:
            onError(cinfo);
            break;
        default:
            break;
    }
}

// The one place libjpeg may jump back to. Steps hold no objects with destructors.
bool guarded(Session& s, void (*step)(Session&)) {
    // setjmp returns nonzero when onError jumps back. The step is then abandoned mid-way, and the
    // caller must close the session.
    if (setjmp(s.errors.jump))
        return false;
    step(s);
    return true;
}

void readHeader(Session& s) {
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    jpeg_stdio_src(&s.cinfo, s.file);
    jpeg_read_header(&s.cinfo, TRUE);
}

// Stored by memcpy; on a little-endian machine the bytes land as y0, cb, y1, cr.
inline std::uint32_t pack(unsigned y0, unsigned cb, unsigned y1, unsigned cr) {
    return y0 | (cb << 8) | (y1 << 16) | (cr << 24);
}

inline unsigned clampByte(int value) {
    return static_cast<unsigned>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// JFIF full-range conversion, 16-bit fixed point.
inline void rgbToYCbCr(const JSAMPLE* p, unsigned& y, unsigned& cb, unsigned& cr) {
    const int r = p[0], g = p[1], b = p[2];
    // The weights sum to 65536, so white (255, 255, 255) gives y = (65536*255 + 32768) >> 16 =
    // 255. The Cb and Cr weights sum to zero, so grey gives 0 + 128 = 128.
    y = clampByte((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
    cb = clampByte(((-11059 * r - 21709 * g + 32768 * b + 32768) >> 16) + 128);
    cr = clampByte(((32768 * r - 27439 * g - 5329 * b + 32768) >> 16) + 128);
}

// Chroma of a pair is the mean of its two pixels: exact for 4:2:2 and 4:2:0 files, whose
// samples plain upsampling duplicated.
void packRow(const JSAMPLE* source, int components, bool convertRgb, unsigned width,
             unsigned char* out) {
    // For width 5 there are 2 pairs filling bytes 0..7. The odd last pixel writes only its Y and
    // its Cb at bytes 8 and 9, so a row takes width*2 bytes.
    const unsigned pairs = width / 2;
    if (components == 1) {
        for (unsigned i = 0; i < pairs; ++i) {
            // Grey has no chroma, so both chroma slots get the neutral 128.
            const std::uint32_t group = pack(source[2 * i], 128, source[2 * i + 1], 128);
            std::memcpy(out + 4 * i, &group, 4);
        }
        if (width & 1) {
            out[4 * pairs] = source[width - 1];
            out[4 * pairs + 1] = 128;
        }
        return;
    }
    if (convertRgb) {
        for (unsigned i = 0; i < pairs; ++i) {
            unsigned y0, cb0, cr0, y1, cb1, cr1;
            rgbToYCbCr(source + 6 * i, y0, cb0, cr0);
            rgbToYCbCr(source + 6 * i + 3, y1, cb1, cr1);
            // The mean rounds up: Cb values of 100 and 101 give (100 + 101 + 1) >> 1 = 101.
            const std::uint32_t group = pack(y0, (cb0 + cb1 + 1) >> 1, y1, (cr0 + cr1 + 1) >> 1);
            std::memcpy(out + 4 * i, &group, 4);
        }
        if (width & 1) {
            unsigned y, cb, cr;
            rgbToYCbCr(source + 3 * (width - 1), y, cb, cr);
            out[4 * pairs] = static_cast<unsigned char>(y);
            out[4 * pairs + 1] = static_cast<unsigned char>(cb);
        }
        return;
    }
    // Output is already YCbCr triples, so p[0] and p[3] are the two lumas and p[1]/p[4] and
    // p[2]/p[5] the chromas.
    for (unsigned i = 0; i < pairs; ++i) {
        const JSAMPLE* p = source + 6 * i;
        const std::uint32_t group =
            pack(p[0], (p[1] + p[4] + 1u) >> 1, p[3], (p[2] + p[5] + 1u) >> 1);
        std::memcpy(out + 4 * i, &group, 4);
    }
    if (width & 1) {
        out[4 * pairs] = source[3 * (width - 1)];
        out[4 * pairs + 1] = source[3 * (width - 1) + 1];
    }
}

void decode(Session& s) {
    jpeg_decompress_struct& cinfo = s.cinfo;
    bool convertRgb = false;
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_RGB:
            cinfo.out_color_space = JCS_RGB;
            convertRgb = s.conversion == Conversion::ToYCbCr;
            break;
        default:  // YCbCr, decoded without the round trip through RGB
            cinfo.out_color_space = JCS_YCbCr;
            break;
    }
    // Plain upsampling repeats chroma samples, so each pair's chroma stays the file's own.
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    const unsigned width = cinfo.output_width;
    // At least 8 rows per read, or libjpeg's recommended height when that is larger.
    const JDIMENSION batch = cinfo.rec_outbuf_height > 8 ? cinfo.rec_outbuf_height : 8;
    // The rows live in libjpeg's image pool, which libjpeg releases itself; nothing here frees
    // them.
    JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                 JPOOL_IMAGE, width * components, batch);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline by the rows
        // it returns.
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, batch);
        for (JDIMENSION i = 0; i < got; ++i)
            packRow(rows[i], components, convertRgb, width, s.destination + (first + i) * s.stride);
    }
    jpeg_finish_decompress(&cinfo);
}

Subsampling subsamplingOf(const jpeg_decompress_struct& cinfo) {
    if (cinfo.num_components == 1)
        return Subsampling::None;
    // Only three-component files with 1x1 chroma are classified; luma 2x1 is H2V1 and 2x2 is H2V2.
    if (cinfo.num_components != 3)
        return Subsampling::Other;
    const jpeg_component_info* c = cinfo.comp_info;
    if (c[1].h_samp_factor != 1 || c[1].v_samp_factor != 1 || c[2].h_samp_factor != 1 ||
        c[2].v_samp_factor != 1)
        return Subsampling::Other;
    if (c[0].h_samp_factor == 1 && c[0].v_samp_factor == 1)
        return Subsampling::None;
    if (c[0].h_samp_factor == 2 && c[0].v_samp_factor == 1)
        return Subsampling::H2V1;
    if (c[0].h_samp_factor == 2 && c[0].v_samp_factor == 2)
        return Subsampling::H2V2;
    return Subsampling::Other;
}

StoredColor colorOf(const jpeg_decompress_struct& cinfo) {
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
            return StoredColor::Grey;
        case JCS_YCbCr:
            return StoredColor::YCbCr;
        case JCS_RGB:
            return StoredColor::Rgb;
        default:
            return StoredColor::Other;
    }
}

}  // namespace

JpegReader::JpegReader() = default;

JpegReader::~JpegReader() {
    close();
}

bool JpegReader::isOpen() const {
    return session_ != nullptr;
}

// Can be called any number of times. It also serves as cleanup after a failed guarded step.
void JpegReader::close() {
    if (!session_)
        return;
    if (session_->created)
        jpeg_destroy_decompress(&session_->cinfo);
    if (session_->file)
        std::fclose(session_->file);
    delete session_;
    session_ = nullptr;
}

ReadResult JpegReader::open(const char* path) {
    close();
    path_ = path ? path : "";
    header_ = JpegHeader{};
    // A null path records an empty path_ and fails as FileError.
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return ReadResult::FileError;
    session_ = new (std::nothrow) Session{};
    // The session does not own the file yet, so the file is closed here.
    if (!session_) {
        std::fclose(file);
        return ReadResult::MemoryError;
    }
    session_->file = file;
    // The hooks are installed before the guarded step, so failures while reading the header come
    // back as DataError.
    session_->cinfo.err = jpeg_std_error(&session_->errors.manager);
    session_->errors.manager.error_exit = onError;
    session_->errors.manager.emit_message = onMessage;
    if (!guarded(*session_, readHeader)) {
        close();
        return ReadResult::DataError;
    }
    const jpeg_decompress_struct& cinfo = session_->cinfo;
    header_.width = static_cast<int>(cinfo.image_width);
    header_.height = static_cast<int>(cinfo.image_height);
    header_.components = cinfo.num_components;
    header_.color = colorOf(cinfo);
    header_.subsampling = subsamplingOf(cinfo);
    return ReadResult::Ok;
}

ReadResult JpegReader::readPacked422(unsigned char* destination, std::size_t stride,
                                     Conversion conversion) {
    if (!session_)
        return ReadResult::FileError;
    // A colour model that decode cannot pack is refused before any decoding, and the session ends.
    if (header_.color == StoredColor::Other) {
        close();
        return ReadResult::ColorError;
    }
    session_->destination = destination;
    session_->stride = stride;
    session_->conversion = conversion;
    const bool ok = guarded(*session_, decode);
    // The session always ends here, so a second read needs a fresh open.
    close();
    return ok ? ReadResult::Ok : ReadResult::DataError;
}

}  // namespace kadrix::ijl15
