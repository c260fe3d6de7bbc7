/*
 * Turns the strip's settings and extent into cell sizes, and entry indexes into rectangles,
 * without touching any widget. cellSizeFor picks one of four cases from row mode and fixed width;
 * cellRect places cells one pixel apart; the other rectangles are offsets inside a cell, hung
 * below thumbnailRect's picture area.
 */
#include "thumbnails/StripGeometry.h"

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

#include "kadrix/platform/text_codec.h"

namespace kadrix::clinical::thumbnails {

namespace {

constexpr double DefaultScale = 0.75;
constexpr int NumberLabelWidth = 20;
constexpr int NumberLabelHeight = 13;
constexpr int FilmIconWidth = 35;
constexpr int FilmIconHeight = 28;

double effectiveScale(double scale) {
    return scale > 0 ? scale : DefaultScale;
}

// A cell's width or height from a product or quotient of the settings, held within
// MaxCellExtent either way.
int bounded(double extent) {
    return nearestEven(std::clamp<double>(extent, -MaxCellExtent, MaxCellExtent));
}

}  // namespace

int nearestEven(double value) {
    if (std::isnan(value))
        return 0;
    // nearbyint follows the rounding mode, which is to-nearest-even unless someone changed it.
    const int saved = std::fegetround();
    // The caller's rounding mode is put back afterwards, so other floating-point code on the
    // thread is unaffected.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

CellSize cellSizeFor(const CellSizeInput& in) {
    const double s = effectiveScale(in.showScale);
    const int w = std::clamp(in.requestedWidth, -MaxCellExtent, MaxCellExtent);
    CellSize out{in.thumbWidth, in.thumbHeight, in.perLine, false};
    if (in.rowMode) {
        const int b = in.strip.horizontalBarVisible ? ScrollBarExtent : 0;
        if (!in.useFixWidth) {
            // Example: height 152, no bar: h is 150 and, at scale 0.75, the width is bounded(130 /
            // 0.75) = 173, never under 100.
            const int h = in.strip.height - b - 2;
            if (h == in.thumbHeight)
                return out;
            out.thumbHeight = h;
            out.thumbWidth = std::max(bounded((h - 20) / s), MinimumThumbWidth);
            out.perLine = 1;
            // Cells that no longer fit the width bring a scroll bar: leave room for it.
            if (b == 0 &&
                static_cast<long long>(in.count) * (out.thumbWidth + 1) > in.strip.clientWidth) {
                // With perLine 1 this is the strip height less 22, twenty under h; the width
                // computed above is kept.
                out.thumbHeight = nearestEven(
                    static_cast<double>(in.strip.height - 20 - (out.perLine + 1)) / out.perLine);
            }
        } else {
            // Example: height 400, width 150, no bar: 400 / 171 gives 2 per column; then (400 - 3)
            // / 2 = 198.5 rounds to 198, and only a current height other than 198 is replaced, by
            // 170, with width 200.
            out.perLine = std::max((in.strip.height - b) / std::max(w + 21, 1), 1);
            if (nearestEven(static_cast<double>(in.strip.height - b - (out.perLine + 1)) /
                            out.perLine) == in.thumbHeight) {
                return out;
            }
            out.thumbHeight = w + 20;
            out.thumbWidth = bounded(w / s);
        }
    } else {
        if (!in.useFixWidth) {
            // Example: a strip 222 wide gives cells 200 wide and, at 0.75, 150 high.
            const int v = in.strip.width - 22;
            if (v == in.thumbWidth)
                return out;
            out.thumbWidth = std::max(v, MinimumThumbWidth);
            out.thumbHeight = bounded(out.thumbWidth * s);
            out.perLine = 1;
        } else {
            out.thumbWidth = std::max(w, MinimumThumbWidth);
            // Example: width 150 in a strip 500 wide gives 480 / 151 = 3 per row and height 112 +
            // 20 = 132; this branch always reports a change.
            out.perLine = std::max((in.strip.width - 20) / (out.thumbWidth + 1), 1);
            // From the requested width, not from the clamped one.
            out.thumbHeight = bounded(w * s) + 20;
        }
    }
    out.changed = true;
    return out;
}

bool resizeRecomputesCells(int extent, int lastExtent) {
    // Example: after 300, 301 keeps the cells while 299 or 302 recomputes them.
    return extent != lastExtent && extent != lastExtent + 1;
}

QRect cellRect(int index, QSize cell, int perLine, bool rowMode) {
    const int n = std::max(perLine, 1);
    const int along = index / n;   // column in row mode, row in column mode
    const int across = index % n;  // row in row mode, column in column mode
    const int column = rowMode ? along : across;
    const int row = rowMode ? across : along;
    // Example: index 5, perLine 2, row mode: column 2, row 1, so x is 2 * (width + 1) + 1.
    return QRect(column * (cell.width() + 1) + 1, row * (cell.height() + 1) + 1, cell.width(),
                 cell.height());
}

QRect thumbnailRect(QSize cell) {
    return QRect(2, 2, cell.width() - 4, cell.height() - 24);
}

QRect numberLabelRect(QSize cell) {
    return QRect(2, thumbnailRect(cell).height() + 4, NumberLabelWidth, NumberLabelHeight);
}

QRect saveBoxRect(QSize cell, bool video) {
    // Cell width 150: a picture's save box starts at 29 and ends left of the middle, leaving the
    // right half to the print box; a video's is centred, starting at 51.
    const int left =
        video ? (cell.width() - SaveBoxWidth) / 2 - 1 : cell.width() / 2 - SaveBoxWidth - 1;
    return QRect(left, thumbnailRect(cell).height() + 4, SaveBoxWidth, BoxHeight);
}

std::string printBoxCaption(const std::string& caption) {
    return caption.empty() ? std::string("打印") : "打印 " + caption;
}

int printBoxWidth(const std::string& captionUtf8) {
    size_t bytes = 0;
    if (auto length = platform::cp936Length(captionUtf8)) {
        bytes = *length;
    } else {
        // A character the code page cannot hold is counted as a wide one.
        for (unsigned char c : captionUtf8) {
            // Lead bytes count 2 and continuation bytes nothing, so any non-ASCII character counts
            // 2 whatever its UTF-8 length.
            if (c < 0x80)
                bytes += 1;
            else if ((c & 0xC0) != 0x80)
                bytes += 2;
        }
    }
    return static_cast<int>(std::min<size_t>(bytes, 100000)) * 7 + 15;
}

QRect printBoxRect(QSize cell, const std::string& captionUtf8, bool saved) {
    const int width = printBoxWidth(captionUtf8);
    // Left is clamped at 0 for a caption wider than the cell.
    const int left = std::max(saved ? (cell.width() - width) / 2 : cell.width() / 2 + 1, 0);
    return QRect(left, thumbnailRect(cell).height() + 4, width, BoxHeight);
}

QRect filmIconRect(QSize cell) {
    const QRect thumbnail = thumbnailRect(cell);
    return QRect(thumbnail.left() + thumbnail.width() - 40, 2, FilmIconWidth, FilmIconHeight);
}

int wheelScrolledPosition(int position, int wheelDelta) {
    // Integer division truncates toward zero: deltas from -3 to 3 leave the position as it was.
    return position - wheelDelta / 4;
}

bool isVideoFileName(const std::string& fileName) {
    return fileName.find(".avi") != std::string::npos;
}

}  // namespace kadrix::clinical::thumbnails
