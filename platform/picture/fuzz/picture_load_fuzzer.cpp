// Picture loading of any file (JPEG through the picture layer's own decoder, the rest through
// Qt's readers), at full size and reduced for a thumbnail: a picture that loads keeps within
// the size limits and holds every row.
#include <cstdint>
#include <cstdlib>

#include <QCoreApplication>

#include "kadrix/platform/picture.h"
#include "scratch_file.h"

using kadrix::platform::Bitmap;

namespace {

void check(const kadrix::platform::Result<Bitmap>& loaded) {
    if (!loaded)
        return;
    const Bitmap& b = *loaded;
    if (b.isEmpty() || b.width() > Bitmap::MaxSide || b.height() > Bitmap::MaxSide ||
        int64_t{b.width()} * b.height() > Bitmap::MaxPixels || b.stride() < size_t(b.width()) * 3)
        std::abort();
    volatile uint8_t last = b.row(b.height() - 1)[b.width() * 3 - 1];
    (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt finds its image format plugins through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kadrix::fuzz::ScratchFile file(".picture");
    file.write(data, size);
    check(Bitmap::load(file.path()));
    check(Bitmap::loadReduced(file.path(), 16, 12));
    return 0;
}
