/*
 * Holds the capture folder list, one tick per entry and an optional selected index. rebuild
 * refills the list from disk, with entry 0, the empty name, standing for the report root itself.
 * Every action that changes ticks or the selection ends in entryClick. entryClick narrows the
 * ticks to the selected entry when that entry is ticked, then hands each ticked folder to the
 * host. folders_ and ticks_ grow and shrink together.
 */
#include "capture/CaptureFolderChooser.h"

#include <filesystem>
#include <system_error>

#include "capture/CaptureFolders.h"
#include "kadrix/platform/file_services.h"

namespace kadrix::clinical::capture {

namespace fs = std::filesystem;

namespace {

bool folderIsEmpty(const std::string& folder) {
    std::error_code ec;
    // A folder that cannot be read does not count as empty, so it is never removed.
    return fs::is_directory(folder, ec) && fs::is_empty(folder, ec) && !ec;
}

std::string fileName(const std::string& path) {
    return fs::path(path).filename().string();
}

}  // namespace

CaptureFolderChooser::CaptureFolderChooser(std::string root, std::string chosen,
                                           CaptureFolderHost& host)
    : root_(std::move(root)), chosen_(std::move(chosen)), host_(host) {}

std::string CaptureFolderChooser::caption(size_t index) const {
    return index < folders_.size() ? CaptureFolderCaption(folders_[index], true) : std::string();
}

std::string CaptureFolderChooser::folderPath(size_t index) const {
    // The empty name is the root itself.
    return folders_[index].empty() ? root_ : root_ + "/" + folders_[index];
}

std::optional<std::string> CaptureFolderChooser::thumbnailFolder() const {
    if (!selected_)
        return std::nullopt;
    return folderPath(*selected_);
}

void CaptureFolderChooser::rebuild() {
    folders_ = orderCaptureFolders(listSubFolders(root_));
    // The old ticks and selection refer to the old list's indexes, so both are reset.
    ticks_.assign(folders_.size(), false);
    selected_.reset();
}

void CaptureFolderChooser::show() {
    rebuild();
    const std::string wanted = CaptureFolderCaption(chosen_, true);
    // There is no break: every entry with the wanted caption is ticked, and the last of them is
    // selected.
    for (size_t i = 0; i < folders_.size(); ++i) {
        if (caption(i) == wanted) {
            ticks_[i] = true;
            selected_ = i;
        }
    }
    // When no entry matches, nothing is ticked and the host is not told.
    if (selected_)
        entryClick();
}

void CaptureFolderChooser::setTicked(size_t index, bool on) {
    if (index < ticks_.size())
        ticks_[index] = on;
}

void CaptureFolderChooser::click(size_t index) {
    if (index >= folders_.size())
        return;
    selected_ = index;
    entryClick();
}

void CaptureFolderChooser::entryClick() {
    // One capture target at a time.
    if (selected_ && ticks_[*selected_]) {
        // When the selected entry is not ticked, other ticks stay, and each of them is sent below.
        for (size_t i = 0; i < ticks_.size(); ++i) ticks_[i] = i == *selected_;
    }
    // A ticked folder is the capture target at once, before the window is confirmed.
    for (size_t i = 0; i < folders_.size(); ++i) {
        if (!ticks_[i])
            continue;
        host_.setCaptureTarget(folders_[i]);
        host_.notifyCaptureTarget();
    }
}

std::string CaptureFolderChooser::confirmChoice() const {
    std::string choice;
    // The last ticked entry wins; with none ticked the result stays "", the current report.
    for (size_t i = 0; i < folders_.size(); ++i)
        if (ticks_[i])
            choice = folders_[i];
    return choice;
}

void CaptureFolderChooser::addFolder() {
    const std::string name = host_.askNewFolderName();
    if (name.empty())
        return;
    const std::string path = root_ + "/" + name;
    std::error_code ec;
    // An existing name is refused before anything is created.
    if (fs::exists(path, ec)) {
        host_.alert("目录已经存在");
        return;
    }
    if (!fs::create_directories(path, ec) || ec) {
        host_.alert("目录创建失败,可能是目录名不合法请联系开发!");
        return;
    }
    rebuild();
    // The new folder is found by name in the rebuilt list, then ticked and selected, so entryClick
    // makes it the only target.
    for (size_t i = 0; i < folders_.size(); ++i) {
        if (folders_[i] == name) {
            selected_ = i;
            ticks_[i] = true;
        }
    }
    entryClick();
}

void CaptureFolderChooser::deleteSelected() {
    if (!selected_) {
        host_.alert("未选择目录,无法执行删除!");
        return;
    }
    // Entry 0 is the report root itself.
    if (*selected_ == 0) {
        host_.alert("当前报告目录不能删除!");
        return;
    }
    const size_t index = *selected_;
    const std::string shown = caption(index);
    if (!host_.confirm("是否确定删除目录:<" + shown + ">内的图片?"))
        return;

    // Into the recycle bin, so a wrong answer can be undone.
    const std::string path = folderPath(index);
    std::error_code ec;
    // Each entry goes to the trash on its own. An entry that fails stays, and a folder that cannot
    // be listed yields no entries.
    for (const auto& entry : fs::directory_iterator(path, ec))
        (void)platform::moveToTrash(entry.path());

    // A registered name skips the second question.
    const bool removeFolder = folders_[index].find('~') != std::string::npos ||
                              host_.confirm("是否确定一并删除目录:<" + shown + ">?");
    if (removeFolder) {
        fs::remove(path, ec);  // only when empty: a file that could not go keeps the folder
        // Existence decides whether the entry leaves the list. The selection then moves to the
        // last ticked entry; removeEntry ticks entry 0 when the removed one was ticked.
        if (!fs::exists(path, ec)) {
            removeEntry(index);
            selected_.reset();
            for (size_t i = 0; i < ticks_.size(); ++i)
                if (ticks_[i])
                    selected_ = i;
        }
    }
    entryClick();
}

void CaptureFolderChooser::removeEntry(size_t index) {
    const bool wasTicked = ticks_[index];
    folders_.erase(folders_.begin() + static_cast<std::ptrdiff_t>(index));
    ticks_.erase(ticks_.begin() + static_cast<std::ptrdiff_t>(index));
    // Index 0 is never removed, so entry 0 is still there to take the tick.
    if (wasTicked)
        ticks_[0] = true;
}

std::optional<ImportOutcome> CaptureFolderChooser::importSelected(
    const std::vector<std::string>& thumbnailFiles, const FrameMarks& marks,
    bool removeEmptyFolder) {
    if (!selected_) {
        host_.alert("未选择目录,无法执行导入!");
        return std::nullopt;
    }
    if (*selected_ == 0) {
        host_.alert("请不要将当前报告目录导入到它自己!");
        return std::nullopt;
    }
    if (thumbnailFiles.empty())
        return std::nullopt;
    const size_t index = *selected_;
    // With no marks, every thumbnail is imported.
    const bool all = !marks.anyMarked();
    if (!host_.confirm("选中的图像导入到当前报告后,目录:<" + caption(index) +
                       ">内的图像将被删除,是否执行?"))
        return std::nullopt;

    ImportOutcome outcome;
    const std::string folder = folderPath(index);
    for (size_t i = 0; i < thumbnailFiles.size(); ++i) {
        if (!all && !marks.marked(i))
            continue;
        // Marks count thumbnail positions, and the file is found by its name within the selected
        // folder.
        const std::string source = folder + "/" + fileName(thumbnailFiles[i]);
        const std::string target = root_ + "/" + fileName(thumbnailFiles[i]);
        // The source goes only once its copy is complete; a name taken keeps the file here.
        std::error_code ec;
        // Because of the short circuit, the source is removed only after the copy succeeded.
        if (platform::copyFile(source, target, false).ok() && fs::remove(source, ec)) {
            outcome.moved.push_back(target);
        } else {
            outcome.stayed.push_back(source);
        }
    }
    // The folder goes only when it is empty and is either registered or removeEmptyFolder is set.
    if ((folders_[index].find('~') != std::string::npos || removeEmptyFolder) &&
        folderIsEmpty(folder)) {
        std::error_code ec;
        outcome.folderRemoved = fs::remove(folder, ec);
    }
    // A removed folder can't stay the capture target: the current report takes its place.
    if (outcome.folderRemoved)
        removeEntry(index);
    // Selection returns to entry 0; the ticks stay as they are and no entry click runs.
    selected_ = 0;
    return outcome;
}

}  // namespace kadrix::clinical::capture
