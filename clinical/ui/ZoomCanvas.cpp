/*
 * Paints the shown picture stretched to the widget's own size, drawing only the exposed rectangle
 * by mapping it back into picture pixels. It can lay one rubber-band line over the picture in a
 * raster mode, and it passes each mouse press, move and release to whichever handler the owner has
 * set.
 */
#include "ui/ZoomCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace kadrix::clinical {

ZoomCanvas::ZoomCanvas(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    setMouseTracking(true);
    // Every exposed pixel is either filled or drawn by paintEvent, so Qt can skip erasing the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZoomCanvas::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void ZoomCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (picture_.isNull() || width() <= 0 || height() <= 0) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    // Only the part shown is drawn: a 12 MP picture is never converted whole for one paint.
    const QRectF target = event->rect();
    // sx and sy are picture pixels per widget pixel. For example, a 4000-wide picture on a
    // 1000-wide widget gives sx 4, so an exposed strip at x 10, width 50 reads source x 40, width
    // 200.
    const double sx = double(picture_.width()) / width();
    const double sy = double(picture_.height()) / height();
    const QRectF source(target.x() * sx, target.y() * sy, target.width() * sx,
                        target.height() * sy);
    painter.drawImage(target, picture_, source);
    if (rubberBand_) {
        painter.setCompositionMode(bandXor_ ? QPainter::RasterOp_SourceXorDestination
                                            : QPainter::RasterOp_NotSourceXorDestination);
        painter.setPen(QPen(bandColour_, bandWidth_));
        // The band is held in picture pixels; scaling by the inverse factors puts it over the
        // right widget pixels, and the pen width scales with it.
        painter.scale(1 / sx, 1 / sy);
        painter.drawLine(band_);
    }
}

void ZoomCanvas::setRubberBand(QLine line, QColor colour, int width, bool xorMode) {
    rubberBand_ = true;
    band_ = line;
    bandColour_ = colour;
    // Like paintSteps, a width below one is raised to one, so the band matches the line drawn
    // later.
    bandWidth_ = std::max(1, width);
    bandXor_ = xorMode;
    update();
}

void ZoomCanvas::clearRubberBand() {
    // Skips a repaint when no band is shown.
    if (!rubberBand_)
        return;
    rubberBand_ = false;
    update();
}

void ZoomCanvas::mousePressEvent(QMouseEvent* event) {
    // A handler left unset means the event is simply dropped.
    if (onPress)
        onPress(event);
}

void ZoomCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (onMove)
        onMove(event);
}

void ZoomCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (onRelease)
        onRelease(event);
}

}  // namespace kadrix::clinical
