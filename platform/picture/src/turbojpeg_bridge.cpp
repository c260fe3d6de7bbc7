// TurboJPEG compression and decompression of BGR rows.
#include "turbojpeg_bridge.h"

#include <cassert>
#include <memory>
#include <string>

#include <turbojpeg.h>

namespace kadrix::platform::turbojpeg {

namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// Four-component files store their inks inverted, as print programs write them (libjpeg hands
// them over as stored, YCCK turned into CMYK): each channel scaled by the black channel, the
// conversion Qt applies to such files.
void cmykToBgr(const uint8_t* cmyk, int width, int height, Bitmap& bitmap) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = cmyk + size_t(y) * size_t(width) * 4;
        uint8_t* out = bitmap.row(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned k = in[3];
            out[0] = static_cast<uint8_t>(k * in[2] / 255);
            out[1] = static_cast<uint8_t>(k * in[1] / 255);
            out[2] = static_cast<uint8_t>(k * in[0] / 255);
        }
    }
}

}  // namespace

Result<std::vector<uint8_t>> compressBgr(const uint8_t* pixels, int width, int height,
                                         size_t stride, int quality) {
    assert(quality >= 1 && quality <= 100);
    std::unique_ptr<void, HandleCloser> handle(tjInitCompress());
    if (!handle)
        return Status::failure(std::string("JPEG codec: ") + tjGetErrorStr2(nullptr));
    // Full chroma at the top qualities: whoever asks for them wants fine colour edges kept.
    const int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle.get(), pixels, width, static_cast<int>(stride), height,
                               TJPF_BGR, &out, &size, subsampling, quality, TJFLAG_ACCURATEDCT);
    std::unique_ptr<unsigned char, BufferFree> owned(out);
    if (rc != 0) {
        return Status::failure(std::string("JPEG compression failed: ") +
                               tjGetErrorStr2(handle.get()));
    }
    return std::vector<uint8_t>(out, out + size);
}

Result<Bitmap> decompressBgr(const uint8_t* data, size_t size, int minWidth, int minHeight) {
    std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
    if (!handle)
        return Status::failure(std::string("JPEG codec: ") + tjGetErrorStr2(nullptr));
    if (size > 0xFFFFFFFFu)
        return Status::failure("the JPEG stream is too long");
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), data, static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colourspace) != 0) {
        return Status::failure(std::string("not a readable JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    // A reduced decode still holds the whole picture's coefficients when the file is
    // progressive: a header beyond the limits would cost gigabytes however small the result.
    if (int64_t{width} * height > Bitmap::MaxPixels) {
        return Status::failure("picture size " + std::to_string(width) + " x " +
                               std::to_string(height) + " is out of range");
    }
    // The strongest of the decoder's own reductions that keeps the size asked for.
    for (const int denominator : {8, 4, 2}) {
        const int w = (width + denominator - 1) / denominator;
        const int h = (height + denominator - 1) / denominator;
        if (minWidth > 0 && minHeight > 0 && w >= minWidth && h >= minHeight) {
            width = w;
            height = h;
            break;
        }
    }
    Result<Bitmap> bitmap = Bitmap::create(width, height);
    if (!bitmap)
        return bitmap;
    const bool fourComponents = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    std::vector<uint8_t> cmyk;
    if (fourComponents)
        cmyk.resize(size_t(width) * 4 * size_t(height));
    unsigned char* out = fourComponents ? cmyk.data() : bitmap.value().row(0);
    const int pitch = fourComponents ? width * 4 : static_cast<int>(bitmap->stride());
    // Every warning fails: a stream cut short or corrupt would leave invented pixels behind.
    if (tjDecompress2(handle.get(), data, static_cast<unsigned long>(size), out, width, pitch,
                      height, fourComponents ? TJPF_CMYK : TJPF_BGR,
                      TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING) != 0) {
        return Status::failure(std::string("damaged JPEG: ") + tjGetErrorStr2(handle.get()));
    }
    if (fourComponents)
        cmykToBgr(cmyk.data(), width, height, bitmap.value());
    return bitmap;
}

}  // namespace kadrix::platform::turbojpeg
