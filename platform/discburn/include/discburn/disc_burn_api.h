/* The interface of "DiscBurn.DLL", the disc-burning library the clinical module binds by name
   at window creation. The burning itself is done by the xorriso program, run as a separate
   process: no burning code runs in the caller's process, and a drive that hangs is given up
   after a while instead of holding the caller.

   Drives: every optical drive xorriso lists, lettered from 'E' in listing order, then the
   pseudo-drive "ISO image", which writes each burn as an ISO 9660 image file (Rock Ridge and
   Joliet names) into the image folder: the variable KADRIX_DISC_FOLDER when set, else the
   registry value ImageFolder of HKEY_LOCAL_MACHINE\Software\Kadrix\DiscBurn, else
   ~/.local/share/kadrix/discs. Its medium is always blank.

   All entries run on the caller's thread; the library is not meant to be used from two threads
   at once. Nothing thrown leaves an entry. */
#ifndef KADRIX_DISCBURN_DISC_BURN_API_H
#define KADRIX_DISCBURN_DISC_BURN_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(KADRIX_DISCBURN_BUILD)
#define KX_DISCBURN_API __attribute__((visibility("default")))
#else
#define KX_DISCBURN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum { KX_DISCBURN_MAX_DEVICES = 128, KX_DISCBURN_MAX_VALUES = 66 };

/* One drive, 620 bytes. */
typedef struct KxBurnDevice {
    char name[64];         /* 0: zero-terminated, e.g. "HL-DT-ST DVDRAM GH24NSD1" or "ISO image" */
    uint8_t reserved1[20]; /* 64 */
    char driveLetter;      /* 84: 'E', 'F', ... */
    uint8_t reserved2[3];  /* 85 */
    char address[256];     /* 88: zero-terminated: the device file, or the image folder */
    uint8_t reserved3[8];  /* 344 */
    uint32_t valueCount;   /* 352 */
    /* 356: the write speeds offered, in kB/s; 0 is "as fast as drive and medium allow". The
       drives list one value, 0. */
    uint32_t values[KX_DISCBURN_MAX_VALUES];
} KxBurnDevice;

/* The list GetBusDeviceInfo fills: a count, then room for 128 drives. */
typedef struct KxBurnDeviceList {
    int32_t count;
    KxBurnDevice devices[KX_DISCBURN_MAX_DEVICES];
} KxBurnDeviceList;

/* Disc types: 0 is a data medium that can take a session (blank or appendable CD, DVD or BD,
   and the image file). */
enum {
    KX_DISC_WRITABLE = 0,
    KX_DISC_NONE = 1,    /* no medium in the drive */
    KX_DISC_CLOSED = 2,  /* a medium that takes no more data */
    KX_DISC_UNKNOWN = 3, /* the drive did not answer */
};

/* What GetDiscInfo tells about the medium in a drive, 100 bytes. */
typedef struct KxDiscInfo {
    uint32_t size;        /* 0: 100 */
    uint32_t discType;    /* 4: KX_DISC_... */
    uint32_t blank;       /* 8: 1 when nothing is written on it */
    uint32_t appendable;  /* 12: 1 when a session can be added */
    uint32_t freeBlocks;  /* 16: free room in 2048-byte blocks, at most 0xFFFFFFFF */
    char mediumName[64];  /* 20: zero-terminated, e.g. "DVD+RW", "ISO image file" */
    uint8_t reserved[12]; /* 84 */
    uint32_t usable;      /* 96: non-zero when a burn can go to it: burns take blank media */
} KxDiscInfo;

/* Handed to Prepare by value, 532 bytes. */
typedef struct KxBurnParameters {
    uint32_t size;          /* 0: 532 */
    char sourceFolder[512]; /* 4: zero-terminated; every file below it is burnt */
    uint32_t value;         /* 516: one of the drive's values (the write speed) */
    int32_t deviceIndex;    /* 520: index in the device list */
    int32_t discType;       /* 524: KX_DISC_WRITABLE */
    uint32_t reserved;      /* 528: not read */
} KxBurnParameters;

/* Progress of a burn: percent 0..100 of the whole (writing, then verifying) and the phase as
   UTF-8 text ("正在准备", "正在刻录", "正在校验"). Called on the thread that called Burn, at least
   every 100 ms while the burn runs, so a caller can keep its windows painted. */
typedef void (*KxBurnProgressFunction)(int32_t percent, const char* phase, void* context);

/* Both ignore their results; they return 1. */
KX_DISCBURN_API int32_t InitDiscBurn(void);
KX_DISCBURN_API int32_t UninitDiscBurn(void);
/* Lists the drives anew into `list`; `reserved` is 0. Returns the count. */
KX_DISCBURN_API int32_t GetBusDeviceInfo(int32_t reserved, KxBurnDeviceList* list);
/* Asks the drive of the last listing for its medium. Non-zero on success: `info` then tells
   the medium; `discType` is the type the caller is after and changes nothing. */
KX_DISCBURN_API int32_t GetDiscInfo(int32_t deviceIndex, int32_t discType, KxDiscInfo* info);
/* Checks the block, the source folder and the medium and keeps the job for Burn. 0 on
   success, else a KX_PREPARE_ code. */
KX_DISCBURN_API int32_t Prepare(KxBurnParameters parameters);
/* Burns the prepared job as one session and compares what was written with the source: 0 only
   when both succeeded, else a KX_BURN_ code. The source folder is only read. */
KX_DISCBURN_API uint8_t Burn(void);
/* The interface version, 0x0100. */
KX_DISCBURN_API int32_t GetAPIVersion(void);
/* Sets (or with null clears) the progress function of later burns. */
KX_DISCBURN_API void SetBurnProgressCallback(KxBurnProgressFunction function, void* context);

enum {
    KX_PREPARE_OK = 0,
    KX_PREPARE_BAD_BLOCK = 1,    /* wrong size, or a folder text without its terminating zero */
    KX_PREPARE_NO_DEVICE = 2,    /* no such drive in the listing */
    KX_PREPARE_NO_SOURCE = 3,    /* the source folder is missing or no folder */
    KX_PREPARE_NOT_WRITABLE = 4, /* no medium that can take a session */
    KX_PREPARE_NO_PROGRAM = 5,   /* xorriso cannot be found */
};

enum {
    KX_BURN_OK = 0,
    KX_BURN_NOT_PREPARED = 1,
    KX_BURN_NOTHING_TO_BURN = 2, /* no file below the source folder */
    KX_BURN_NO_ROOM = 3,         /* the medium or the image folder has too little room */
    KX_BURN_NO_PROGRAM = 4,      /* xorriso cannot be started */
    KX_BURN_WRITE_FAILED = 5,
    KX_BURN_VERIFY_FAILED = 6, /* what was written differs from the source */
    KX_BURN_FAILED = 7,        /* anything else (the image could not be put in place, ...) */
};

typedef int32_t (*KxInitDiscBurnFunction)(void);
typedef int32_t (*KxUninitDiscBurnFunction)(void);
typedef int32_t (*KxGetBusDeviceInfoFunction)(int32_t, KxBurnDeviceList*);
typedef int32_t (*KxGetDiscInfoFunction)(int32_t, int32_t, KxDiscInfo*);
typedef int32_t (*KxPrepareFunction)(KxBurnParameters);
typedef uint8_t (*KxBurnFunction)(void);
typedef int32_t (*KxGetAPIVersionFunction)(void);
typedef void (*KxSetBurnProgressCallbackFunction)(KxBurnProgressFunction, void*);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(KxBurnDevice) == 620 && offsetof(KxBurnDevice, driveLetter) == 84 &&
              offsetof(KxBurnDevice, valueCount) == 352 && offsetof(KxBurnDevice, values) == 356);
static_assert(sizeof(KxBurnDeviceList) == 4 + 128 * 620);
static_assert(sizeof(KxDiscInfo) == 100 && offsetof(KxDiscInfo, discType) == 4 &&
              offsetof(KxDiscInfo, usable) == 96);
static_assert(sizeof(KxBurnParameters) == 532 && offsetof(KxBurnParameters, value) == 516 &&
              offsetof(KxBurnParameters, deviceIndex) == 520 &&
              offsetof(KxBurnParameters, reserved) == 528);
#endif

#endif
