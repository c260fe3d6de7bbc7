/*
 * Binds the quality-change entry of the LeadTools library on first use and keeps the outcome for
 * every later call. changeBitmapQuality asks binding() for the cached result, which std::call_once
 * fills exactly once. It then either reports why the library or its entry is unavailable, or
 * forwards the bitmaps and the four amounts and turns a non-OK status into a failure.
 */
#include "ui/LeadToolsQuality.h"

#include <mutex>
#include <optional>
#include <string>

#include "kadrix/platform/library.h"
#include "leadtools/leadtools_api.h"

namespace kadrix::clinical {
namespace {

// The one cached outcome. `change` is non-null only when both the load and the lookup succeeded;
// otherwise `why` holds the message of the first step that failed. `library` is filled only
// together with `change`.
struct Binding {
    std::optional<platform::SharedLibrary> library;
    LT_ChangeBitmapQualityFunction change = nullptr;
    std::string why;
};

const Binding& binding() {
    static Binding bound;
    static std::once_flag once;
    std::call_once(once, [] {
        auto library = platform::SharedLibrary::load("LeadToolsAPI.dll");
        if (!library) {
            bound.why = library.message();
            return;
        }
        auto change = library->function<int(KxBitmap*, const KxBitmap*, int, int, int, int)>(
            "LT_ChangeBitmapQuality");
        if (!change) {
            bound.why = change.message();
            return;
        }
        bound.change = *change;
        // Moved in last, after the pointer was taken from it; both early returns leave `library`
        // empty and `change` null.
        bound.library = std::move(library).value();
    });
    return bound;
}

}  // namespace

platform::Status changeBitmapQuality(KxBitmap& destination, const KxBitmap& source,
                                     const std::array<int, 4>& a) {
    const Binding& bound = binding();
    // A missing library or entry is reported on every call from the cached message, without trying
    // to load again.
    if (!bound.change)
        return platform::Status::failure("LeadToolsAPI.dll: " + bound.why);
    const int status = bound.change(&destination, &source, a[0], a[1], a[2], a[3]);
    if (status != KX_LT_OK)
        return platform::Status::failure("LT_ChangeBitmapQuality failed with status " +
                                         std::to_string(status));
    return {};
}

}  // namespace kadrix::clinical
