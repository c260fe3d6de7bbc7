// The main thumbnail list as the main window configures it (from the settings) and the main
// window's handlers of its events, which the host's start attaches; the list frame
// (`TfrmImageList`) is set up from this and calls these.
#pragma once

#include <functional>
#include <string>

namespace kadrix::clinical {

struct ThumbnailListSeam {
    int thumbnailWidth = 150;
    double scale = 0.75;
    bool useFixedWidth = false;
    bool sortByPrintNo = false;
    bool rowMode = false;
    std::string videoPlaceholder;

    std::function<void(const std::string& path)> OnSelect;
    std::function<void(int index)> OnItemDblClick;
};

}  // namespace kadrix::clinical
