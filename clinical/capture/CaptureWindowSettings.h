// What the capture folder window and the new folder dialog keep in the host's settings store: the
// window's place and the remove-after-import box under "CapturePathSetting\<system code>", the
// dialog's way of naming under "AddNewPath".
#pragma once

#include <string>

#include "config/SettingsStore.h"

namespace kadrix::clinical::capture {

std::string captureWindowSection(const std::string& sysCode);

struct CaptureWindowState {
    int top = 110;
    int left = 140;
    int width = 640;
    int height = 480;
    bool deleteDir = true;  // remove a folder left empty by an import
};

// Values that are not numbers (or, for the box, not a truth value) keep their defaults.
CaptureWindowState readCaptureWindowState(SettingsAccess& store, const std::string& section);
void writeCaptureWindowState(SettingsAccess& store, const std::string& section,
                             const CaptureWindowState& state);

// How the new folder dialog names a folder: typed, or built from a registered patient.
enum class NamingMode { Typed = 0, Patient = 1 };
NamingMode readNamingMode(SettingsAccess& store);
void writeNamingMode(SettingsAccess& store, NamingMode mode);

}  // namespace kadrix::clinical::capture
