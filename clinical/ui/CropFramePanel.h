// `pnlSelRectangle`, the crop frame over the zoom window's picture: the inner frame `sp_Client`
// moves it, the eight 8 x 8 handles size it by their edge or corner. The geometry is the
// editor's (CropFrame.h); this panel turns the operator's drags into it and paints the frame.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

#include "editor/CropFrame.h"

namespace kadrix::clinical {

class CropFramePanel : public QWidget {
  public:
    explicit CropFramePanel(QWidget* parent);

    // The panel's place in its parent; with keep-aspect the height follows the width.
    void setFrame(const QRect& panel);
    void setKeepAspect(bool on, QSize picture);
    bool keepAspect() const { return keepAspect_; }
    // The inner frame in the parent's coordinates.
    QRect innerInParent() const;

    // Runs after every change of the frame by the operator or a relayout.
    std::function<void()> onChanged;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutParts();

    QWidget* client_ = nullptr;
    QWidget* handles_[8] = {};
    bool keepAspect_ = false;
    QSize picture_;
    // The drag under way: the part, where it began on the screen and the panel then.
    bool dragging_ = false;
    editor::FramePart dragPart_ = editor::FramePart::Move;
    QPoint dragStart_;
    QRect dragPanel_;
};

}  // namespace kadrix::clinical
