/*
 * Lays out capture thumbnails three to a row. The frame size comes from the fixed width and scale
 * settings when useFixWidth is on, and from the box width otherwise. The picture is fitted inside
 * its frame and centred. The wheel moves the scroll position.
 */
#include "capture/CaptureThumbnailGrid.h"

#include <QString>

#include <cmath>

#include "thumbnails/StripGeometry.h"

namespace kadrix::clinical::capture {

namespace {

double numberOr(const std::string& text, double fallback) {
    bool ok = false;
    const double value = QString::fromStdString(text).trimmed().toDouble(&ok);
    // Text that is not a number, or is infinite, gives the fallback.
    return ok && std::isfinite(value) ? value : fallback;
}

int rounded(double value) {
    return thumbnails::nearestEven(value);
}

}  // namespace

ThumbnailFrame thumbnailFrame(int n, const ThumbnailSizing& sizing, int boxWidth) {
    int width = 0;
    int height = 0;
    double aspect = 0.75;
    if (sizing.useFixWidth) {
        // Sizes no frame could have are taken as the defaults.
        const double fixed = numberOr(sizing.fixWidth, 150);
        // For example, "abc" or "0" gives a width of 150.
        width = fixed >= 1 && fixed <= 10000 ? static_cast<int>(fixed) : 150;
        aspect = numberOr(sizing.showScale, 0.75);
        if (aspect <= 0 || aspect > 100)
            aspect = 0.75;
        height = rounded(width * aspect);
    } else {
        // Three frames per row with 2 pixels to spare: a box 600 wide gives frames 198 wide.
        width = boxWidth / 3 - 2;
        height = rounded(width * 0.75);
    }
    // n counts from 1: n = 4 starts row 1 at left 2, top height + 2.
    const int left = ((n - 1) % 3) * width + 2;
    const int top = ((n - 1) / 3) * height + 2;
    return {QRect(left, top, width, height), aspect};
}

QRect thumbnailPicturePlace(QSize frame, double aspect, QSize picture) {
    if (picture.isEmpty())
        return {};
    const double r = static_cast<double>(picture.height()) / picture.width();
    int w = 0;
    int h = 0;
    // A picture taller than the frame's ratio is fitted to the height, otherwise to the width,
    // each leaving 8 pixels.
    if (r > aspect) {
        h = frame.height() - 8;
        w = rounded(h / r);
    } else {
        w = frame.width() - 8;
        h = rounded(w * r);
    }
    return {rounded((frame.width() - w) / 2.0), rounded((frame.height() - h) / 2.0), w, h};
}

int wheelScrolled(int position, int delta) {
    // A delta of 120 moves the position up by 30.
    return position - rounded(delta / 4.0);
}

}  // namespace kadrix::clinical::capture
