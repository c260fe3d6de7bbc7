/*
 * Loads the clinical plug-in library and binds each export by name to the pointer member of the
 * same name. It keeps the library in library_, so the pointers stay valid while the module lives.
 * nextCaptureFile then calls two of those pointers to get a new file name in the plug-in's
 * temporary folder.
 */
#include "ClinicalModule.h"

namespace kadrix::workstation {

platform::Status ClinicalModule::load() {
    auto library = platform::SharedLibrary::load("libkadrix_clinical.so");
    if (!library)
        return library.status();
    library_ = std::move(library).value();
    platform::Status missing;
    // The function type comes from the pointer member itself; a miss records only the first
    // failure and binding goes on, so every export that exists is still set.
    const auto bind = [&](auto& entry, const char* name) {
        auto fn =
            library_.function<std::remove_pointer_t<std::remove_reference_t<decltype(entry)>>>(
                name);
        if (fn)
            entry = *fn;
        else if (missing.ok())
            missing = fn.status();
    };
    bind(CreateKadrix, "CreateKadrix");
    bind(FreeKadrix, "FreeKadrix");
    bind(ShowKadrix, "ShowKadrix");
    bind(HideKadrix, "HideKadrix");
    bind(GetKadrixHandle, "GetKadrixHandle");
    bind(SetGrabHandle, "SetGrabHandle");
    bind(SetAviFileName, "SetAviFileName");
    bind(GetTempPath, "GetTempPath");
    bind(GetNewImagFileName, "GetNewImagFileName");
    bind(GetTempImageCount, "GetTempImageCount");
    // Ok only when every export was found; otherwise the first miss.
    return missing;
}

std::string ClinicalModule::nextCaptureFile(const std::string& extension) const {
    KxWideString folder = nullptr;
    GetTempPath(&folder);
    auto ext = platform::WideString::fromUtf8(extension);
    KxWideString name = nullptr;
    GetNewImagFileName(&name, folder, ext->handle());
    auto text = platform::wideToUtf8(name);
    // A name that fails to convert yields an empty string.
    std::string result = text ? *text : std::string();
    // Both wide strings, filled by the plug-in calls, are freed only after the text has been
    // copied out.
    kx_wstr_free(folder);
    kx_wstr_free(name);
    return result;
}

}  // namespace kadrix::workstation
