/*
 * Builds a four-component JPEG in memory with the libjpeg compression API: fills width * height
 * pixels of four ink bytes each, compresses them a scanline at a time into a buffer libjpeg
 * allocates, and returns a copy of it.
 */
#include "cmyk_jpeg.h"

#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace kadrix::platform::test {

std::vector<uint8_t> cmykJpeg(int width, int height) {
    std::vector<uint8_t> inks;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            inks.insert(
                inks.end(),
                {static_cast<uint8_t>(40 + 12 * x), static_cast<uint8_t>(200 - 9 * y),
                 static_cast<uint8_t>(90 + 5 * (x + y)), static_cast<uint8_t>(255 - 7 * x)});
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Forces CMYK storage after the defaults, so the file keeps four stored components without a
    // YCCK transform.
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Each scanline points into `inks` at width * 4 bytes per row.
        JSAMPROW row = inks.data() + size_t(cinfo.next_scanline) * size_t(width) * 4;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    // The buffer came from jpeg_mem_dest, so it is released with free after copying.
    std::free(out);
    return bytes;
}

}  // namespace kadrix::platform::test
