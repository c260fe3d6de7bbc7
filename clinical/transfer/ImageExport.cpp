// Export: the working list's images copied into the patient's folder below the export folder.
#include <cstdlib>
#include <filesystem>

#include "kadrix/platform/modal_seam.h"
#include "text/Texts.h"
#include "transfer/ImageTransfer.h"
#include "transfer/TransferProgress.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

inline constexpr const char* ExportProgressCaption = "正在导出图像";

void ImageTransfer::ExportImages(bool all) {
    ImageListAccess* list = workingList();
    if (!list)
        return;
    // The folder is asked for once per window; later exports go to the same place.
    if (trimmed(ExportFolder).empty()) {
        platform::ModalQuestion question;
        question.kind = platform::ModalQuestion::Kind::ChooseFolder;
        question.text = ExportFolderCaption;
        // The chooser starts on the desktop.
        const char* home = std::getenv("HOME");
        question.initial = (fs::path(home ? home : "/") / "Desktop").string();
        const platform::ModalAnswer answer = platform::askModal(question);
        if (!answer.accepted || trimmed(answer.text).empty())
            return;
        ExportFolder = answer.text;
        if (exportFolderChosen)
            exportFolderChosen(ExportFolder);
    }

    std::vector<std::string> files;
    for (int i = 0; i < list->Count(); ++i)
        if (all || list->entry(i).Selected)
            files.push_back(list->entry(i).FileName);
    if (!all && files.empty()) {
        prompt(NothingToExportText);
        return;
    }

    std::string failed;
    bool cancelled = false;
    {
        TransferRun run(progress, ExportProgressCaption, static_cast<int>(files.size()));
        for (const std::string& file : files) {
            if (run.cancelled()) {
                cancelled = true;
                break;
            }
            const fs::path target =
                exportTarget(ExportFolder, session_.Patient.techNo, session_.Patient.patName, file);
            std::error_code ec;
            fs::create_directories(target.parent_path(), ec);
            LastImportFolder = target.parent_path().string();
            // A copy that did not arrive is told, not reported as exported.
            if (!copyInto(file, target.string()) && failed.empty())
                failed = file;
            run.step();
        }
    }
    if (cancelled)
        return;
    prompt(failed.empty() ? std::string(ExportedText) : ExportFailedText + failed);
}

}  // namespace kadrix::clinical
