// What the capture folder window does, without the window: the folder list with its ticks and
// selection, the entry click that makes a ticked folder the capture target at once, and the
// buttons new, delete, import and confirm. The window shows what this holds and hands it the
// operator's clicks; questions and the main window are reached through `CaptureFolderHost`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "capture/FrameMarks.h"

namespace kadrix::clinical::capture {

class CaptureFolderHost {
  public:
    virtual ~CaptureFolderHost() = default;
    virtual void alert(const std::string& text) = 0;
    // True to go on.
    virtual bool confirm(const std::string& text) = 0;
    // The main window's capture target.
    virtual void setCaptureTarget(const std::string& folderName) = 0;
    // Message 1102 to the notify window: the capture target may have changed.
    virtual void notifyCaptureTarget() = 0;
    // The new folder dialog; empty when the operator cancelled.
    virtual std::string askNewFolderName() = 0;
};

// What an import did: the files moved into the current report, the ones that stayed (a file of
// that name is there already, or the copy failed), and whether the folder went.
struct ImportOutcome {
    std::vector<std::string> moved;   // their new paths
    std::vector<std::string> stayed;  // their paths in the folder
    bool folderRemoved = false;
};

class CaptureFolderChooser {
  public:
    // `root` is the temp root, `chosen` the current capture folder name ("" the current report).
    CaptureFolderChooser(std::string root, std::string chosen, CaptureFolderHost& host);

    // Builds the list from the disk, ticks and selects the chosen folder and clicks it.
    void show();

    const std::vector<std::string>& folders() const { return folders_; }
    std::string caption(size_t index) const;
    bool ticked(size_t index) const { return index < ticks_.size() && ticks_[index]; }
    std::optional<size_t> selected() const { return selected_; }
    // The folder whose thumbnails are shown; none when no entry is selected.
    std::optional<std::string> thumbnailFolder() const;

    // The operator ticks or unticks an entry's box (a click follows).
    void setTicked(size_t index, bool on);
    // The operator clicks an entry: it becomes the selected one and the entry click runs.
    void click(size_t index);

    // `btnOk`: the last ticked folder, or "" (the current report) when none is ticked.
    std::string confirmChoice() const;
    // `btnNew`: asks for a name, creates the folder, ticks and clicks it.
    void addFolder();
    // `btnDel`: moves the pictures of the selected folder to the recycle bin, and the folder
    // itself when it is registered or the operator agrees.
    void deleteSelected();
    // `btnImport`: moves the marked thumbnails' files (all of them when none is marked) into the
    // current report without overwriting anything; the folder goes when it is left empty and is
    // registered or `removeEmptyFolder` is set, and leaves the list (the current report is the
    // target when it was). None when the import did not run (the selection's alerts, or the
    // operator said no). Afterwards the current report is selected.
    std::optional<ImportOutcome> importSelected(const std::vector<std::string>& thumbnailFiles,
                                                const FrameMarks& marks, bool removeEmptyFolder);

  private:
    void rebuild();
    void entryClick();
    // Takes a folder that is gone out of the list; the current report is ticked when it was.
    void removeEntry(size_t index);
    std::string folderPath(size_t index) const;

    std::string root_;
    std::string chosen_;
    CaptureFolderHost& host_;
    std::vector<std::string> folders_;
    std::vector<bool> ticks_;
    std::optional<size_t> selected_;
};

}  // namespace kadrix::clinical::capture
