// The capture folders below the temp root as the capture folder window lists them: which
// sub-folders count, in what order, under which caption and colour, and which files of a folder
// are shown as thumbnails.
#pragma once

#include <string>
#include <vector>

namespace kadrix::clinical::capture {

// "name~1002" is captioned "name" ("name[已登记]" with the mark: a folder registered for a
// patient); an empty or dotted name is the current report; any other name shows unchanged.
std::string CaptureFolderCaption(const std::string& name, bool withMark);

// A registered folder's name holds "~" after its first character.
bool isRegisteredFolder(const std::string& name);

enum class FolderColour { Red, Black, Maroon };
// Entry 0 (the current report) red, registered folders black, the others maroon.
FolderColour folderColour(int index, const std::string& name);

// The window's folder list from the folders as listed: the empty name (the current report)
// first, then the names holding "~", then the others, each group in listing order.
std::vector<std::string> orderCaptureFolders(const std::vector<std::string>& listed);

// The sub-folders of `root` in listing order (by name, without regard to case). A root that
// cannot be read lists nothing.
std::vector<std::string> listSubFolders(const std::string& root);

// The pictures and videos of a folder shown as thumbnails: files (not folders) whose upper-cased
// name holds "BMP", "JPG" or "AVI", in listing order, as full paths.
std::vector<std::string> listCaptureFiles(const std::string& folder);

}  // namespace kadrix::clinical::capture
