// What the main window's actions call in other parts of the module, as replaceable calls: the
// image pipeline (save, delete, print registration, sketch marks, the capture add), the capture
// folder window, export and import, and the desktop's opener. A call left empty does nothing
// and reports failure, so an action never runs half of a part that is not there.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kadrix/platform/messages.h"
#include "storage/ImageInfo_u.h"

namespace kadrix::clinical {

class TfrmImageList;

struct MainWindowSeams {
    // ---- the image pipeline
    // Stores the working list's images marked for saving; how many were stored.
    std::function<int()> saveImages;
    // Deletes the working list's selected entries; false for an empty list or a failure.
    std::function<bool(TfrmImageList& list)> deleteSelected;
    // The print registration of a stored image; true when a command was issued.
    std::function<bool(int32_t imageId, bool print, int32_t printNo)> registerPrint;
    // Stores an entry's sketch mark under its image id for the open examination.
    std::function<bool(const TImageItemInfo& entry)> storeSketchMark;
    // Adds a captured file to the main list (it ignores a file outside the temp root).
    std::function<void(const std::string& file)> captureAdd;

    // ---- other windows
    // Shows or hides the sketch panel's mark square.
    std::function<void(bool shown)> showMarkSquare;
    // The capture folder window: shown with the current folder, the temp root and the grabber;
    // the folder chosen.
    std::function<std::optional<std::string>(const std::string& captureFolder,
                                             const std::string& tempRoot, KxHwnd grabber)>
        captureFolderWindow;
    // Export of the working list's images (all of them, or the selected ones) and the import.
    std::function<void(bool selectedOnly)> exportImages;
    std::function<void()> importImages;

    // ---- the desktop
    // Opens a file with the program the desktop associates with it; false when it cannot.
    std::function<bool(const std::string& file)> openFile;
};

}  // namespace kadrix::clinical
