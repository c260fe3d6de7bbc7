// Size and place of the zoom window for one picture or video, and what its path says it shows.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace kadrix::clinical::editor {

inline constexpr int ToolPanelHeight = 117;
inline constexpr int VideoButtonBarHeight = 64;
inline constexpr int MinimumStillWindowWidth = 720;
inline constexpr int MinimumVideoWindowWidth = 576;

// The picture area: the picture's size (plus the title bar's room) brought down to 768 wide when
// it is 1024 or wider, then to 576 high when it would leave no room for the tool panel.
QSize zoomWindowSize(QSize picture, int titleExtra);

// The window for a still picture: 10 wider than the area (at least 720, the picture then centred),
// 4 higher, plus the tool panel when the image has a database id.
struct StillLayout {
    QSize window;
    int pictureLeft = 0;
    bool toolPanel = false;
};
StillLayout stillLayout(QSize area, int imageId);

// The window for a video: 4 wider (at least 576, the surface then centred) and the button bar
// higher; the surface leaves out the title bar's room.
struct VideoLayout {
    QSize window;
    QRect surface;
};
VideoLayout videoLayout(QSize area, int titleExtra);

// The window centred on the caller's control, then pulled back inside the screen: 10 from the
// left, top and right edges, 30 above the bottom.
QPoint zoomWindowPlace(QRect callerOnScreen, QSize window, QSize screen);

// What a path shows, by its lower-cased text anywhere in it (not only the extension): ".avi" or
// ".mpg" anywhere makes a video, even "x.avi.jpg".
enum class ShownKind { Video, Jpeg, Bitmap, Nothing };
ShownKind shownKindOf(const QString& path);
bool isDicomPath(const QString& path);
// The display bitmap of a DICOM file: "DisplayTempImage/" in its folder, every ".dcm" of the
// file name (exactly so written) turned into ".bmp".
QString dicomDisplayBitmapPath(const QString& path);

// A picture too large for the window's two full-size copies is refused with this message.
inline constexpr qint64 LargestZoomPixels = qint64(1) << 26;  // 64 MP, 192 MB a copy
std::optional<QString> zoomRefusal(QSize picture);

}  // namespace kadrix::clinical::editor
