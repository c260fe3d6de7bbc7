/*
 * Runs the zoom window's video page. It builds the seek bar, five buttons and the speed label on a
 * bar widget, and keeps a video player and a page model in step. Each button asks the model for a
 * command, passes it to the player, then refreshes the buttons from the model's controls. A timer
 * polls the player every 10 ms to advance frames, repaint the surface and move the seek bar, while
 * the surface's own paints are taken over through an event filter. Every handler runs under
 * guarded, which turns a thrown error into an alert.
 */
#include "ui/ZoomVideoPageControls.h"

#include <QDate>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <chrono>
#include <exception>
#include <stdexcept>

#include "editor/SavePlan.h"
#include "kadrix/platform/picture.h"
#include "kadrix/platform/video_player.h"

namespace kadrix::clinical {

namespace {

// The player is polled this often for the frame due; a tick that finds none due costs a lock.
constexpr int PollMilliseconds = 10;
constexpr int ButtonWidth = 64;
constexpr int ButtonHeight = 28;
constexpr int Gap = 8;

QPushButton* barButton(QWidget* bar, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), bar);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->resize(ButtonWidth, ButtonHeight);
    return b;
}

int milliseconds(std::chrono::microseconds time) {
    // The count truncates, so 1999 microseconds gives 1 ms.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
}

}  // namespace

template <typename Work>
void ZoomVideoPageControls::guarded(Work&& work) {
    // A std::exception's text goes to the alert hook when one is set. Anything else, including a
    // failure inside the alert itself, is swallowed, so nothing is thrown out of a slot or event
    // filter.
    try {
        work();
    } catch (const std::exception& failure) {
        try {
            if (hooks_.alert)
                hooks_.alert(QString::fromStdString(failure.what()));
        } catch (...) {
        }
    } catch (...) {
    }
}

ZoomVideoPageControls::ZoomVideoPageControls(QWidget* buttonBar, Hooks hooks)
    : QObject(buttonBar),
      hooks_(std::move(hooks)),
      player_(std::make_unique<platform::VideoPlayer>()),
      bar_(buttonBar) {
    btnPlay_ = barButton(bar_, "btnPlay", "重播");
    btnSlower_ = barButton(bar_, "btnSlower", "慢放");
    btnFaster_ = barButton(bar_, "btnFaster", "快进");
    btnStop_ = barButton(bar_, "btnStop", "暂停");
    btnSnap_ = barButton(bar_, "btnSnap", "捕捉");
    lblSpeed_ = new QLabel(QString::fromUtf8("正常播放"), bar_);
    lblSpeed_->setObjectName("lblSpeed");
    QFont bold = lblSpeed_->font();
    bold.setBold(true);
    lblSpeed_->setFont(bold);
    AviBar_ = new QSlider(Qt::Horizontal, bar_);
    AviBar_->setObjectName("AviBar");
    // The range stays 0 to 0 until tick learns a duration.
    AviBar_->setRange(0, 0);
    timer_ = new QTimer(this);
    timer_->setInterval(PollMilliseconds);

    connect(btnPlay_, &QPushButton::clicked, this, [this] { guarded([&] { replay(); }); });
    connect(btnSlower_, &QPushButton::clicked, this, [this] { guarded([&] { slower(); }); });
    connect(btnFaster_, &QPushButton::clicked, this, [this] { guarded([&] { faster(); }); });
    connect(btnStop_, &QPushButton::clicked, this, [this] { guarded([&] { stopOrContinue(); }); });
    connect(btnSnap_, &QPushButton::clicked, this, [this] { guarded([&] { snap(); }); });
    // Dragging the bar seeks; tick and openFile block signals whenever they move the bar
    // themselves, so playback updates never seek back.
    connect(AviBar_, &QSlider::valueChanged, this, [this](int ms) { guarded([&] { seek(ms); }); });
    connect(timer_, &QTimer::timeout, this, [this] { guarded([&] { tick(); }); });
    // The bar's resizes re-run layout, and layout runs once now for the starting size.
    bar_->installEventFilter(this);
    layout();
}

ZoomVideoPageControls::~ZoomVideoPageControls() {
    // The filter comes off so the surface stops sending its paints here.
    if (surface_)
        surface_->removeEventFilter(this);
}

void ZoomVideoPageControls::layout() {
    // The seek bar across the top, the buttons in a row under it and the window's close button
    // at the right end.
    const int width = bar_->width();
    AviBar_->setGeometry(Gap, 4, std::max(0, width - 2 * Gap), 20);
    int x = Gap;
    for (QPushButton* b : {btnPlay_, btnSlower_, btnFaster_, btnStop_, btnSnap_}) {
        b->move(x, 30);
        x += ButtonWidth + Gap;
    }
    lblSpeed_->setGeometry(x, 30, 110, ButtonHeight);
    // The close button is found by name and placed at the right end, but never over the speed
    // label. For example, at width 600, x is 368 after the five buttons, giving max(478, 528) =
    // 528.
    if (auto* close = bar_->findChild<QPushButton*>("btnClose"))
        close->setGeometry(std::max(x + 110, width - Gap - ButtonWidth), 30, ButtonWidth,
                           ButtonHeight);
}

void ZoomVideoPageControls::open(const QString& file, QWidget* surface) {
    // When the surface changes, the filter moves to the new one, so only the current surface is
    // painted from the player.
    if (surface != surface_.data()) {
        if (surface_)
            surface_->removeEventFilter(this);
        surface_ = surface;
        if (surface_)
            surface_->installEventFilter(this);
    }
    // The model's command is taken first and applied only after openFile, so a play reaches a
    // player that has the file.
    const video::PlayerCommand command = model_.open(file);
    openFile();
    apply(command);
}

void ZoomVideoPageControls::openFile() {
    errorTold_ = false;
    // Blocking signals keeps the range reset from emitting valueChanged and seeking.
    AviBar_->blockSignals(true);
    AviBar_->setRange(0, 0);
    AviBar_->blockSignals(false);
    const platform::VideoStatus opened = player_->open(model_.videoFile().toStdString());
    if (surface_)
        surface_->update();
    // The timer is left stopped on failure, so no frames are polled.
    if (!opened) {
        // The page stays usable: replay tries the file again, close closes.
        if (hooks_.alert)
            hooks_.alert(video::unplayableVideoText(model_.videoFile(),
                                                    QString::fromStdString(opened.message())));
        return;
    }
    timer_->start();
    // An immediate tick shows the first frame and the duration without waiting for the timer.
    tick();
}

void ZoomVideoPageControls::apply(video::PlayerCommand command) {
    // A player without a file refuses; the page's failure was told when the file was opened.
    if (command == video::PlayerCommand::Play)
        (void)player_->play();
    else if (command == video::PlayerCommand::Pause)
        (void)player_->pause();
    // The buttons follow the model's state even when the player refused the command.
    showControls();
}

void ZoomVideoPageControls::showControls() {
    const video::PageControls& c = model_.controls();
    btnPlay_->setEnabled(c.replay);
    btnSlower_->setEnabled(c.slower);
    btnFaster_->setEnabled(c.faster);
    btnStop_->setEnabled(c.stop);
    btnStop_->setText(c.stopCaption);
    lblSpeed_->setText(c.speed);
}

void ZoomVideoPageControls::close() {
    timer_->stop();
    // Whether the player is stopped before closing is the model's decision.
    if (model_.closeStops())
        (void)player_->stop();
    player_->close();
    // The model goes back to Still, and the buttons refresh to match.
    apply(model_.setState(video::PlayState::Still));
    AviBar_->blockSignals(true);
    AviBar_->setRange(0, 0);
    AviBar_->blockSignals(false);
    if (surface_)
        surface_->update();
}

void ZoomVideoPageControls::replay() {
    const video::PlayerCommand command = model_.replay();
    openFile();
    apply(command);
}

void ZoomVideoPageControls::stopOrContinue() {
    apply(model_.stopOrContinue());
}

void ZoomVideoPageControls::faster() {
    const video::PlayerCommand command = model_.faster();
    (void)player_->setRate(model_.rate());
    apply(command);
}

void ZoomVideoPageControls::slower() {
    const video::PlayerCommand command = model_.slower();
    (void)player_->setRate(model_.rate());
    apply(command);
}

void ZoomVideoPageControls::snap() {
    // Any failure is told as it is and leaves the playback as it was.
    const auto frame = player_->snapshot();
    // Each failure is thrown and guarded turns it into an alert; the player is not touched.
    if (!frame)
        throw std::runtime_error(video::SnapFailedText);
    const auto jpeg = platform::JpegImage::compress(*frame, editor::NewImageJpegQuality);
    if (!jpeg)
        throw std::runtime_error(jpeg.message());
    const QString folder = hooks_.tempFolder ? hooks_.tempFolder() : QString();
    const QString date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    // The date in the locale's short format goes into the name. An existence check is passed in,
    // so snapshotPath can pick a free name and returns empty when it finds none.
    const QString path = video::snapshotPath(
        folder, date, [](const QString& file) { return QFileInfo::exists(file); });
    if (path.isEmpty())
        throw std::runtime_error("no free name for a snapshot in " + folder.toStdString());
    if (const platform::Status written = jpeg->save(path.toStdString()); !written)
        throw std::runtime_error(written.message());
    // Recorded only once the file is written, and only then are the lists refreshed.
    lastSnapshot_ = path;
    if (hooks_.refreshLists)
        hooks_.refreshLists();
}

void ZoomVideoPageControls::seek(int ms) {
    (void)player_->seek(std::chrono::milliseconds(ms));
}

void ZoomVideoPageControls::tick() {
    if (player_->advance() && surface_)
        surface_->update();
    // The earlier blocking state is kept so it can be restored.
    const bool was = AviBar_->blockSignals(true);
    AviBar_->setMaximum(milliseconds(player_->duration()));
    // While the operator holds the slider, its value is left alone.
    if (!AviBar_->isSliderDown())
        AviBar_->setValue(milliseconds(player_->position()));
    AviBar_->blockSignals(was);
    if (!errorTold_) {
        if (const std::string error = player_->playbackError(); !error.empty()) {
            // Told once a file: the timer waits while the message is up.
            errorTold_ = true;
            timer_->stop();
            if (hooks_.alert)
                hooks_.alert(
                    video::unplayableVideoText(model_.videoFile(), QString::fromStdString(error)));
            // The timer restarts unless the player has closed; errorTold_ is cleared in openFile,
            // so a replay can report again.
            if (player_->state() != platform::VideoPlayer::State::Closed)
                timer_->start();
        }
    }
}

void ZoomVideoPageControls::paintSurface() {
    QPainter painter(surface_);
    painter.fillRect(surface_->rect(), Qt::black);
    const std::shared_ptr<const platform::Bitmap> frame = player_->currentFrame();
    if (!frame || frame->isEmpty())
        return;
    const QImage view(frame->row(0), frame->width(), frame->height(), qsizetype(frame->stride()),
                      QImage::Format_BGR888);
    // The frame is stretched to the whole surface; its aspect ratio is not kept.
    painter.drawImage(surface_->rect(), view);
}

bool ZoomVideoPageControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_ && event->type() == QEvent::Paint) {
        guarded([&] { paintSurface(); });
        // Returning true stops the surface's own painting from drawing over the frame.
        return true;
    }
    if (watched == bar_ && event->type() == QEvent::Resize)
        guarded([&] { layout(); });
    return QObject::eventFilter(watched, event);
}

}  // namespace kadrix::clinical
