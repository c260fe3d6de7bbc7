/*
 * Builds the path of the instrument's sketch template from the trimmed code and checks that it is
 * a regular file. A hidden map, an empty code, or a code with '/', '\' or NUL gives an empty path.
 */
#include "sketch/SketchPicturePath.h"

#include <filesystem>
#include <system_error>

#include "storage/WorkingFolders.h"
#include "text/Texts.h"

namespace kadrix::clinical::sketch {

SketchPicture SketchPicturePath(bool showScketchMap, const std::string& hostProgramFolder,
                                const std::string& instrumentCode) {
    const std::string code = trimmed(instrumentCode);
    if (!showScketchMap || code.empty() ||
        code.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return {};
    SketchPicture picture;
    picture.path = sketchTemplateFile(hostProgramFolder, code);
    std::error_code error;
    // With the `error_code` overload, a failed check gives false instead of throwing.
    picture.exists = std::filesystem::is_regular_file(picture.path, error);
    return picture;
}

}  // namespace kadrix::clinical::sketch
