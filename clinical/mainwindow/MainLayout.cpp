/*
 * Computes the main window's layout as plain values from the settings. It places the window at the
 * screen's bottom or side, sizes its tool bar and positions the browser and the floating sketch
 * panel beside it.
 */
#include "mainwindow/MainLayout.h"

#include <algorithm>

namespace kadrix::clinical {

SketchRow sketchRowFor(bool showScketchMap, bool showImageCaption) {
    // Without captions, the sketch panel shows only its picture, whether or not the map is on.
    if (!showImageCaption)
        return SketchRow::PictureOnly;
    return showScketchMap ? SketchRow::Design : SketchRow::CaptionOnly;
}

MainLayoutPlan mainLayoutFor(const LayoutSettings& s) {
    MainLayoutPlan plan;
    plan.captureLabelVisible = s.useImgCache;
    plan.sketchPanelVisible = s.showScketchMap || s.showImageCaption;
    plan.sketchRow = sketchRowFor(s.showScketchMap, s.showImageCaption);
    plan.rowMode = s.stayOnBottom;
    plan.dockPosition = s.stayOnBottom ? 3 : 1;
    plan.stackedAtTop = !s.stayOnBottom;
    plan.plainCaptureLabel = s.stayOnBottom;
    plan.sketchPanelCaptionHeight = !s.stayOnBottom && !s.showScketchMap;
    return plan;
}

int toolBarHeight(int windowWidth) {
    // A window narrower than 210 pixels gets the two-row height of 50.
    return windowWidth < 210 ? 50 : 25;
}

std::string withoutColons(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
    return text;
}

QRect allImagesGeometry(bool stayOnBottom, QPoint clientOrigin, int windowWidth, QSize screen) {
    const int x0 = clientOrigin.x(), y0 = clientOrigin.y();
    // In the strip, the browser fills the screen above it: origin (0,800) and width 1024 give
    // (0,0,1024,800).
    if (stayOnBottom)
        return QRect(x0, 0, windowWidth, y0);
    // In the side column, origin (0,30), width 300 and a 1920×1080 screen give (300,30,1620,1020),
    // leaving 30 pixels at the bottom.
    return QRect(x0 + windowWidth, y0, screen.width() - x0 - windowWidth,
                 screen.height() - y0 - 30);
}

QPoint sketchPanelBesideCell(const QRect& cell, QSize panel, QSize list) {
    int left = cell.x() + 2;
    // A cell at x 100 with a 120-wide panel in a 200-wide list overflows at 222, so the panel
    // moves to x 78.
    if (left + panel.width() > list.width())
        left = list.width() - panel.width() - 2;
    int top = cell.y() + cell.height() + 2;
    if (top + panel.height() > list.height())
        top = cell.y() - panel.height() - 2;
    return QPoint(left, top);
}

}  // namespace kadrix::clinical
