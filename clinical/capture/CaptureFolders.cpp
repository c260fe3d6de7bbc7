/*
 * Decides which sub-folders of the temp root are listed and in what order, and how each is
 * captioned and coloured. The names holding "~" follow the current report, and the rest come last.
 * Listing goes through QDir, sorted by name without regard to case. Thumbnail files are chosen by
 * a substring of their upper-cased name.
 */
#include "capture/CaptureFolders.h"

#include <QDir>
#include <QString>

#include <algorithm>

#include "storage/WorkingFolders.h"

namespace kadrix::clinical::capture {

bool isRegisteredFolder(const std::string& name) {
    const auto tilde = name.find('~');
    // A leading "~" does not mark a folder as registered, although ordering and colour treat any
    // "~" alike.
    return tilde != std::string::npos && tilde > 0;
}

std::string CaptureFolderCaption(const std::string& name, bool withMark) {
    std::string caption = captureFolderDisplayName(name);
    if (withMark && isRegisteredFolder(name))
        caption += "[已登记]";
    return caption;
}

FolderColour folderColour(int index, const std::string& name) {
    if (index == 0)
        return FolderColour::Red;
    return name.find('~') != std::string::npos ? FolderColour::Black : FolderColour::Maroon;
}

std::vector<std::string> orderCaptureFolders(const std::vector<std::string>& listed) {
    // The empty name comes first even though no folder on disk carries it.
    std::vector<std::string> folders{std::string()};
    const auto hasTilde = [](const std::string& n) { return n.find('~') != std::string::npos; };
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(folders), hasTilde);
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(folders),
                 [&](const std::string& n) { return !hasTilde(n); });
    return folders;
}

namespace {

QStringList listed(const std::string& folder, QDir::Filters filters) {
    const QDir dir(QString::fromStdString(folder));
    // "." and ".." are always left out.
    return dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

std::vector<std::string> listSubFolders(const std::string& root) {
    std::vector<std::string> names;
    // Hidden folders are not capture folders.
    for (const QString& name : listed(root, QDir::Dirs | QDir::NoSymLinks))
        names.push_back(name.toStdString());
    return names;
}

std::vector<std::string> listCaptureFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const QString& name : listed(folder, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString upper = name.toUpper();
        // The match is anywhere in the name: "A.JPG.BAK" counts too.
        if (upper.contains("BMP") || upper.contains("JPG") || upper.contains("AVI"))
            files.push_back(folder + "/" + name.toStdString());
    }
    return files;
}

}  // namespace kadrix::clinical::capture
