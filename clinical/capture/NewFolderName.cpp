/*
 * Checks typed folder names against a fixed set of characters, and builds patient folder names
 * around a single "~".
 */
#include "capture/NewFolderName.h"

#include "storage/WorkingFolders.h"

namespace kadrix::clinical::capture {

std::optional<std::string> typedFolderNameRefusal(const std::string& typed) {
    static constexpr const char* refused = "~/\\:*?\"<>|";
    if (typed.find_first_of(refused) == std::string::npos)
        return std::nullopt;
    return std::string("目录名不能包含以下符号之一    ~ / \\ : * ? \" < > |");
}

std::string patientFolderName(const std::string& patientName, const std::string& applyNo) {
    std::string name = patientName;
    // Replacing each "~" first leaves the separator added below as the only one in the name.
    for (char& c : name)
        if (c == '~')
            c = '_';
    return CleanFolderName(name + "~" + applyNo, false);
}

}  // namespace kadrix::clinical::capture
