// Deleting the operator can undo: files go to the user's Trash, never straight away.
#pragma once

#include <string>

#include "kadrix/platform/messages.h"
#include "thumbnails/ThumbnailStrip.h"

namespace kadrix::clinical {

// Moves one file to the recycle bin without asking; true when it moved. The owner window is
// the one a question would belong to; none is asked.
bool MoveToRecycleBin(KxHwnd owner, const std::string& file);

namespace thumbnails {

// The recycle bin of the user's desktop, for DiscardUnsaved.
class TrashRecycleBin : public RecycleBin {
  public:
    explicit TrashRecycleBin(KxHwnd owner = 0) : owner_(owner) {}
    bool moveToRecycleBin(const std::string& file) override;
    void pause(int milliseconds) override;

  private:
    KxHwnd owner_;
};

}  // namespace thumbnails
}  // namespace kadrix::clinical
