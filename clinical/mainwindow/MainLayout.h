// Where the main window's parts go: the two layouts the settings choose (a strip along the
// bottom of the screen, a column at its side), the tool bar's height, the all-images browser's
// place beside the main window and the browser's floating sketch panel beside a cell.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

namespace kadrix::clinical {

struct LayoutSettings {
    bool useImgCache = false;
    bool showScketchMap = false;
    bool showImageCaption = false;
    bool stayOnBottom = false;
};

// What the sketch panel shows of its parts.
enum class SketchRow {
    Design,       // picture, separator, caption label and choice box
    PictureOnly,  // no caption row: the picture takes the panel's height
    CaptionOnly,  // caption label and choice box; no picture, no separator
};

struct MainLayoutPlan {
    bool captureLabelVisible = false;
    bool sketchPanelVisible = false;
    SketchRow sketchRow = SketchRow::Design;
    bool rowMode = false;            // the main list's cells run side by side
    int dockPosition = 1;            // 3: the bottom strip, 1: the side column
    bool stackedAtTop = false;       // tool bar, labels and sketch panel above the list, full width
    bool plainCaptureLabel = false;  // no font style, no ":" in the caption
    // The panel in the column is only as high as the caption choice box + 10.
    bool sketchPanelCaptionHeight = false;

    bool operator==(const MainLayoutPlan&) const = default;
};

MainLayoutPlan mainLayoutFor(const LayoutSettings& settings);
SketchRow sketchRowFor(bool showScketchMap, bool showImageCaption);

// The tool bar takes two rows of buttons in a narrow window.
int toolBarHeight(int windowWidth);

// The capture target's caption in the bottom strip, whose label has no room for the colon.
std::string withoutColons(std::string text);

// The all-images browser beside the main window, in screen pixels: `clientOrigin` is the screen
// position of the main window's client area, `windowWidth` its width.
QRect allImagesGeometry(bool stayOnBottom, QPoint clientOrigin, int windowWidth, QSize screen);

// The browser's sketch panel beside a saved entry's cell (list coordinates): below the cell, or
// above it at the list's bottom edge; left-aligned with it, or against the right edge.
QPoint sketchPanelBesideCell(const QRect& cell, QSize panel, QSize list);

}  // namespace kadrix::clinical
