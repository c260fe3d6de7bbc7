/*
 * Sizes, lays out and places the zoom window, and classifies a path by its lower-cased text.
 * zoomWindowSize shrinks the picture area, stillLayout or videoLayout wraps that area in a window,
 * and zoomWindowPlace puts the window on screen. zoomRefusal bounds the pixel count of the picture
 * before any of this applies.
 */
#include "editor/ZoomGeometry.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "editor/Rounding.h"

namespace kadrix::clinical::editor {

QSize zoomWindowSize(QSize picture, int titleExtra) {
    int w = picture.width();
    // A height from a file's header may be anything: the title bar is added without overflow
    // (such a picture is refused when it loads).
    int h = static_cast<int>(
        std::min<int64_t>(int64_t{picture.height()} + titleExtra, std::numeric_limits<int>::max()));
    // Example: 2048×1536 with no title room becomes 768 wide and 768 / 2048 * 1536 = 576 high.
    if (w >= 1024) {
        h = roundHalfEven(768.0 / w * h);
        w = 768;
    }
    // Heights from 651 (768 − 117) up are cut to 576 and the width is scaled: 800×1000 gives 576 /
    // 1000 * 800 = 460.8, so 461 wide.
    if (768 - ToolPanelHeight <= h) {
        w = roundHalfEven(576.0 / h * w);
        h = 576;
    }
    return {w, h};
}

StillLayout stillLayout(QSize area, int imageId) {
    StillLayout layout;
    layout.toolPanel = imageId > 0;
    layout.window = {area.width() + 10,
                     area.height() + 4 + (layout.toolPanel ? ToolPanelHeight : 0)};
    if (layout.window.width() < MinimumStillWindowWidth) {
        layout.window.setWidth(MinimumStillWindowWidth);
        // Example: a 500-wide area gets a 720-wide window with the picture at (720 − 500) / 2 =
        // 110.
        layout.pictureLeft = (MinimumStillWindowWidth - area.width()) / 2;
    }
    return layout;
}

VideoLayout videoLayout(QSize area, int titleExtra) {
    VideoLayout layout;
    layout.window = {area.width() + 4, VideoButtonBarHeight + area.height() + 4};
    // The surface height leaves out titleExtra, which the area still counts.
    layout.surface = QRect(0, 0, area.width(), area.height() - titleExtra);
    if (layout.window.width() < MinimumVideoWindowWidth) {
        layout.window.setWidth(MinimumVideoWindowWidth);
        layout.surface.moveLeft((MinimumVideoWindowWidth - layout.surface.width()) / 2);
    }
    return layout;
}

QPoint zoomWindowPlace(QRect caller, QSize window, QSize screen) {
    int left = caller.x() - (window.width() - caller.width()) / 2;
    int top = caller.y() - (window.height() - caller.height()) / 2;
    // A negative coordinate is reset to 10, not 0. The right and bottom checks run afterwards, so
    // they win on a screen smaller than the window, and the result can then be negative.
    if (left < 0)
        left = 10;
    if (top < 0)
        top = 10;
    if (left + window.width() > screen.width())
        left = screen.width() - window.width() - 10;
    if (top + window.height() > screen.height() - 30)
        top = screen.height() - window.height() - 30;
    return {left, top};
}

ShownKind shownKindOf(const QString& path) {
    const QString lower = path.toLower();
    // Video is checked first, so "x.avi.jpg" counts as a video and a path with no match shows
    // nothing.
    if (lower.contains(".avi") || lower.contains(".mpg"))
        return ShownKind::Video;
    if (lower.contains(".jpg") || lower.contains(".jpeg"))
        return ShownKind::Jpeg;
    if (lower.contains(".bmp"))
        return ShownKind::Bitmap;
    return ShownKind::Nothing;
}

bool isDicomPath(const QString& path) {
    return path.toLower().contains(".dcm");
}

QString dicomDisplayBitmapPath(const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    // Every occurrence is replaced: "a.dcm.dcm" becomes "a.bmp.bmp".
    name.replace(".dcm", ".bmp");
    return info.path() + "/DisplayTempImage/" + name;
}

std::optional<QString> zoomRefusal(QSize picture) {
    // The product is taken in 64 bits so large sides cannot overflow int. Exactly 2^26 pixels is
    // still allowed.
    if (qint64(picture.width()) * picture.height() <= LargestZoomPixels)
        return std::nullopt;
    return QString("图像太大（%1 × %2 像素），不能在放大窗口中显示！")
        .arg(picture.width())
        .arg(picture.height());
}

}  // namespace kadrix::clinical::editor
