/*
 * Turns a left double click on a thumbnail list's empty area into a call of the given handler. One
 * filter object watches the list's scroll viewport, the cells' widget and the list itself. On the
 * cells' widget a click over a cell (hit-test index 0 or more) is let through to the list.
 * Anywhere else the handler runs and the event is consumed.
 */
#include "ui/ListEmptyArea.h"

#include <QMouseEvent>
#include <QScrollArea>

#include "ui/ImageList.h"

namespace kadrix::clinical {

namespace {

class EmptyAreaFilter : public QObject {
  public:
    EmptyAreaFilter(TfrmImageList* list, std::function<void()> handler)
        : QObject(list), list_(list), handler_(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        QWidget* cells = list_->scrollImageList()->widget();
        // On the cells' widget only where no cell is; elsewhere always.
        if (watched == cells) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // Positions are in the cells' widget's own coordinates, which is what the strip's hit
            // test is given here.
            if (list_->strip().hitTest(at).index >= 0)
                return false;
        }
        handler_();
        return true;
    }

  private:
    TfrmImageList* list_;
    std::function<void()> handler_;
};

}  // namespace

void onEmptyAreaDoubleClick(TfrmImageList* list, std::function<void()> handler) {
    // Parented to the list, so the one filter serves all three watched objects and is deleted with
    // the list.
    auto* filter = new EmptyAreaFilter(list, std::move(handler));
    list->scrollImageList()->viewport()->installEventFilter(filter);
    list->scrollImageList()->widget()->installEventFilter(filter);
    // What the viewport passes on reaches the list itself.
    list->installEventFilter(filter);
}

}  // namespace kadrix::clinical
