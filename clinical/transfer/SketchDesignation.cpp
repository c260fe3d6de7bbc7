// Making a picture of the examination the sketch picture of its instrument.
#include <filesystem>
#include <stdexcept>

#include "sketch/SketchPicturePath.h"
#include "text/Texts.h"
#include "transfer/ImageTransfer.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

// Handles every selected entry in list order. Each pass recomputes the target path, querying the
// instrument code again, and prompts separately.
void ImageTransfer::MakeSketchPicture() {
    for (int i = 0; i < main_.Count(); ++i) {
        const TImageItemInfo entry = main_.entry(i);
        if (!entry.Selected)
            continue;
        const sketch::SketchPicture picture = sketch::SketchPicturePath(
            session_.Settings.showScketchMap, exeFolder, instrumentCode());
        if (picture.path.empty()) {
            prompt(NoSketchPathText);
            continue;
        }
        std::error_code ec;
        const std::string& source = entry.ShowFile;
        if (!fs::is_regular_file(source, ec)) {
            // The sketch picture it had stays: nothing is there to replace it.
            prompt(SketchSourceMissingText);
            continue;
        }
        bool written = false;
        try {
            // Names holding ".jpg" go through the bitmap writer. With no writer bound, written
            // stays false and the failure prompt follows. Any other source is copied unchanged.
            if (lowerCasedPathHasJpg(source)) {
                if (writeBitmapOf) {
                    writeBitmapOf(source, picture.path);
                    written = true;
                }
            } else {
                written = copyInto(source, picture.path);
            }
        } catch (const std::exception&) {
            // A throwing writer or copy counts as not written.
            written = false;
        }
        if (!written) {
            prompt(SketchSourceMissingText);
            continue;
        }
        prompt(SketchDesignatedText);
        if (loadSketch)
            loadSketch(picture.path);
        // Set only after a successful write, and never cleared here.
        SketchMapChanged = true;
    }
}

}  // namespace kadrix::clinical
