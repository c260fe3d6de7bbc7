// Decoders of one compressed DICOM frame that trust nothing in it: a bounded reader of the JPEG
// frame header, libjpeg-turbo for 8-bit DCT frames, and a bounds-checked RLE decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "kadrix/platform/status.h"

namespace kadrix::bmptodcm {

struct JpegFrameHeader {
    enum class Process { Sequential, Progressive, Lossless, Other };
    Process process = Process::Other;
    int precision = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    bool jfif = false;  // an APP0 "JFIF" marker came before the frame header
};

// Reads markers up to the first frame header; every step moves forward, so damaged data ends
// the walk at the end of the stream at the latest.
platform::Result<JpegFrameHeader> readJpegFrameHeader(std::span<const uint8_t> stream);

// Where decoded rows go: row y starts at first + y * step (a negative step fills bottom-up).
struct RowTarget {
    uint8_t* first = nullptr;
    ptrdiff_t step = 0;
};

enum class JpegColour {
    AsStored,    // the stored components, unconverted
    YcbcrToRgb,  // three components read as YCbCr, written R, G, B
    YcbcrToBgr,  // the same, written B, G, R
    RgbToBgr,    // three components read as R, G, B, written B, G, R
};

// Decodes an 8-bit DCT frame with libjpeg-turbo. Any warning of the decoder about corrupt data
// is a failure, as is a frame that is not width x height with the given components.
platform::Status decodeJpeg8(std::span<const uint8_t> stream, const JpegFrameHeader& header,
                             JpegColour colour, RowTarget target);

// Checks one RLE frame's header against the picture before its buffer is made: the segment
// count, offsets rising inside the fragment, and every segment long enough to fill the frame.
platform::Status checkRleFrame(std::span<const uint8_t> fragment, int rows, int columns,
                               int samplesPerPixel, int bytesPerSample);

// Decodes one RLE frame (its 64-byte header and segments) into the little-endian samples of
// `out`, which holds rows x columns x samples x bytesPerSample bytes: interleaved, or one plane
// per sample when `byPlane`. Every segment must decode to exactly one byte per pixel.
platform::Status decodeRleFrame(std::span<const uint8_t> fragment, int rows, int columns,
                                int samplesPerPixel, int bytesPerSample, bool byPlane,
                                uint8_t* out);

}  // namespace kadrix::bmptodcm
