// "ijl15.dll" over any file, as the camera library calls it: the header, then the whole picture
// into a buffer of exactly the size the header gave.
#include <cstdint>
#include <vector>

#include "ijl15/ijl_properties.h"
#include "scratch_file.h"

extern "C" {
int ijlInit(IJL_PROPERTIES* props);
int ijlRead(IJL_PROPERTIES* props, int ioType);
int ijlFree(IJL_PROPERTIES* props);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kadrix::fuzz::ScratchFile file(".jpg");
    file.write(data, size);
    IJL_PROPERTIES props;
    if (ijlInit(&props) != 0)
        return 0;
    props.JPGFile = file.path().c_str();
    // Pictures beyond 16 M pixels are skipped: the caller's buffer, not the codec, would be big.
    if (ijlRead(&props, IJL_JFILE_READPARAMS) == 0 &&
        int64_t{props.JPGWidth} * props.JPGHeight <= (int64_t{1} << 24)) {
        const int pad = size > 0 ? data[size - 1] % 4 : 0;
        std::vector<unsigned char> pixels((size_t(props.JPGWidth) * 2 + pad) *
                                          size_t(props.JPGHeight));
        props.DIBBytes = pixels.data();
        props.DIBWidth = props.JPGWidth;
        props.DIBHeight = props.JPGHeight;
        props.DIBPadBytes = pad;
        props.DIBChannels = 2;
        props.DIBColor = size > 1 && data[size - 2] % 2 ? IJL_OTHER : IJL_YCBCR;
        ijlRead(&props, IJL_JFILE_READWHOLEIMAGE);
    }
    ijlFree(&props);
    return 0;
}
