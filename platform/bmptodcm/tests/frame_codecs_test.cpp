// The RLE decoder and the JPEG header walk on hand-made bytes: what intact encoders write is
// accepted, everything that strays outside the frame is refused.
#include "frame_codecs.h"

#include <gtest/gtest.h>

#include <vector>

namespace kadrix::bmptodcm {
namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so a copy is extended and returned and the caller's bytes
// stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A fragment: the 64-byte header with the segment offsets, then the segments.
Bytes rleFragment(const std::vector<Bytes>& segments, std::vector<uint32_t> offsets = {}) {
    // The header is sixteen little-endian 32-bit words: the segment count, then the offsets, with
    // unused words left zero.
    Bytes out(64, 0);
    uint32_t at = 64;
    for (size_t i = 0; i < segments.size(); ++i) {
        // Offsets the caller did not give are filled with the running position; two 6-byte
        // segments get 64 and 70. Given offsets are used as they stand.
        if (offsets.size() <= i)
            offsets.push_back(at);
        at += static_cast<uint32_t>(segments[i].size());
    }
    // Writes a word at a header index, least significant byte first.
    const auto put = [&](size_t index, uint32_t value) {
        for (int b = 0; b < 4; ++b) out[index * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
    };
    put(0, static_cast<uint32_t>(segments.size()));
    for (size_t i = 0; i < offsets.size(); ++i) put(i + 1, offsets[i]);
    for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
    return out;
}

// Each case decodes a 2 x 3 frame. In the exact segment, 0x02 copies the next 3 bytes and 0xFE
// repeats 20 three times: 6 bytes, one frame. 0xFD would repeat 4 times, giving 7 bytes. One
// trailing byte is accepted as padding, but a complete code after the frame is refused.
TEST(RleFrame, DecodesWhatEncodersWriteAndRefusesTheRest) {
    // 2 x 3 pixels: literal 10 11 12, then 20 three times.
    const Bytes exact = {0x02, 10, 11, 12, 0xFE, 20};
    struct Case {
        const char* what;
        Bytes fragment;
        bool decodes;
    };
    const Case cases[] = {
        {"exact", rleFragment({exact}), true},
        {"a pad byte after the frame", rleFragment({exact + Bytes{0x00}}), true},
        {"no-op codes", rleFragment({Bytes{0x80} + exact + Bytes{0x80, 0x80}}), true},
        {"a run past the frame", rleFragment({{0x02, 10, 11, 12, 0xFD, 20}}), false},
        {"more runs after the frame", rleFragment({exact + Bytes{0x00, 7}}), false},
        {"a segment cut short", rleFragment({{0x02, 10, 11, 12, 0xFE}}), false},
        {"a literal cut short", rleFragment({{0x05, 10, 11, 12}}), false},
        {"no segment data", rleFragment(std::vector<Bytes>{Bytes{}}), false},
        {"an offset inside the header", rleFragment({exact}, {60}), false},
        {"an offset past the fragment", rleFragment({exact}, {4000}), false},
        {"two segments for one", rleFragment({exact, exact}), false},
        {"only a header", Bytes(10, 0), false},
    };
    for (const Case& c : cases) {
        // The 0xAA fill shows any byte the decoder left unwritten.
        Bytes out(6, 0xAA);
        const platform::Status s = decodeRleFrame(c.fragment, 2, 3, 1, 1, false, out.data());
        EXPECT_EQ(bool(s), c.decodes) << c.what << ": " << s.message();
        if (c.decodes) {
            EXPECT_EQ(out, (Bytes{10, 11, 12, 20, 20, 20})) << c.what;
        }
    }
}

// Segments carry each sample's high byte first, and the output is little-endian: sample 0 of pixel
// 0 is 0x1256, written as 56 12. Interleaved output alternates the samples of each pixel, while
// by-plane output puts all of sample 0 before sample 1.
TEST(RleFrame, LaysOutSegmentsAsLittleEndianSamplesInterleavedOrByPlane) {
    // Two pixels of two 16-bit samples: segments are sample 0 high, sample 0 low, sample 1 ...
    const Bytes fragment = rleFragment(
        {{0x01, 0x12, 0x34}, {0x01, 0x56, 0x78}, {0x01, 0x9A, 0xBC}, {0x01, 0xDE, 0xF0}});
    Bytes interleaved(8), byPlane(8);
    ASSERT_TRUE(decodeRleFrame(fragment, 1, 2, 2, 2, false, interleaved.data()));
    ASSERT_TRUE(decodeRleFrame(fragment, 1, 2, 2, 2, true, byPlane.data()));
    EXPECT_EQ(interleaved, (Bytes{0x56, 0x12, 0xDE, 0x9A, 0x78, 0x34, 0xF0, 0xBC}));
    EXPECT_EQ(byPlane, (Bytes{0x56, 0x12, 0x78, 0x34, 0xDE, 0x9A, 0xF0, 0xBC}));
}

// Every stream that should be found contains the same frame header, so each success is checked
// against the same values.
TEST(JpegFrameHeader, IsFoundPastEveryKindOfMarkerAndNeverLoops) {
    const Bytes sof = {0xFF, 0xC1, 0x00, 0x0B, 12, 0x01, 0x00, 0x02, 0x00, 0x01, 1, 0x11, 0};
    const Bytes jfif = {0xFF, 0xE0, 0x00, 0x07, 'J', 'F', 'I', 'F', 0};
    const Bytes soi = {0xFF, 0xD8};
    struct Case {
        const char* what;
        Bytes stream;
        bool found;
    };
    const Case cases[] = {
        {"plain", soi + sof, true},
        {"after JFIF, fill bytes and TEM", soi + jfif + Bytes{0xFF, 0xFF, 0xFF, 0x01} + sof, true},
        // Fill bytes, then TEM and bytes that are no marker: a scan that does not move on TEM
        // never ends here.
        {"fill bytes, TEM, then garbage", soi + Bytes{0xFF, 0xFF, 0xFF, 0x01, 0x11, 0x00} + sof,
         false},
        {"a segment longer than the stream", soi + Bytes{0xFF, 0xDB, 0x40, 0x00, 1, 2}, false},
        {"a frame header cut short", soi + Bytes{0xFF, 0xC0, 0x00, 0x05, 8, 0, 1}, false},
        {"scan data before any frame header", soi + Bytes{0xFF, 0xDA, 0x00, 0x02} + sof, false},
        {"no start of image", sof, false},
    };
    // The message is printed with each case, so a wrong result names the case that failed.
    for (const Case& c : cases) {
        const platform::Result<JpegFrameHeader> h = readJpegFrameHeader(c.stream);
        EXPECT_EQ(bool(h), c.found) << c.what << ": " << h.message();
        if (h) {
            EXPECT_EQ(h->precision, 12) << c.what;
            EXPECT_EQ(h->height, 256) << c.what;
            EXPECT_EQ(h->width, 512) << c.what;
            EXPECT_EQ(h->components, 1) << c.what;
            EXPECT_EQ(h->process, JpegFrameHeader::Process::Sequential) << c.what;
        }
    }
}

}  // namespace
}  // namespace kadrix::bmptodcm
