/*
 * Binds a burning library at run time into one process-wide Binding and exposes its entries as
 * plain functions. BindDiscBurn loads the file and looks up every entry, leaving null the ones it
 * lacks; each entry wrapper passes its pointer through bound, which throws on null, so before any
 * bind those wrappers all throw. Progress reports reach the stored std::function through
 * forwardProgress, the one callback handed to the library. UnbindDiscBurn withdraws that callback
 * before the library is dropped.
 */
#include "services/DiscBurn.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include "discburn/disc_burn_api.h"
#include "kadrix/platform/library.h"

namespace kadrix::clinical {
namespace {

constexpr const char* LibraryName = "DiscBurn.DLL";

// A null entry is one the library lacks: calling it fails through `bound`.
struct Binding {
    std::unique_ptr<platform::SharedLibrary> library;
    KxInitDiscBurnFunction init = nullptr;
    KxUninitDiscBurnFunction uninit = nullptr;
    KxGetBusDeviceInfoFunction getBusDeviceInfo = nullptr;
    KxGetDiscInfoFunction getDiscInfo = nullptr;
    KxPrepareFunction prepare = nullptr;
    KxBurnFunction burn = nullptr;
    KxGetAPIVersionFunction getAPIVersion = nullptr;
    // Optional: a library without it burns without reporting progress.
    KxSetBurnProgressCallbackFunction setProgress = nullptr;
    std::function<void(int32_t, const std::string&)> progress;
};

// The file BindDiscBurn() loads, changed by setDiscBurnLibraryName.
std::string& libraryName() {
    static std::string name = LibraryName;
    return name;
}

Binding& binding() {
    static Binding b;
    return b;
}

template <typename Fn>
Fn entryOrNull(const char* name) {
    // Needs library to be set already; BindDiscBurn assigns it before the first lookup.
    return reinterpret_cast<Fn>(binding().library->entry(name));
}

template <typename Fn>
Fn bound(Fn fn) {
    if (!fn)
        throw std::runtime_error(std::string("无法在 ") + LibraryName + " 中定位输入点 ");
    return fn;
}

// Reports arrive on the burning thread, inside Burn.
void forwardProgress(int32_t percent, const char* phase, void*) {
    // With no function stored the report is dropped; a null phase becomes an empty string.
    if (const auto& p = binding().progress)
        p(percent, phase ? phase : "");
}

}  // namespace

bool BindDiscBurn() {
    return BindDiscBurn(libraryName());
}

void setDiscBurnLibraryName(const std::string& fileName) {
    libraryName() = fileName.empty() ? LibraryName : fileName;
}

bool BindDiscBurn(const std::string& fileName) {
    auto loaded = platform::SharedLibrary::load(fileName);
    if (!loaded)
        return false;
    Binding& b = binding();
    // Rebinding starts from an empty Binding, dropping any previous library and progress function.
    b = Binding{};
    b.library = std::make_unique<platform::SharedLibrary>(std::move(loaded).value());
    b.init = entryOrNull<KxInitDiscBurnFunction>("InitDiscBurn");
    b.uninit = entryOrNull<KxUninitDiscBurnFunction>("UninitDiscBurn");
    b.getBusDeviceInfo = entryOrNull<KxGetBusDeviceInfoFunction>("GetBusDeviceInfo");
    b.getDiscInfo = entryOrNull<KxGetDiscInfoFunction>("GetDiscInfo");
    b.prepare = entryOrNull<KxPrepareFunction>("Prepare");
    b.burn = entryOrNull<KxBurnFunction>("Burn");
    b.getAPIVersion = entryOrNull<KxGetAPIVersionFunction>("GetAPIVersion");
    b.setProgress = entryOrNull<KxSetBurnProgressCallbackFunction>("SetBurnProgressCallback");
    return true;
}

bool UnbindDiscBurn() {
    Binding& b = binding();
    if (!b.library)
        return false;
    // The library is told to stop calling forwardProgress before the library itself is released.
    if (b.setProgress)
        b.setProgress(nullptr, nullptr);
    b = Binding{};
    return true;
}

bool DiscBurnBound() {
    return binding().library != nullptr;
}

void InitDiscBurn() {
    bound(binding().init)();
}
void UninitDiscBurn() {
    bound(binding().uninit)();
}

std::vector<BurnDevice> GetBusDevices() {
    // A count followed by room for 128 records of 620 bytes.
    auto list = std::make_unique<KxBurnDeviceList>();
    // Zeroed so that the count reads 0 if the library fills in nothing.
    std::memset(list.get(), 0, sizeof *list);
    bound(binding().getBusDeviceInfo)(0, list.get());
    std::vector<BurnDevice> devices;
    // Both counts are clamped to the array sizes, so an oversized count from the library reads no
    // further than the arrays.
    for (int32_t i = 0; i < list->count && i < KX_DISCBURN_MAX_DEVICES; ++i) {
        const KxBurnDevice& r = list->devices[i];
        BurnDevice d;
        // The name field need not end with a null; strnlen stops at the end of the field.
        d.name.assign(r.name, strnlen(r.name, sizeof r.name));
        d.driveLetter = r.driveLetter;
        for (uint32_t k = 0; k < r.valueCount && k < KX_DISCBURN_MAX_VALUES; ++k)
            d.values.push_back(r.values[k]);
        devices.push_back(std::move(d));
    }
    return devices;
}

int32_t GetDiscInfo(int32_t deviceIndex, int32_t discType, KxDiscInfo& info) {
    return bound(binding().getDiscInfo)(deviceIndex, discType, &info);
}

int32_t Prepare(const KxBurnParameters& parameters) {
    return bound(binding().prepare)(parameters);
}

uint8_t Burn() {
    return bound(binding().burn)();
}

int32_t GetAPIVersion() {
    return bound(binding().getAPIVersion)();
}

bool DiscBurnOffersProgress() {
    return binding().setProgress != nullptr;
}

void SetBurnProgress(std::function<void(int32_t percent, const std::string& phase)> progress) {
    Binding& b = binding();
    if (!b.setProgress)
        return;
    // Stored before the callback is registered, so a report arriving at once already finds it.
    b.progress = std::move(progress);
    if (b.progress)
        b.setProgress(&forwardProgress, nullptr);
    else
        b.setProgress(nullptr, nullptr);
}

std::string driveEntry(const BurnDevice& device) {
    return std::string(1, device.driveLetter) + ":\\ (" + device.name + ")";
}

}  // namespace kadrix::clinical
