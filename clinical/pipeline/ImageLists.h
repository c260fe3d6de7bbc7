// The thumbnail-list operations the image pipeline uses, so that its rules run on a bare strip
// in tests and on the list frames in the main window.
#pragma once

#include <string>

#include "kadrix/platform/status.h"
#include "storage/ImageInfo_u.h"
#include "thumbnails/ThumbnailStrip.h"

namespace kadrix::clinical {

class ImageListAccess {
  public:
    virtual ~ImageListAccess() = default;
    virtual int Count() const = 0;
    virtual const TImageItemInfo& entry(int index) const = 0;
    virtual platform::Status AddEntry(const TImageItemInfo& entry) = 0;
    virtual platform::Status InsertEntryAt(const TImageItemInfo& entry, int index) = 0;
    virtual platform::Status UpdateEntry(int index, const TImageItemInfo& entry) = 0;
    virtual platform::Status RemoveEntry(int index, bool relayout) = 0;
    virtual void Clear() = 0;
    virtual int FindEntry(const std::string& fileName) const = 0;
    virtual void MarkPresent(int index) = 0;
    virtual void ClearPresent() = 0;
    virtual void RemoveNotPresent(int32_t savedKind) = 0;
    virtual int CurrentIndex() const = 0;
    // Recycles an unsaved entry's file; true when it went.
    virtual bool MoveToRecycleBin(const std::string& file) = 0;
};

// A bare strip, for the rules without a window.
class StripListAccess : public ImageListAccess {
  public:
    StripListAccess(thumbnails::ThumbnailStrip& strip, thumbnails::RecycleBin& bin)
        : strip_(strip), bin_(bin) {}
    int Count() const override { return strip_.Count(); }
    const TImageItemInfo& entry(int index) const override { return strip_.entry(index); }
    platform::Status AddEntry(const TImageItemInfo& e) override { return strip_.AddEntry(e); }
    platform::Status InsertEntryAt(const TImageItemInfo& e, int index) override {
        return strip_.InsertEntryAt(e, index);
    }
    platform::Status UpdateEntry(int index, const TImageItemInfo& e) override {
        return strip_.UpdateEntry(index, e);
    }
    platform::Status RemoveEntry(int index, bool relayout) override {
        return strip_.RemoveEntry(index, relayout);
    }
    void Clear() override { strip_.Clear(); }
    int FindEntry(const std::string& fileName) const override { return strip_.FindEntry(fileName); }
    void MarkPresent(int index) override { strip_.MarkPresent(index); }
    void ClearPresent() override { strip_.ClearPresent(); }
    void RemoveNotPresent(int32_t savedKind) override { strip_.RemoveNotPresent(savedKind); }
    int CurrentIndex() const override { return strip_.CurrentIndex(); }
    bool MoveToRecycleBin(const std::string& file) override { return bin_.moveToRecycleBin(file); }

  private:
    thumbnails::ThumbnailStrip& strip_;
    thumbnails::RecycleBin& bin_;
};

// Placing an entry: a listed file is marked present and updated, another one added.
platform::Status placeEntry(ImageListAccess& list, const TImageItemInfo& entry);

}  // namespace kadrix::clinical
