// "Rostra.dll" over any file, as the camera library calls it: a main image that decodes has the
// size it reports, and its data starts inside the file.
#include <cstdint>
#include <cstdlib>

#include "rostra/vrel_entry.h"
#include "scratch_file.h"

extern "C" int GetVrel2MainImage(const char* path, uint32_t* width, uint32_t* height, int32_t* bits,
                                 uint32_t* offset, unsigned char** data);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kadrix::fuzz::ScratchFile file(".dng");
    file.write(data, size);
    uint32_t width = 0, height = 0, offset = 0;
    int32_t bits = 0;
    unsigned char* pixels = nullptr;
    if (GetVrel2MainImage(file.path().c_str(), &width, &height, &bits, &offset, &pixels) != 0)
        return 0;
    if (!pixels || offset >= size || width == 0 || height == 0 || bits % 16 != 0)
        std::abort();
    volatile unsigned char last = pixels[size_t(bits / 8) * width * height - 1];
    (void)last;
    std::free(pixels);
    return 0;
}
