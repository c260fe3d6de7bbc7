// The zoom window's video page on the offscreen display: a video opened as the thumbnail list
// opens it and driven by real clicks while the window is shown modally.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <functional>

#include "SiteFixture.h"
#include "event_loop.h"
#include "kadrix/platform/video_player.h"
#include "media_test_files.h"
#include "ui/ShowZoomImageUnit.h"
#include "ui/ZoomVideoPageControls.h"

namespace kadrix::clinical {
namespace {

namespace fs = std::filesystem;
using media_test::MediaFiles;
using platform::ModalAnswer;
using platform::ModalQuestion;
using State = platform::VideoPlayer::State;

// Shows the window, lets `drive` work it and closes it; messages are recorded.
class DrivingHandler : public platform::ModalHandler {
  public:
    // Zoom windows are shown and driven here; every other question, or a window of another kind,
    // is only recorded and answered at once, so no dialog ever blocks the test.
    ModalAnswer answer(const ModalQuestion& question) override {
        auto* window = qobject_cast<TfrmZoomImage*>(question.window);
        if (question.kind != ModalQuestion::Kind::Window || !window) {
            messages.push_back(QString::fromStdString(question.text));
            return {1, true, {}, 0, {}};
        }
        window->show();
        // Work that the window posted while being shown has run before drive looks at the player's
        // state.
        kadrix::testing::drainPostedEvents();
        if (drive)
            drive(*window);
        // When drive did not close the window (a failed expectation, say), it is rejected here so
        // the modal call still returns.
        if (window->isVisible())
            window->reject();
        return {window->result(), false, {}, 0, {}};
    }
    std::function<void(TfrmZoomImage&)> drive;
    std::vector<QString> messages;
};

class ZoomVideoPageTest : public kadrix::testing::SiteTest {
  protected:
    void SetUp() override {
        SiteTest::SetUp();
        handler = std::make_shared<DrivingHandler>();
        // The driving handler is installed before any window exists and the earlier one is kept,
        // so TearDown can put it back.
        previous = platform::setModalHandler(handler);
        folder = root_ / "pool";
        fs::create_directories(folder);
        // Snapshots land in the folder stored under TempPath, which is the folder snapshots()
        // lists.
        storeSetting("Images\\RIS", "TempPath", folder.string());
        window = std::make_unique<TfrmZoomImage>();
        page = window->findChild<ZoomVideoPageControls*>();
        // An ASSERT in SetUp stops the test before its body runs, so page is never null in the
        // tests.
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        // The window goes before the handler is restored, while this test's handler is still in
        // place.
        window.reset();
        platform::setModalHandler(previous);
        SiteTest::TearDown();
    }
    void show(const fs::path& file) {
        int32_t direction = -1;
        std::string result;
        bool print = false;
        // The call returns only after DrivingHandler has driven and closed the window.
        window->ShowZoomImage({file.string(), {320, 240}, QRect(300, 200, 150, 112)}, 0, direction,
                              result, print);
    }
    static void click(TfrmZoomImage& w, const char* name) {
        auto* b = w.findChild<QAbstractButton*>(name);
        // In a void helper, ASSERT only returns from the helper; the test itself goes on after a
        // missing button.
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static QAbstractButton* button(TfrmZoomImage& w, const char* name) {
        return w.findChild<QAbstractButton*>(name);
    }
    static QString speed(TfrmZoomImage& w) { return w.findChild<QLabel*>("lblSpeed")->text(); }
    QStringList snapshots() const {
        return QDir(QString::fromStdString(folder.string()))
            .entryList({"Snap_*.jpg"}, QDir::Files, QDir::Name);
    }

    std::shared_ptr<DrivingHandler> handler;
    std::shared_ptr<platform::ModalHandler> previous;
    std::unique_ptr<TfrmZoomImage> window;
    ZoomVideoPageControls* page = nullptr;
    fs::path folder;
};

TEST_F(ZoomVideoPageTest, ButtonsStepTheRatePauseAndSnapWithoutChangingPlayback) {
    handler->drive = [&](TfrmZoomImage& w) {
        EXPECT_EQ(page->player().state(), State::Playing);
        EXPECT_EQ(button(w, "btnStop")->text(), QString("暂停"));
        // From rate 1 the rate doubles on each click, 2, 4 and then 8; at 8 both the faster and
        // the pause buttons are disabled.
        for (int i = 0; i < 3; ++i) click(w, "btnFaster");
        EXPECT_EQ(page->player().rate(), 8);
        EXPECT_EQ(speed(w), QString("8倍速度"));
        EXPECT_FALSE(button(w, "btnFaster")->isEnabled());
        EXPECT_FALSE(button(w, "btnStop")->isEnabled());
        // Halving from 8 gives 4, 2, 1 and then 0.5, where the slower button is disabled; one more
        // faster click brings back rate 1 and enables pause.
        for (int i = 0; i < 4; ++i) click(w, "btnSlower");
        EXPECT_EQ(page->player().rate(), 0.5);
        EXPECT_FALSE(button(w, "btnSlower")->isEnabled());
        click(w, "btnFaster");
        EXPECT_EQ(speed(w), QString("正常播放"));
        EXPECT_TRUE(button(w, "btnStop")->isEnabled());

        click(w, "btnStop");
        EXPECT_EQ(page->player().state(), State::Paused);
        EXPECT_EQ(button(w, "btnStop")->text(), QString("继续"));
        // While paused, all three rate and play buttons are disabled.
        for (const char* name : {"btnPlay", "btnFaster", "btnSlower"})
            EXPECT_FALSE(button(w, name)->isEnabled()) << name;

        // Two snapshots of one day; the paused video stays paused.
        click(w, "btnSnap");
        click(w, "btnSnap");
        EXPECT_EQ(page->player().state(), State::Paused);
        const QStringList snaps = snapshots();
        ASSERT_EQ(snaps.size(), 2) << snaps.join(",").toStdString();
        // Taken in order, the two snapshots end in _0 and _1.
        EXPECT_TRUE(snaps[0].endsWith("_0.jpg") && snaps[1].endsWith("_1.jpg"));
        // A snapshot has the video frame's own size, not the size of the page showing it.
        EXPECT_EQ(QImage(QString::fromStdString((folder / snaps[0].toStdString()).string())).size(),
                  QSize(media_test::FrameWidth, media_test::FrameHeight));

        // The seek bar spans the video and moves the paused position.
        auto* bar = w.findChild<QSlider*>("AviBar");
        ASSERT_NE(bar, nullptr);
        // Slider units are milliseconds: a maximum of 2000 spans the test video, and value 1200
        // seeks to 1200 ms.
        EXPECT_EQ(bar->maximum(), 2000);
        bar->setValue(1200);
        EXPECT_EQ(page->player().position(), std::chrono::milliseconds(1200));
        EXPECT_EQ(page->player().state(), State::Paused);

        // The surface paints the frame shown, not only black.
        const QImage surface = w.findChild<QWidget*>("AviWindow")->grab().toImage();
        // A pixel near the bottom centre is sampled to check that a frame was painted.
        EXPECT_NE(surface.pixelColor(surface.width() / 2, surface.height() - 4), QColor(Qt::black));

        click(w, "btnStop");
        EXPECT_EQ(page->player().state(), State::Playing);
        click(w, "btnClose");
    };
    show(MediaFiles::video("MjpegAvi"));
    EXPECT_TRUE(handler->messages.empty());
    // Closing released the file.
    EXPECT_EQ(page->player().state(), State::Closed);
    EXPECT_FALSE(page->player().file().has_value());
}

TEST_F(ZoomVideoPageTest, ReplayStartsAgainAtTheNormalRate) {
    handler->drive = [&](TfrmZoomImage& w) {
        // Two clicks raise the rate to 4; replay then restarts near the beginning at rate 1.
        click(w, "btnFaster");
        click(w, "btnFaster");
        click(w, "btnPlay");
        EXPECT_EQ(page->player().rate(), 1);
        EXPECT_EQ(page->player().state(), State::Playing);
        EXPECT_LT(page->player().position(), std::chrono::milliseconds(500));
        EXPECT_EQ(speed(w), QString("正常播放"));
    };
    show(MediaFiles::video("Mpeg4Avi"));
    EXPECT_TRUE(handler->messages.empty());
}

TEST_F(ZoomVideoPageTest, UnplayableFilesAreToldAndThePageStaysUsable) {
    for (const char* bad : {"empty", "missing", "garbage", "audio-only", "unknown-codec"}) {
        handler->messages.clear();
        handler->drive = [&](TfrmZoomImage& w) {
            // The open failure has already been reported once by the time the window is shown.
            EXPECT_EQ(handler->messages.size(), 1u) << bad;
            click(w, "btnSnap");
            click(w, "btnPlay");
            click(w, "btnFaster");
            click(w, "btnStop");
        };
        show(MediaFiles::bad(bad));
        // Snap adds the capture failure and play adds a second unplayable-file message; faster and
        // stop add nothing, giving three messages in all.
        ASSERT_EQ(handler->messages.size(), 3u) << bad;
        EXPECT_TRUE(handler->messages[0].startsWith("录像文件无法播放")) << bad;
        EXPECT_EQ(handler->messages[1], QString("捕捉图像失败，请重新再试！")) << bad;
        EXPECT_TRUE(handler->messages[2].startsWith("录像文件无法播放")) << bad;
        EXPECT_TRUE(snapshots().isEmpty());
        EXPECT_EQ(page->player().state(), State::Closed) << bad;
    }
}

}  // namespace
}  // namespace kadrix::clinical
