// Where the thumbnail strip puts things: the cell size for a thumbnail width, the cell of an
// entry, the parts inside a cell, the scrolling of a wheel turn. Pure functions of numbers, so
// every rule is a table of cases; the strip and its view only call them.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

namespace kadrix::clinical::thumbnails {

// Nearest integer, halves to even (208.5 is 208, 112.5 is 112); out-of-range values are clamped.
int nearestEven(double value);

// What the strip looks like when the cell size is computed.
struct StripExtent {
    int width = 0;  // the strip's outer size, scroll bars included
    int height = 0;
    int clientWidth = 0;  // the width left for cells
    bool horizontalBarVisible = false;
};

struct CellSizeInput {
    bool rowMode = true;
    bool useFixWidth = false;
    int requestedWidth = 0;  // the width SetThumbWidth is called with
    double showScale = 0;    // height to width; 0 or less means 0.75
    StripExtent strip;
    int count = 0;  // entries in the list
    // The current values, which a computation may keep.
    int thumbWidth = 125;
    int thumbHeight = 110;
    int perLine = 1;
};

struct CellSize {
    int thumbWidth = 0;
    int thumbHeight = 0;
    int perLine = 1;
    // False when the size is already right: nothing is laid out again and the requested
    // width is not taken as the fixed width.
    bool changed = false;
};

// A scroll bar is counted as 20 pixels.
inline constexpr int ScrollBarExtent = 20;
inline constexpr int MinimumThumbWidth = 100;
// No thumbnail is wider or higher: a scale or width in damaged settings cannot make the cells
// overflow, nor their pictures take gigabytes.
inline constexpr int MaxCellExtent = 10000;

CellSize cellSizeFor(const CellSizeInput& in);

// A resize only recomputes the cells when the extent (height in row mode, width in column
// mode) moved by more than the one pixel a border can add.
bool resizeRecomputesCells(int extent, int lastExtent);

// The cell of entry `index` (from 0) before scrolling. Row mode fills columns of `perLine`
// cells top to bottom; column mode fills rows of `perLine` cells left to right.
QRect cellRect(int index, QSize cell, int perLine, bool rowMode);

// The parts of a cell, relative to the cell's top left.
QRect thumbnailRect(QSize cell);
QRect numberLabelRect(QSize cell);
// The two boxes; `video` is a file name containing ".avi".
inline constexpr int SaveBoxWidth = 45;
inline constexpr int BoxHeight = 17;
QRect saveBoxRect(QSize cell, bool video);
// "打印", or "打印 " and the entry's caption when it has one.
std::string printBoxCaption(const std::string& caption);
// 7 pixels for each byte of the caption's code page 936 form, plus 15: "打印" gives 43.
int printBoxWidth(const std::string& captionUtf8);
QRect printBoxRect(QSize cell, const std::string& captionUtf8, bool saved);
QRect filmIconRect(QSize cell);

// The new vertical scroll position after a wheel turn: a notch of 120 scrolls 30 pixels.
int wheelScrolledPosition(int position, int wheelDelta);

// ".avi" anywhere in the name, case-sensitive: the entries the strip treats as videos.
bool isVideoFileName(const std::string& fileName);

}  // namespace kadrix::clinical::thumbnails
