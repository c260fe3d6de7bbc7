/*
 * Chooses the file and decoder the zoom window uses for a path, redirecting DICOM paths to their
 * display bitmap. Also builds the unreadable-file text, the blank DICOM picture size and the
 * quality amounts.
 */
#include "editor/ZoomSource.h"

namespace kadrix::clinical::editor {

ZoomSource zoomSource(const QString& path) {
    // DICOM is tested before the kind, so "x.dcm" is read as a bitmap even though shownKindOf
    // gives Nothing for it.
    if (isDicomPath(path))
        return {ShownKind::Bitmap, dicomDisplayBitmapPath(path), true};
    const ShownKind kind = shownKindOf(path);
    if (kind == ShownKind::Jpeg || kind == ShownKind::Bitmap)
        return {kind, path, false};
    // Video and Nothing carry no file to read.
    return {kind, {}, false};
}

QString unreadablePictureText(const QString& path) {
    return QString("图像文件无法打开：%1").arg(path);
}

QSize blankDicomPictureSize(QSize caller) {
    constexpr QSize fallback{512, 512};
    // An unknown or refused caller size falls back to 512×512.
    if (caller.isEmpty() || zoomRefusal(caller))
        return fallback;
    return caller;
}

std::array<int, 4> qualityAmounts(const std::array<int, 4>& s) {
    // Sliders at -100..100 give -1000..1000 for the first three: 25 becomes 250, while hue 25
    // stays 25.
    return {s[0] * 10, s[1] * 10, s[2] * 10, s[3]};
}

}  // namespace kadrix::clinical::editor
