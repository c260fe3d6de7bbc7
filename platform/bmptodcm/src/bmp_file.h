// A 24-bit BMP held as the bytes of its file, so that a decoder writes the rows in place and the
// file is written without another copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kadrix/platform/status.h"

namespace kadrix::bmptodcm {

class BmpFile {
  public:
    // Fails for a side below 1 or a picture a BMP header cannot describe. The pixels are not
    // cleared: every row must be written; the padding of each row is zero.
    static platform::Result<BmpFile> create(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // Row y of the picture, top row 0; pixels in blue, green, red order.
    uint8_t* row(int y) { return pixels() + static_cast<ptrdiff_t>(height_ - 1 - y) * stride_; }
    // The distance from one picture row to the next below it (negative: the file is bottom-up).
    ptrdiff_t rowStep() const { return -static_cast<ptrdiff_t>(stride_); }

    // Written under a temporary name in the target's folder and renamed over `path`, whose
    // bytes are used as given. On failure the target is as it was.
    platform::Status save(const char* path) const;

  private:
    BmpFile(int width, int height, size_t stride, size_t size);
    uint8_t* pixels();

    int width_ = 0;
    int height_ = 0;
    size_t stride_ = 0;
    size_t size_ = 0;
    std::unique_ptr<uint8_t[]> bytes_;
};

}  // namespace kadrix::bmptodcm
