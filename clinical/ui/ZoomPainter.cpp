/*
 * Carries out editor drawing steps in place on a 24-bit BGR bitmap. It works out the rectangle the
 * steps can touch, copies only that part into a 32-bit image, replays the steps there with
 * QPainter in each step's mode, and copies the painted rows back into the bitmap's memory. Steps
 * run in list order, so an xor step sees the pixels left by earlier steps.
 */
#include "ui/ZoomPainter.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace kadrix::clinical {

namespace {

QColor colourOf(uint32_t value) {
    // Red sits in the lowest byte, green in the next and blue in the third, so 0x0000FF gives pure
    // red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QPainter::CompositionMode compositionOf(editor::PenMode mode) {
    switch (mode) {
        case editor::PenMode::Xor:
            return QPainter::RasterOp_SourceXorDestination;
        case editor::PenMode::NotXor:
            return QPainter::RasterOp_NotSourceXorDestination;
        case editor::PenMode::Copy:
            break;
    }
    // Copy mode paints normally over the pixels.
    return QPainter::CompositionMode_SourceOver;
}

// Where the steps can change pixels, so that only that part of a large picture is converted.
QRect stepsArea(const std::vector<editor::DrawStep>& steps, const QFontMetrics& metrics) {
    QRect area;
    for (const editor::DrawStep& step : steps) {
        switch (step.kind) {
            case editor::DrawStep::Line: {
                // The margin covers the pen's half width, the round caps and antialiasing. For
                // example, width 3 from (10,10) to (20,5) gives reach 5 and the rectangle from
                // (5,0) to (25,15).
                const int reach = std::max(1, step.width) + 2;
                area |=
                    QRect(step.from, step.to).normalized().adjusted(-reach, -reach, reach, reach);
                break;
            }
            case editor::DrawStep::Text:
                // The text box starts at step.from as its top-left corner, which matches how
                // paintSteps places the baseline at step.from plus the ascent.
                area |=
                    QRect(step.from, QSize(metrics.horizontalAdvance(step.text), metrics.height()))
                        .adjusted(-2, -2, 2, 2);
                break;
            case editor::DrawStep::Invert:
                area |= step.area;
                break;
        }
    }
    return area;
}

}  // namespace

void paintSteps(platform::Bitmap& bitmap, const std::vector<editor::DrawStep>& steps,
                const QFont& font) {
    // Nothing to paint on, or nothing to paint.
    if (bitmap.isEmpty() || steps.empty())
        return;
    // The view wraps the bitmap's own rows with their stride, so no pixels are copied until the
    // area is cut out below.
    const QImage view(bitmap.row(0), bitmap.width(), bitmap.height(), qsizetype(bitmap.stride()),
                      QImage::Format_BGR888);
    // Clipped to the picture; steps lying wholly outside it leave the bitmap untouched.
    const QRect area = stepsArea(steps, QFontMetrics(font))
                           .intersected(QRect(0, 0, bitmap.width(), bitmap.height()));
    if (area.isEmpty())
        return;
    // Raster operations need a 32-bit surface: that part is painted through one and copied back.
    QImage surface = view.copy(area).convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&surface);
        painter.setFont(font);
        // The steps keep their picture coordinates; the translation maps them onto the cut-out
        // surface.
        painter.translate(-area.topLeft());
        for (const editor::DrawStep& step : steps) {
            switch (step.kind) {
                case editor::DrawStep::Line:
                    painter.setCompositionMode(compositionOf(step.mode));
                    painter.setPen(QPen(colourOf(step.colour), std::max(1, step.width),
                                        Qt::SolidLine, Qt::RoundCap));
                    painter.drawLine(step.from, step.to);
                    break;
                case editor::DrawStep::Text: {
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter.setPen(colourOf(step.colour));
                    const QFontMetrics metrics(painter.font());
                    // drawText takes its point as the baseline, so adding the ascent makes
                    // step.from the text's top-left.
                    painter.drawText(step.from + QPoint(0, metrics.ascent()), step.text);
                    break;
                }
                case editor::DrawStep::Invert:
                    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                    // Xor with white flips every colour channel, so the area is inverted.
                    painter.fillRect(step.area, Qt::white);
                    break;
            }
        }
    }
    const QImage painted = surface.convertToFormat(QImage::Format_BGR888);
    // Rows are copied one at a time, three bytes per pixel, because the bitmap's stride can exceed
    // its width times three; each row lands at area.left() within its line.
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(bitmap.row(area.top() + y) + size_t(area.left()) * 3, painted.constScanLine(y),
                    size_t(area.width()) * 3);
}

}  // namespace kadrix::clinical
