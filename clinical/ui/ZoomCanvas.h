// `imgZoom`, the zoom window's picture: paints the shown bitmap stretched to its own rectangle
// (the magnifier only resizes it; the bitmap is never resampled) and hands the mouse to the
// window, which keeps every rule.
#pragma once

#include <QImage>
#include <QLine>
#include <QWidget>

#include <functional>

namespace kadrix::clinical {

class ZoomCanvas : public QWidget {
  public:
    using MouseHandler = std::function<void(QMouseEvent*)>;

    explicit ZoomCanvas(QWidget* parent, const QString& name = "imgZoom");

    // The picture drawn; it must stay valid while it is shown (it views the window's bitmap).
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // The line being drawn, in picture pixels, over the picture until the mouse is released:
    // white in xor, every other colour in not-xor, as it will be drawn on the picture.
    void setRubberBand(QLine line, QColor colour, int width, bool xorMode);
    void clearRubberBand();

    MouseHandler onPress, onMove, onRelease;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
    bool rubberBand_ = false;
    QLine band_;
    QColor bandColour_;
    int bandWidth_ = 1;
    bool bandXor_ = false;
};

}  // namespace kadrix::clinical
