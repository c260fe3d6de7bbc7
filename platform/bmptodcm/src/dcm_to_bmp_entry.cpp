// The entries of "BmpToDcm.dll". Nothing thrown leaves them.
#include <new>
#include <string>

#include "bmptodcm/dcm_to_bmp.h"
#include "dcmtk_bridge.h"

namespace {

// Holds the text of the last failure for each thread, so one thread's conversion never overwrites
// another thread's message; DcmToBmpLastError returns it.
thread_local std::string lastFailure;

// Always returns 0, the entries' failure value, so a caller can end with `return fail(...)`.
int fail(std::string message) noexcept {
    try {
        lastFailure = std::move(message);
    } catch (...) {
        lastFailure.clear();  // no memory left even for the text
    }
    return 0;
}

}  // namespace

// Returns 1 once the bitmap is saved and 0 otherwise. The last failure is cleared first, so after
// a success the error text is empty.
extern "C" int DcmToBmp(const char* dicomPath, const char* bitmapPath) {
    try {
        lastFailure.clear();
        if (!dicomPath || !*dicomPath)
            return fail("no DICOM file named");
        if (!bitmapPath || !*bitmapPath)
            return fail("no bitmap file named");
        const auto bitmap = kadrix::bmptodcm::renderFirstFrame(dicomPath);
        if (!bitmap)
            return fail(dicomPath + std::string(": ") + bitmap.message());
        if (const auto saved = bitmap->save(bitmapPath); !saved)
            return fail(saved.message());
        return 1;
    } catch (const std::bad_alloc&) {
        return fail("not enough memory");
    } catch (...) {
        return fail("the conversion failed unexpectedly");
    }
}

// The pointer stays valid until the same thread's next DcmToBmp call changes the text.
extern "C" const char* DcmToBmpLastError(void) {
    return lastFailure.c_str();
}
