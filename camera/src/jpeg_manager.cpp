/*
 * Loads the JPEG codec with dlopen, decodes a file through its init, read and free entries into a
 * heap buffer of packed two-byte pixels, and averages luma and chroma over rectangles of that
 * buffer. Initialize must come before Decode: it resolves the three entries that Decode checks,
 * and Terminate unloads the library while leaving the last image in place. Decode first reads the
 * header for the size, allocates width x 2 x height bytes, then reads the whole image into that
 * buffer. GetY and both averages read only the buffer, with _nWidth, _nHeight and _nChannels
 * giving its layout. All instances in this file share one trace module.
 */
#include "kadrix/camera/jpeg_manager.h"

#include <dlfcn.h>

#include <cstdlib>

#include "host_file_keeper.h"
#include "ijl15/ijl_properties.h"
#include "pair_sums.h"
#include "pixel_buffer.h"
#include "trace_log.h"

namespace kadrix::camera {
namespace {

// File-scope trace state, shared by every CJpegManager in the program.
constinit TraceBuffer traceBuffer{};
constinit unsigned char traceSwitch = 1;
constinit TraceModule trace(traceBuffer, traceSwitch);

// Bytes per decoded pixel: a Y byte plus alternately a Cb or Cr byte, so each pair of pixels is Y0
// U Y1 V in four bytes.
constexpr int kDecodedChannels = 2;

}  // namespace
}  // namespace kadrix::camera

using namespace kadrix::camera;

const char* const CJpegManager::FILE_NAME_DLL = "ijl15.dll";

CJpegManager::CJpegManager()
    : _hModule(nullptr),
      _pfnInit(nullptr),
      _pfnRead(nullptr),
      _pfnFree(nullptr),
      _nWidth(0),
      _nHeight(0),
      _nChannels(0),
      _pbyData(nullptr) {}

// Unloading the codec and freeing the pixels are independent steps, and either may already be
// null, for example after Terminate or a failed Decode.
CJpegManager::~CJpegManager() {
    _FreeLibrary();
    std::free(_pbyData);
    _pbyData = nullptr;
}

// A failed load becomes a thrown CException* through fail. It carries ERR_MODULE for a library
// that does not load, or ERR_FAILED for a missing entry.
void CJpegManager::Initialize() {
    const ERROR_T result = _LoadLibrary();
    if (IsFailure(result))
        fail("[FUNC] _LoadLibrary", result);
}

void CJpegManager::Terminate() {
    _FreeLibrary();
}

// Nulling the handle makes a second Terminate harmless and makes Decode report ERR_NOT_READY. The
// entry pointers stay set, but they are never called without a handle.
void CJpegManager::_FreeLibrary() {
    if (_hModule)
        dlclose(_hModule);
    _hModule = nullptr;
}

ERROR_T CJpegManager::_LoadLibrary() {
    // A fail inside the lambda ends it, and its code becomes result. The keeper's destructor runs
    // on that path too, so the host's file name is restored even when loading fails.
    const ERROR_T result = catching(trace, [&] {
        // A file the host named before Initialize is put back once the library is loaded.
        const HostFileKeeper hostFile(_pszFullPath, _pszFileName);
        trace.line("[----]");
        trace.line("[FUNC] _LoadLibrary");
        // Composes the codec's path in _pszFullPath, overwriting any name the host set until the
        // keeper puts it back.
        GetFullPath(FILE_NAME_DLL);
        trace.line("[VALU] _pszFullPath - ", _pszFullPath);
        trace.commit();
        _FreeLibrary();  // a second Initialize replaces the first
        // dlopen is tried only with a non-empty path. A null or empty one gives ERR_MODULE, just
        // like a library that does not load.
        if (_pszFullPath && _pszFullPath[0] != '\0')
            _hModule = dlopen(_pszFullPath, RTLD_NOW | RTLD_LOCAL);
        if (!_hModule)
            fail("[WAPI] LoadLibrary", ERR_MODULE);
        // Each entry has its own trace tag, so the log tells which one was missing; GetProcAddress
        // marks ijlFree.
        _pfnInit = dlsym(_hModule, "ijlInit");
        if (!_pfnInit)
            fail("[WAPI] _ijlInit", ERR_FAILED);
        _pfnRead = dlsym(_hModule, "ijlRead");
        if (!_pfnRead)
            fail("[WAPI] _ijlRead", ERR_FAILED);
        _pfnFree = dlsym(_hModule, "ijlFree");
        if (!_pfnFree)
            fail("[WAPI] GetProcAddress", ERR_FAILED);
        return ERR_NONE;
    });
    // Traced after the lambda, once the keeper has restored the host's path.
    trace.line("[FUNC] CJpegManager::_LoadLibrary - ", result);
    trace.commit();
    return result;
}

ERROR_T CJpegManager::Decode() {
    // jcprops and ijlFree live outside the lambda, so the codec's state can be released whichever
    // step failed.
    IJL_PROPERTIES jcprops{};
    IJL_FREE_FN ijlFree = nullptr;
    const ERROR_T result = catching(trace, [&] {
        trace.line("[----]");
        trace.line("[FUNC] CJpegManager::Decode");
        if (!_pszFullPath)
            fail("[VALU] _pszFullPath", ERR_NOT_READY);
        // Entries of a codec that was never loaded, or was unloaded, must not be called.
        if (!_hModule || !_pfnInit || !_pfnRead || !_pfnFree)
            fail("[VALU] _hModule", ERR_NOT_READY);
        auto ijlInit = reinterpret_cast<IJL_INIT_FN>(_pfnInit);
        auto ijlRead = reinterpret_cast<IJL_READ_FN>(_pfnRead);
        if (ijlInit(&jcprops) != 0)
            fail("[FUNC] _ijlInit", ERR_FAILED);
        // ijlFree is taken only after ijlInit succeeded, so the release below never frees a
        // properties block the codec did not initialise.
        ijlFree = reinterpret_cast<IJL_FREE_FN>(_pfnFree);

        jcprops.JPGFile = _pszFullPath;
        trace.line("[VALU] _pszFullPath - ", _pszFullPath);
        // This first read fills only the header fields: channel count, size, stored colour and
        // subsampling.
        if (ijlRead(&jcprops, IJL_JFILE_READPARAMS) != 0)
            fail("[FUNC] _ijlRead", ERR_FAILED);
        _nChannels = jcprops.JPGChannels;
        _nWidth = jcprops.JPGWidth;
        _nHeight = jcprops.JPGHeight;
        trace.line("[VALU] _nWidth    - ", _nWidth);
        trace.line("[VALU] _nHeight   - ", _nHeight);
        trace.line("[VALU] _nChannels - ", _nChannels);
        // Row width and padding that a 4-byte-aligned DIB of the file's channels would have; these
        // are only traced, since padding is set to 0 below. For example, 3 channels x 33 px = 99
        // bytes, rounded up to 100, pad 1.
        const unsigned int line =
            static_cast<unsigned int>(_nChannels) * static_cast<unsigned int>(_nWidth);
        const unsigned int pad = ((line + 3) & ~3u) - line;
        trace.line("[VALU] dib_line_width - ", line);
        trace.line("[VALU] dib_pad_bytes  - ", pad);
        // Checked after tracing, so the log still shows the bad size. A zero or negative size
        // would otherwise be cast into a huge allocation.
        if (_nWidth <= 0 || _nHeight <= 0)
            fail("[FUNC] _ijlRead", ERR_FAILED);

        // Sized for what the codec writes and the statistics read: rows of width x 2 bytes.
        std::free(_pbyData);
        // For example, 32 x 16 gives 1024 bytes. The old buffer is already freed, so a failure
        // here leaves _pbyData null and the statistics report ERR_NOT_READY.
        _pbyData = allocatePixels(static_cast<std::size_t>(_nWidth) * kDecodedChannels *
                                  static_cast<std::size_t>(_nHeight));
        if (!_pbyData)
            fail("[FUNC] _pbyData", ERR_MEMORY);
        jcprops.DIBBytes = _pbyData;
        jcprops.DIBWidth = _nWidth;
        jcprops.DIBHeight = _nHeight;
        jcprops.DIBPadBytes = 0;  // rows stay width x 2 bytes, as the statistics step them
        jcprops.DIBChannels = kDecodedChannels;
        // From here every reader steps two bytes per pixel, whatever the file's channel count (3
        // for colour, 1 for grey in the tests).
        _nChannels = kDecodedChannels;
        jcprops.DIBColor = IJL_YCBCR;
        jcprops.DIBSubsampling = jcprops.JPGSubsampling;
        trace.line("[VALU] jcprops.JPGSubsampling - ", jcprops.JPGSubsampling);
        trace.line("[VALU] jcprops.JPGColor - ", jcprops.JPGColor);
        // Only the stored colour space is rewritten before the full read. RGB files are declared
        // IJL_G, YCbCr files pass unchanged, and any other value sets both sides to IJL_OTHER; the
        // tests show a CMYK file then failing in the full read.
        switch (jcprops.JPGColor) {
            case IJL_RGB:
                jcprops.JPGColor = IJL_G;
                break;
            case IJL_YCBCR:
                break;
            default:
                jcprops.JPGColor = IJL_OTHER;
                jcprops.DIBColor = IJL_OTHER;
                break;
        }
        const int r = ijlRead(&jcprops, IJL_JFILE_READWHOLEIMAGE);
        trace.line("[FUNC] _ijlRead - ", r);
        if (r != 0)
            fail("[FUNC] _ijlRead", ERR_FAILED);
        return ERR_NONE;
    });
    if (ijlFree)
        ijlFree(&jcprops);  // also after a failure: the codec's state is released
    trace.line("[FUNC] CJpegManager::Decode - ", result);
    trace.commit();
    return result;
}

unsigned int CJpegManager::GetY(int x, int y) {
    if (!_pbyData || x < 0 || y < 0 || x >= _nWidth || y >= _nHeight)
        return 0;
    // The offset is (width x y + x) x channels. With width 32, pixel (31, 15) is byte (480 + 31) x
    // 2 = 1022, the last Y of the buffer.
    const std::size_t offset = (static_cast<std::size_t>(_nWidth) * static_cast<std::size_t>(y) +
                                static_cast<std::size_t>(x)) *
                               static_cast<std::size_t>(_nChannels);
    return _pbyData[offset];
}

void CJpegManager::CheckStatisticsArguments(const tagRECTANGLE& rect, const void* pData) {
    if (!pData)
        fail("[VALU] pData", ERR_ARGUMENT);
    if (!_pbyData)
        fail("[VALU] _pbyData", ERR_NOT_READY);
    // Only a rectangle that lies inside the image is read; an empty one reads nothing.
    if (rect.nWidth > 0 && rect.nHeight > 0) {
        // Widened to long long so nLeft + nWidth cannot overflow int: nLeft 2147483647 with width
        // 1 gives 2147483648 and is refused.
        const long long right = static_cast<long long>(rect.nLeft) + rect.nWidth;
        const long long bottom = static_cast<long long>(rect.nTop) + rect.nHeight;
        if (rect.nLeft < 0 || rect.nTop < 0 || right > _nWidth || bottom > _nHeight)
            fail("[VALU] rect", ERR_ARGUMENT);
    }
}

namespace {

// Sums the pixel pairs of the rectangle row by row, committing the trace after every row.
PairSums sumRectangle(const unsigned char* data, int width, int channels,
                      const tagRECTANGLE& rect) {
    PairSums sums;
    // An odd width drops its last column: width 5 sums two pairs per row.
    const int pairs = rect.nWidth / 2;
    // An empty rectangle may lie outside the picture: nothing of it is addressed.
    if (pairs <= 0 || rect.nHeight <= 0)
        return sums;
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // An odd nLeft would start at byte 2 of a group, so y0, u, y1 and v would receive Y1, V, Y0
    // and U.
    const unsigned char* row =
        data + (static_cast<std::size_t>(width) * static_cast<std::size_t>(rect.nTop) +
                static_cast<std::size_t>(rect.nLeft)) *
                   static_cast<std::size_t>(channels);
    for (int y = 0; y < rect.nHeight; ++y, row += stride) {
        addPairSums(row, static_cast<std::size_t>(pairs), sums);
        trace.commit();
    }
    return sums;
}

}  // namespace

void CJpegManager::GetYUVAverage(tagRECTANGLE rect, tagYUV_FLOAT_T* pData) {
    trace.line("[----]");
    trace.line("[FUNC] CJpegManager::GetYUVAverage");
    CheckStatisticsArguments(rect, pData);
    // N counts every pixel of the rectangle, while the sums cover whole pairs only, so chroma is
    // divided by N/2 (one U and one V per pair). For {0,0,32,16} over the test blocks: Y = 16 x
    // (16 x 50 + 16 x 200) / 512 = 125; U = 16 x (8 x 100 + 8 x 60) / 256 - 128 = -48.
    const long long nSampleCount = static_cast<long long>(rect.nWidth) * rect.nHeight;
    trace.line("[VALU] nSampleCount - ", nSampleCount);
    const PairSums sums = sumRectangle(_pbyData, _nWidth, _nChannels, rect);
    const double n = static_cast<double>(nSampleCount);
    pData->Y = static_cast<double>(sums.y0 + sums.y1) / n;
    // Subtracting 128 centres chroma on zero, so a grey picture reports U and V of 0.
    pData->U = static_cast<double>(sums.u) / (n * 0.5) - 128.0;
    pData->V = static_cast<double>(sums.v) / (n * 0.5) - 128.0;
    trace.line("[VALU] pData->Y - ", pData->Y);
    trace.line("[VALU] pData->U - ", pData->U);
    trace.line("[VALU] pData->V - ", pData->V);
    trace.line("[FUNC] CJpegManager::GetYUVAverage - 0");
    trace.commit();
}

void CJpegManager::GetEachChannelYAverage(tagRECTANGLE rect, tagCHANNEL_AVERAGE_FLOAT_T* pData) {
    CheckStatisticsArguments(rect, pData);
    const PairSums sums = sumRectangle(_pbyData, _nWidth, _nChannels, rect);
    // Each channel mean divides by the number of pairs summed, not by pixels. For {14,0,4,1}, two
    // pairs give Y0 = (50 + 200) / 2 = 125.
    const int pairs = rect.nWidth / 2;
    const long long count =
        pairs > 0 && rect.nHeight > 0 ? static_cast<long long>(pairs) * rect.nHeight : 0;
    pData->Y0 = static_cast<double>(sums.y0) / static_cast<double>(count);
    pData->Y1 = static_cast<double>(sums.y1) / static_cast<double>(count);
    trace.commit();
}
