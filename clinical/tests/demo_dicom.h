// A small DICOM file for the tests of the windows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kadrix/platform/picture_api.h"

namespace kadrix::testing {

// A small uncompressed DICOM picture, `width` x 8, made with DCMTK's img2dcm from a bitmap.
inline std::filesystem::path writeDemoDicom(const std::filesystem::path& file, int width = 16) {
    std::filesystem::create_directories(file.parent_path());
    KxBitmap* bitmap = kx_bitmap_create(width, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width * 3; ++x)
            kx_bitmap_row(bitmap, y)[x] = static_cast<unsigned char>(x * 5 + y * 20);
    const std::string bmp = file.string() + ".bmp";
    kx_bitmap_save_bmp(bitmap, bmp.c_str());
    kx_bitmap_free(bitmap);
    const std::string command = "img2dcm -q -i BMP '" + bmp + "' '" + file.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::filesystem::remove(bmp);
    return file;
}

}  // namespace kadrix::testing
