// The entries of "DiscBurn.DLL". Nothing thrown leaves them.
#include "disc_burner.h"
#include "discburn/disc_burn_api.h"

#include <algorithm>

namespace {

using kadrix::discburn::DiscBurner;

// A function-local static built on the first call from any entry, so every entry works on the same
// drive listing and the same prepared job.
DiscBurner& burner() {
    static DiscBurner instance;
    return instance;
}

struct Progress {
    KxBurnProgressFunction function = nullptr;
    void* context = nullptr;
};

Progress& progress() {
    static Progress p;
    return p;
}

}  // namespace

extern "C" {

int32_t InitDiscBurn(void) {
    return 1;
}

int32_t UninitDiscBurn(void) {
    return 1;
}

// Lists the drives anew on every call. The count is returned even when `list` is null, so a caller
// can ask for the count alone. The first argument is not used.
int32_t GetBusDeviceInfo(int32_t, KxBurnDeviceList* list) {
    try {
        burner().listDrives();
        if (list)
            burner().fillDeviceList(*list);
        return static_cast<int32_t>(burner().drives().size());
    } catch (...) {
        return 0;
    }
}

int32_t GetDiscInfo(int32_t deviceIndex, int32_t, KxDiscInfo* info) {
    if (!info)
        return 0;
    try {
        const auto state = burner().discState(deviceIndex);
        if (!state)
            return 0;
        *info = KxDiscInfo{};
        info->size = sizeof(KxDiscInfo);
        info->discType = state->type;
        info->blank = state->blank ? 1 : 0;
        info->appendable = state->appendable ? 1 : 0;
        // Free room is given in 2048-byte blocks and held to the 32-bit field: 8 TiB gives
        // 4294967296 blocks, one more than fits, so 0xFFFFFFFF is stored.
        const uint64_t blocks = state->freeBytes / 2048;
        info->freeBlocks = blocks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(blocks);
        // The struct was zeroed above and at most the field's size less one is copied, so the name
        // always ends in a zero byte.
        const size_t n = std::min(state->name.size(), sizeof info->mediumName - 1);
        std::copy_n(state->name.data(), n, info->mediumName);
        info->usable = state->usable() ? 1 : 0;
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t Prepare(KxBurnParameters parameters) {
    try {
        return burner().prepare(parameters);
    } catch (...) {
        return KX_PREPARE_BAD_BLOCK;
    }
}

uint8_t Burn(void) {
    try {
        // A copy, so the burn reports to the function and context that were set when it began.
        const Progress p = progress();
        return burner().burn([&p](int percent, const char* phase) {
            if (p.function)
                p.function(percent, phase, p.context);
        });
    } catch (...) {
        return KX_BURN_FAILED;
    }
}

int32_t GetAPIVersion(void) {
    return 0x0100;
}

void SetBurnProgressCallback(KxBurnProgressFunction function, void* context) {
    progress() = Progress{function, context};
}

}  // extern "C"
