// A double click on a thumbnail list's empty area (no cell under the mouse), which the list
// itself passes over: the main window toggles the all-images browser with it, the browser
// closes.
#pragma once

#include <functional>

namespace kadrix::clinical {

class TfrmImageList;

void onEmptyAreaDoubleClick(TfrmImageList* list, std::function<void()> handler);

}  // namespace kadrix::clinical
