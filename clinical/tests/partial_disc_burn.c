/* A disc-burning library that lacks Burn, GetAPIVersion and the progress entry: its one drive
   always holds a blank disc and it takes every job. */
#include <string.h>

#include "discburn/disc_burn_api.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t InitDiscBurn(void) {
    return 1;
}
EXPORT int32_t UninitDiscBurn(void) {
    return 1;
}
EXPORT int32_t GetBusDeviceInfo(int32_t reserved, KxBurnDeviceList* list) {
    (void)reserved;
    list->count = 1;
    strcpy(list->devices[0].name, "Partial");
    list->devices[0].driveLetter = 'E';
    list->devices[0].valueCount = 1;
    list->devices[0].values[0] = 0;
    return 1;
}
EXPORT int32_t GetDiscInfo(int32_t index, int32_t type, KxDiscInfo* info) {
    (void)index;
    (void)type;
    memset(info, 0, sizeof *info);
    info->blank = 1;
    info->usable = 1;
    return 1;
}
EXPORT int32_t Prepare(KxBurnParameters parameters) {
    (void)parameters;
    return 0;
}
