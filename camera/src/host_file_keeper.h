// The decoders compose their companion library's path in _pszFullPath to load it. A host may
// have named its picture there before Initialize; the keeper puts that name back (with the
// file-name position) when loading is over, so Decode reads the host's file in either order.
// With nothing named, the library's path stays, as a host that calls SetFileName after
// Initialize names a file in the library's folder.
#pragma once

#include <cstring>

#include "kadrix/camera/file_handler.h"

namespace kadrix::camera {

class HostFileKeeper {
  public:
    HostFileKeeper(char*& fullPath, char*& fileName)
        : fullPath_(fullPath), fileName_(fileName), savedFileName_(fileName) {
        named_ = fullPath_ && fullPath_[0] != '\0';
        if (named_)
            std::memcpy(saved_, fullPath_, sizeof saved_);
    }
    HostFileKeeper(const HostFileKeeper&) = delete;
    HostFileKeeper& operator=(const HostFileKeeper&) = delete;
    ~HostFileKeeper() {
        if (!named_ || !fullPath_)
            return;
        std::memcpy(fullPath_, saved_, sizeof saved_);
        fileName_ = savedFileName_;
    }

  private:
    char*& fullPath_;
    char*& fileName_;
    char* savedFileName_;
    bool named_ = false;
    char saved_[CFileHandler::PATH_CAPACITY];
};

}  // namespace kadrix::camera
