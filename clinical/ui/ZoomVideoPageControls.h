// The zoom window's video page: the button bar's controls (replay, slower, faster, pause and
// continue, capture), the speed label and the seek bar `AviBar`, a player, and the surface painting
// the frame shown scaled to its size. The rules are the page model's (video/VideoPageModel.h);
// this wires the controls to it and to the player, which a timer polls for the frame due.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "ui/ShowZoomImageUnit.h"
#include "video/VideoPageModel.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

namespace kadrix::platform {
class VideoPlayer;
}

namespace kadrix::clinical {

class ZoomVideoPageControls : public QObject, public ZoomVideoPage {
    Q_OBJECT

  public:
    // What the page asks of its window.
    struct Hooks {
        std::function<QString()> tempFolder;  // where snapshots go
        std::function<void()> refreshLists;   // the main window's image lists after a snapshot
        std::function<void(const QString&)> alert;
    };

    // The controls are made in `buttonBar` (the page's `PanelBtns`), which owns this object.
    ZoomVideoPageControls(QWidget* buttonBar, Hooks hooks);
    ~ZoomVideoPageControls() override;

    void open(const QString& file, QWidget* surface) override;
    void close() override;

    const video::VideoPageModel& model() const { return model_; }
    const platform::VideoPlayer& player() const { return *player_; }
    // The file the last snapshot was written to.
    const QString& lastSnapshot() const { return lastSnapshot_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layout();
    void openFile();
    void apply(video::PlayerCommand command);
    void showControls();
    void replay();
    void stopOrContinue();
    void faster();
    void slower();
    void snap();
    void seek(int milliseconds);
    void tick();
    void paintSurface();
    template <typename Work>
    void guarded(Work&& work);

    Hooks hooks_;
    video::VideoPageModel model_;
    std::unique_ptr<platform::VideoPlayer> player_;
    QString lastSnapshot_;
    bool errorTold_ = false;

    QWidget* bar_ = nullptr;
    QPointer<QWidget> surface_;  // the window's, which may go first
    QTimer* timer_ = nullptr;
    QPushButton* btnPlay_ = nullptr;
    QPushButton* btnSlower_ = nullptr;
    QPushButton* btnFaster_ = nullptr;
    QPushButton* btnStop_ = nullptr;
    QPushButton* btnSnap_ = nullptr;
    QLabel* lblSpeed_ = nullptr;
    QSlider* AviBar_ = nullptr;
};

}  // namespace kadrix::clinical
