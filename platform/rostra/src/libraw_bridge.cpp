/*
 * Opens a raw camera file with LibRaw, refuses one whose image data is said to start outside the
 * file, unpacks it, and copies the visible area into a malloc'd buffer that MainImage then holds.
 * The result is 0 or a VREL_ERR code: MEMORY when an allocation fails, FILE when opening, the
 * offset check or unpacking fails, and LAYOUT when the unpacked sizes don't fit the raw frame.
 */
#include "libraw_bridge.h"

#include <libraw/libraw.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "rostra/vrel_entry.h"

namespace kadrix::rostra {

int readMainImage(const char* path, MainImage& image) {
    // LibRaw's state is large: it lives on the heap.
    std::unique_ptr<LibRaw> raw(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    if (!raw)
        return VREL_ERR_MEMORY;
    const int opened = raw->open_file(path);
    if (opened == LIBRAW_UNSUFFICIENT_MEMORY)
        return VREL_ERR_MEMORY;
    if (opened != LIBRAW_SUCCESS)
        return VREL_ERR_FILE;
    // LibRaw would read an image that starts beyond the end of the file as zeros (or whatever a
    // wild seek finds): a file that places its data outside itself is damaged.
    const auto& internal = *raw->get_internal_data_pointer();
    const INT64 offset = internal.unpacker_data.data_offset;
    // Without an input stream the size counts as 0, so the check below refuses the file.
    const INT64 fileSize = internal.internal_data.input ? internal.internal_data.input->size() : 0;
    if (offset < 0 || offset >= fileSize)
        return VREL_ERR_FILE;
    const int unpacked = raw->unpack();
    if (unpacked == LIBRAW_UNSUFFICIENT_MEMORY)
        return VREL_ERR_MEMORY;
    if (unpacked != LIBRAW_SUCCESS)
        return VREL_ERR_FILE;

    const libraw_rawdata_t& data = raw->imgdata.rawdata;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    const unsigned short* first = nullptr;
    unsigned samples = 0;
    // Plain raw data has one 16-bit sample per pixel, while the three- and four-colour buffers
    // interleave that many; the first buffer present wins.
    if (data.raw_image) {
        first = data.raw_image;
        samples = 1;
    } else if (data.color3_image) {
        first = &data.color3_image[0][0];
        samples = 3;
    } else if (data.color4_image) {
        first = &data.color4_image[0][0];
        samples = 4;
    }
    // Margins plus visible size must lie within the raw frame, or the row copies below would read
    // past the buffer.
    if (!first || sizes.width == 0 || sizes.height == 0 || sizes.raw_pitch == 0 ||
        sizes.left_margin + sizes.width > sizes.raw_width ||
        sizes.top_margin + sizes.height > sizes.raw_height)
        return VREL_ERR_LAYOUT;

    // The visible area, without the sensor's masked margins.
    const std::size_t rowBytes = std::size_t{sizes.width} * samples * sizeof(unsigned short);
    auto* pixels = static_cast<unsigned char*>(std::malloc(rowBytes * sizes.height));
    if (!pixels)
        return VREL_ERR_MEMORY;
    const auto* base = reinterpret_cast<const unsigned char*>(first);
    for (unsigned y = 0; y < sizes.height; ++y) {
        // raw_pitch is in bytes, hence the byte arithmetic: with width 32, one sample and
        // left_margin 2, each row copies 64 bytes starting 4 bytes into its raw row.
        const unsigned char* row =
            base + std::size_t{sizes.top_margin + y} * sizes.raw_pitch +
            std::size_t{sizes.left_margin} * samples * sizeof(unsigned short);
        std::memcpy(pixels + y * rowBytes, row, rowBytes);
    }
    image.width = sizes.width;
    image.height = sizes.height;
    image.bits = static_cast<std::int32_t>(16 * samples);
    image.offset = static_cast<std::uint32_t>(offset);
    // The buffer comes from malloc, so whoever receives it releases it with free.
    image.pixels = pixels;
    return 0;
}

}  // namespace kadrix::rostra
