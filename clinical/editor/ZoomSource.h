// What the zoom window reads for a path, and the texts it shows when it cannot: a DICOM file is
// shown through its display bitmap, marked in red on the picture.
#pragma once

#include <QString>

#include <array>

#include "editor/ZoomGeometry.h"

namespace kadrix::clinical::editor {

inline constexpr const char* DicomImageText = "DCM图像";
inline constexpr const char* DicomUnreadableText = "该DCM图像无法显示";
// Where the DICOM mark is written, in picture pixels.
inline constexpr int DicomTextLeft = 5, DicomTextTop = 5;

// The file to read and how: a JPEG or a bitmap by the path's text, the display bitmap for a DICOM
// file, nothing for anything else.
struct ZoomSource {
    ShownKind kind = ShownKind::Nothing;
    QString file;
    bool dicom = false;
    friend bool operator==(const ZoomSource&, const ZoomSource&) = default;
};
ZoomSource zoomSource(const QString& path);

// The window does not open on a picture file it cannot read (missing, empty or damaged).
QString unreadablePictureText(const QString& path);

// The blank picture a DICOM file without a display bitmap is marked on: the caller's size, or a
// small one when that is unknown or too large.
QSize blankDicomPictureSize(QSize caller);

// The quality call's amounts for the four slider positions (brightness, contrast, saturation,
// hue): the first three times ten, the hue as it stands.
inline constexpr int QualitySliderMin = -100, QualitySliderMax = 100, QualitySliderPage = 10;
std::array<int, 4> qualityAmounts(const std::array<int, 4>& sliders);

}  // namespace kadrix::clinical::editor
