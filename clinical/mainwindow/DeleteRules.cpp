#include "mainwindow/DeleteRules.h"

#include <filesystem>

#include "config/ModuleSettings.h"
#include "kadrix/platform/file_services.h"
#include "storage/WorkingFolders.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

DeleteAnswer deleteAnswerOf(int answer) {
    switch (answer) {
        case 6:
            return DeleteAnswer::Yes;
        case 7:
            return DeleteAnswer::No;
        default:
            return DeleteAnswer::Cancel;
    }
}

std::vector<std::string> copyToCacheFolder(const std::vector<std::string>& files,
                                           const std::string& folder) {
    std::vector<std::string> copies;
    for (const std::string& file : files) {
        try {
            const std::string target =
                newNumberedFileName(folder, fs::path(file).extension().string());
            if (platform::copyFile(file, target, false).ok())
                copies.push_back(target);
        } catch (const std::exception&) {
            // A folder that cannot be made keeps no copy; the delete goes on all the same.
        }
    }
    return copies;
}

bool IsMovieExtension(const std::string& extension, const std::string& movieTypes) {
    // A path of the bare extension is read as that extension.
    return isMovieFile(extension, movieTypes);
}

}  // namespace kadrix::clinical
