/*
 * Builds the crop frame from a centre child and eight handle children. The panel filters their
 * mouse events and turns each drag into a move or resize of itself. layoutParts places the
 * children from editor::cropFrameLayout whenever the size changes, and paintEvent draws from the
 * same layout. A press records the part, the screen point and the starting geometry. Each later
 * move computes the frame afresh from those with editor::draggedFrame, so earlier moves do not add
 * up. setFrame applies the keep-aspect height before the geometry is set.
 */
#include "ui/CropFramePanel.h"

#include <QMouseEvent>
#include <QPainter>

#include <exception>

namespace kadrix::clinical {

using editor::FramePart;

namespace {

// Pairs a frame part with its widget's object name and the cursor shown over it.
struct HandleKind {
    FramePart part;
    const char* name;
    Qt::CursorShape cursor;
};
// In the order of cropFrameLayout's handles.
constexpr HandleKind Handles[8] = {
    {FramePart::TopLeft, "sp_LeftTop", Qt::SizeFDiagCursor},
    {FramePart::Left, "sp_Left", Qt::SizeHorCursor},
    {FramePart::BottomLeft, "sp_LeftBottom", Qt::SizeBDiagCursor},
    {FramePart::Top, "sp_Top", Qt::SizeVerCursor},
    {FramePart::Bottom, "sp_Bottom", Qt::SizeVerCursor},
    {FramePart::TopRight, "sp_RightTop", Qt::SizeBDiagCursor},
    {FramePart::Right, "sp_Right", Qt::SizeHorCursor},
    {FramePart::BottomRight, "sp_RightBottom", Qt::SizeFDiagCursor},
};

}  // namespace

CropFramePanel::CropFramePanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlSelRectangle");
    client_ = new QWidget(this);
    client_->setObjectName("sp_Client");
    client_->setCursor(Qt::SizeAllCursor);
    client_->installEventFilter(this);
    // Index i ties handles_[i] to Handles[i] and to layout.handles[i], so all three must keep the
    // same order.
    for (int i = 0; i < 8; ++i) {
        handles_[i] = new QWidget(this);
        handles_[i]->setObjectName(Handles[i].name);
        handles_[i]->setCursor(Handles[i].cursor);
        handles_[i]->installEventFilter(this);
    }
    // An initial size before any setFrame places the panel.
    resize(241, 217);
    layoutParts();
}

void CropFramePanel::setFrame(const QRect& panel) {
    QRect r = panel;
    if (keepAspect_)
        r.setHeight(std::max(editor::SmallestFrame, editor::keepAspectHeight(r.width(), picture_)));
    setGeometry(r);
    layoutParts();
}

void CropFramePanel::setKeepAspect(bool on, QSize picture) {
    keepAspect_ = on;
    picture_ = picture;
    // Reapplies the current geometry so turning keep-aspect on adjusts the height at once.
    setFrame(geometry());
    if (onChanged)
        onChanged();
}

// The panel's geometry is in parent coordinates, so the crop rect comes out in them too.
QRect CropFramePanel::innerInParent() const {
    return editor::cropRect(geometry());
}

void CropFramePanel::layoutParts() {
    const editor::CropFrameLayout layout = editor::cropFrameLayout(size());
    client_->setGeometry(layout.inner);
    for (int i = 0; i < 8; ++i) handles_[i]->setGeometry(layout.handles[i].rect);
    // Handles above the inner frame, so a press on one sizes instead of moving.
    for (QWidget* handle : handles_) handle->raise();
    update();
}

void CropFramePanel::resizeEvent(QResizeEvent*) {
    layoutParts();
}

void CropFramePanel::paintEvent(QPaintEvent*) {
    // The picture shows through: only the dotted frame and the handles are drawn, black on white
    // so they stay visible on any picture.
    QPainter painter(this);
    const editor::CropFrameLayout layout = editor::cropFrameLayout(size());
    // Shrinks the rect by one pixel on the right and bottom, because drawRect with a 1-pixel pen
    // covers one pixel past the rect.
    const QRect inner = layout.inner.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(inner);
    // The black dotted line goes over the white solid one, so the gaps between the dots show
    // white.
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(inner);
    for (const editor::FrameHandle& handle : layout.handles) {
        painter.fillRect(handle.rect, Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(handle.rect.adjusted(0, 0, -1, -1));
    }
}

bool CropFramePanel::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    try {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Screen coordinates keep the offset right while the panel moves under the mouse; a
        // child's local coordinates would shift with it.
        const QPoint global = mouse->globalPosition().toPoint();
        if (type == QEvent::MouseButtonPress) {
            // Any button starts moving or sizing, by the part pressed.
            dragPart_ = FramePart::Move;
            // A press on client_ matches no handle and keeps Move.
            for (int i = 0; i < 8; ++i)
                if (watched == handles_[i])
                    dragPart_ = Handles[i].part;
            dragging_ = true;
            dragStart_ = global;
            dragPanel_ = geometry();
        } else if (dragging_) {
            const QRect dragged = editor::draggedFrame(dragPanel_, dragPart_, global - dragStart_,
                                                       keepAspect_, picture_);
            // onChanged runs only when the drag actually changed the geometry.
            if (dragged != geometry()) {
                setFrame(dragged);
                if (onChanged)
                    onChanged();
            }
            // With several buttons held, releasing one keeps the drag going until none are left.
            if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
                dragging_ = false;
        }
    } catch (const std::exception&) {
        dragging_ = false;  // nothing leaves an event handler
    }
    // All three mouse event types are consumed, so the children never handle them.
    return true;
}

}  // namespace kadrix::clinical
