#include "ui/ZoomPainter.h"

#include <QPainter>

namespace kadrix::clinical {

namespace {

QColor colourOf(uint32_t value) {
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
    return QPainter::CompositionMode_SourceOver;
}

}  // namespace

void paintSteps(platform::Bitmap& bitmap, const std::vector<editor::DrawStep>& steps) {
    if (bitmap.isEmpty() || steps.empty())
        return;
    // Raster operations need a 32-bit surface: the bitmap is painted through one and copied back.
    QImage surface = bitmap.toImage().convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&surface);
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
                    painter.drawText(step.from + QPoint(0, metrics.ascent()), step.text);
                    break;
                }
                case editor::DrawStep::Invert:
                    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                    painter.fillRect(step.area, Qt::white);
                    break;
            }
        }
    }
    if (auto painted = platform::Bitmap::fromImage(surface))
        bitmap = std::move(painted).value();
}

}  // namespace kadrix::clinical
