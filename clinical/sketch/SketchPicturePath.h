// The sketch picture of an examination: the instrument's template file beside the host program.
#pragma once

#include <string>

namespace kadrix::clinical::sketch {

struct SketchPicture {
    std::string path;  // empty: the examination has no sketch picture to look for
    bool exists = false;
};

// <host program folder><InstCode, trimmed>.bmp, looked for only with the sketch map shown.
// An empty code (no instrument row) gives no path; so does a code that would name a file
// outside the host program's folder, since the path is written and deleted as well as read.
SketchPicture SketchPicturePath(bool showScketchMap, const std::string& hostProgramFolder,
                                const std::string& instrumentCode);

}  // namespace kadrix::clinical::sketch
