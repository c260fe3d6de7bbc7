// The zoom window on the offscreen display against a workstation site: opened as the thumbnail
// list opens it, driven by real mouse and key events while it is shown modally.
#include <gtest/gtest.h>

#include <limits>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <fstream>
#include <functional>

#include "SiteFixture.h"
#include "editor/SavePlan.h"
#include "event_loop.h"
#include "hostile_fixtures.h"
#include "storage/QueryRows.h"
#include "storage/Statements.h"
#include "ui/ShowZoomImageUnit.h"
#include "ui/ZoomPainter.h"

namespace kadrix::clinical {
namespace {

namespace fs = std::filesystem;
using platform::ModalAnswer;
using platform::ModalQuestion;

// Runs the zoom window's modal showing as a test step: the window is shown, `drive` works it
// with events, and a window still open then is closed. Messages are recorded.
class DrivingHandler : public platform::ModalHandler {
  public:
    ModalAnswer answer(const ModalQuestion& question) override {
        if (question.kind != ModalQuestion::Kind::Window) {
            messages.push_back(question.text);
            return {1, true, {}, 0, {}};
        }
        // Only the zoom window is driven by `drive`; any other window is handled as the
        // calibration dialog, which the measuring test reaches through the lines it draws.
        auto* window = qobject_cast<TfrmZoomImage*>(question.window);
        if (!window) {
            // The calibration dialog: the next length typed and accepted, or cancelled.
            auto* dialog = static_cast<QDialog*>(question.window);
            dialog->show();
            // Every question that is not a window is a message. Its text is kept in `messages` in
            // order, and it gets a fixed answer with 1 as its first field, so tests can check
            // exactly which messages a showing raised.
            if (!lengths.empty()) {
                const QString length = lengths.front();
                lengths.erase(lengths.begin());
                if (!length.isEmpty()) {
                    QTest::keyClicks(dialog->findChild<QLineEdit*>("MeasureLen"), length);
                    QTest::mouseClick(dialog->findChild<QWidget*>("btnEnter"), Qt::LeftButton);
                }
            }
            // A dialog still open here, because nothing was typed or entering did not close it, is
            // rejected so the modal call returns; the answer passes on whichever result the dialog
            // ended with.
            if (dialog->isVisible())
                dialog->reject();
            return {dialog->result(), false, {}, 0, {}};
        }
        // The window's show is processed before `drive` runs, so checks of its size, position and
        // child visibility see it as the user would.
        window->show();
        kadrix::testing::drainPostedEvents();
        // Counts only zoom windows actually shown, which lets tests prove that a refused picture
        // never reached the screen, or that one call showed the window once.
        ++showings;
        if (drive)
            drive(*window);
        // A window that `drive` left open, or a test with no `drive`, is rejected here so the
        // modal showing ends; a window closed by a click or key keeps the result it set.
        if (window->isVisible())
            window->reject();
        return {window->result(), false, {}, 0, {}};
    }
    // Set by each test, or anew for each case in a loop, before `show` is called; it runs while
    // the window is shown modally.
    std::function<void(TfrmZoomImage&)> drive;
    std::vector<QString> lengths;  // "" cancels the dialog
    // Tests clear this themselves between cases when they count messages.
    std::vector<std::string> messages;
    int showings = 0;
};

// Installs the driving handler for each test and restores the one it replaced, so every modal
// showing and message during a test goes through DrivingHandler.
class ZoomImageTest : public kadrix::testing::SiteTest {
  protected:
    void SetUp() override {
        SiteTest::SetUp();
        handler = std::make_shared<DrivingHandler>();
        // The handler that was installed before is kept so TearDown can put it back.
        previous = platform::setModalHandler(handler);
    }
    void TearDown() override {
        // The reused window is destroyed first, while the test's handler and the site are still in
        // place.
        window.reset();
        platform::setModalHandler(previous);
        SiteTest::TearDown();
    }

    // A picture file of `size` with a colour gradient, so adjustments change it.
    std::string picture(const std::string& name, QSize size) {
        // Red rises with x and green with y while blue stays 90; in a 320-wide picture the pixel
        // at x = 160 has red 160 * 255 / 320 = 127.
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
        const std::string file = (root_ / name).string();
        // No format is given, so the file name's extension picks it; the same helper makes both
        // the .jpg and the .bmp test pictures.
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        return file;
    }
    std::string bytesFile(const std::string& name, const std::string& bytes) {
        const std::string file = (root_ / name).string();
        // The bytes are written as given, so "" makes a zero-length file for the
        // unreadable-picture cases.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    void storeRecord(int32_t imageId, const ProcessingRecord& record) {
        // Stores only the processing record for the image, with no arrow or measurement rows.
        moduleServices().data().execSql(sql::replaceEdits(imageId, record));
    }

    // Reads back what the window saved, so tests compare the database and not the window's own
    // state.
    ProcessingRecord storedRecord(int32_t imageId) {
        platform::ClientDataset rows;
        moduleServices().data().openSql(sql::processingRecord(imageId), rows);
        return readProcessingRecord(rows);
    }
    std::vector<ArrowRecord> storedArrows(int32_t imageId) {
        platform::ClientDataset rows;
        moduleServices().data().openSql(sql::arrowsOfImage(imageId), rows);
        return readArrows(rows);
    }

    // direction and print are handed to ShowZoomImage and come back as it left them; resultFile is
    // the new file's path when one was cut.
    struct Shown {
        int32_t direction;
        bool print;
        std::string resultFile;
    };
    // ShowZoomImage as the thumbnail list calls it, the caller's picture on screen at (300, 200).
    Shown show(const std::string& file, QSize size, int32_t imageId, int32_t direction = -1,
               bool print = false) {
        // One window is made per test and reused by every show call in it, so a loop's later cases
        // open on a window that has already been shown and closed.
        if (!window)
            window = std::make_unique<TfrmZoomImage>();
        std::string result;
        // The caller's thumbnail rectangle, 150 x 112 at (300, 200), is what the window centres
        // itself on.
        window->ShowZoomImage({file, size, QRect(300, 200, 150, 112)}, imageId, direction, result,
                              print);
        return {direction, print, result};
    }
    template <typename T = QWidget>
    static T* child(TfrmZoomImage& w, const char* name) {
        // Looked up by object name; a missing child adds a failure naming it, and null is
        // returned.
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A click on a button, or on a box's indicator.
    static void click(TfrmZoomImage& w, const char* name) {
        QWidget* target = child(w, name);
        // A check box is clicked six pixels in from its left edge, on its indicator, since a click
        // at the centre could land on its label; other widgets are clicked at their centre.
        const bool box = qobject_cast<QCheckBox*>(target) != nullptr;
        QTest::mouseClick(target, Qt::LeftButton, {},
                          box ? QPoint(6, target->height() / 2) : target->rect().center());
    }
    // Drags from `from` (in `widget`'s coordinates) by `by` on the screen, in steps as a hand
    // does; the widget may move under the mouse meanwhile.
    static void drag(QWidget* widget, QPoint from, QPoint by) {
        // The start is fixed in screen coordinates at the press, and each move is mapped back
        // through the widget's current place, so a frame moving under the mouse still sees the
        // hand's true path.
        const QPoint start = widget->mapToGlobal(from);
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        // Four moves with the left button held; the last lands exactly on start + by, the point of
        // the release.
        for (int step = 1; step <= 4; ++step) {
            const QPoint global = start + by * step / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(widget->mapFromGlobal(global)),
                             QPointF(global), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(widget, &move);
        }
        // Mapped after the moves, so the release is given in the widget's position at that moment.
        QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(start + by));
    }

    std::shared_ptr<DrivingHandler> handler;
    std::shared_ptr<platform::ModalHandler> previous;
    // Created by the first show call and destroyed in TearDown.
    std::unique_ptr<TfrmZoomImage> window;
};

// With image id 0 the window has no tool panel and only shows the picture.
TEST_F(ZoomImageTest, ViewOnlyPictureIsCentredInA720WindowAndALeftClickClosesIt) {
    const std::string file = picture("small.jpg", {320, 240});
    bool closedByClick = false;
    handler->drive = [&](TfrmZoomImage& w) {
        EXPECT_EQ(w.objectName(), "TfrmZoomImage");
        EXPECT_TRUE(w.showsModally());
        // 244 is the 240-high picture plus 4, since pnlPaint is hidden; the width is the fixed
        // 720.
        EXPECT_EQ(w.size(), QSize(720, 244));
        EXPECT_FALSE(child(w, "pnlPaint")->isVisible());
        // The picture is centred across 720: (720 - 320) / 2 = 200.
        EXPECT_EQ(child(w, "imgZoom")->geometry(), QRect(200, 0, 320, 240));
        EXPECT_EQ(w.imageFile(), QString::fromStdString(file));
        // Centred on the caller's picture.
        EXPECT_EQ(w.pos(), QPoint(300 - (720 - 150) / 2, 200 - (244 - 112) / 2));
        // The close is checked inside drive, before the handler would reject a window still open.
        QTest::mouseClick(child(w, "imgZoom"), Qt::LeftButton, {}, {10, 10});
        closedByClick = !w.isVisible();
    };
    const Shown shown = show(file, {320, 240}, 0);
    EXPECT_TRUE(closedByClick);
    EXPECT_EQ(shown.direction, -1);
    EXPECT_TRUE(window->imageFile().isEmpty());  // the close step forgets the picture
    EXPECT_TRUE(window->baseImage().isEmpty());
}

// A direction of -1 lets the window navigate: the key or button sets 0 for up or 1 for down and
// closes it. -2 switches navigation off, so the keys neither close the window nor change the
// direction.
TEST_F(ZoomImageTest, NavigationKeysAndButtonsSetTheDirection) {
    const std::string file = picture("nav.jpg", {320, 240});
    struct Case {
        const char* what;
        int32_t directionIn;
        std::function<void(TfrmZoomImage&)> act;
        int32_t directionOut;
        bool closes;
    } const cases[] = {
        {"Down key", -1, [](TfrmZoomImage& w) { QTest::keyClick(&w, Qt::Key_Down); }, 1, true},
        {"PageUp key", -1, [](TfrmZoomImage& w) { QTest::keyClick(&w, Qt::Key_PageUp); }, 0, true},
        {"Up key, navigation off", -2, [](TfrmZoomImage& w) { QTest::keyClick(&w, Qt::Key_Up); },
         -2, false},
        {"Down key, navigation off", -2,
         [](TfrmZoomImage& w) { QTest::keyClick(&w, Qt::Key_Down); }, -2, false},
        {"btnUp", -1, [](TfrmZoomImage& w) { click(w, "btnUp"); }, 0, true},
        {"btnDown", -1, [](TfrmZoomImage& w) { click(w, "btnDown"); }, 1, true},
    };
    // The same window is shown once per case with `drive` replaced; `closed` is read inside drive,
    // before the handler rejects a window still open.
    for (const Case& c : cases) {
        bool closed = false;
        handler->drive = [&](TfrmZoomImage& w) {
            c.act(w);
            closed = !w.isVisible();
        };
        const Shown shown = show(file, {320, 240}, 12, c.directionIn, true);
        EXPECT_EQ(shown.direction, c.directionOut) << c.what;
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_TRUE(shown.print) << c.what;  // the print box comes back as ticked
    }
}

// A 1200 x 900 picture is shown at full size in a 768 x 576 scroll area; the window adds 10 to the
// width and 4 plus 117 to the height around it.
TEST_F(ZoomImageTest, WidePictureKeepsItsSizeInA768Area) {
    const std::string file = picture("wide.jpg", {1200, 900});
    handler->drive = [&](TfrmZoomImage& w) {
        EXPECT_EQ(w.width(), 768 + 10);
        EXPECT_EQ(w.height(), 576 + 4 + 117);
        EXPECT_EQ(child(w, "imgZoom")->size(), QSize(1200, 900));
        auto* area = child<QScrollArea>(w, "sbImage");
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        EXPECT_TRUE(child(w, "pnlPaint")->isVisible());
        EXPECT_FALSE(child(w, "btnSave")->isEnabled());  // nothing stored switched on
    };
    show(file, {1200, 900}, 3);
    EXPECT_EQ(handler->showings, 1);
}

// Each case replaces the record for image 21. The second reaches past the 640 x 480 picture, so
// its width becomes 640 - 500 = 140 and its height 480 - 400 = 80, and the window reports the
// clamp.
TEST_F(ZoomImageTest, StoredRecordBringsUpTheBoxesSlidersAndFrame) {
    const std::string file = picture("stored.bmp", {640, 480});
    struct Case {
        QRect stored;
        QRect placed;
        bool clamped;
    } const cases[] = {
        {{100, 50, 300, 200}, {100, 50, 300, 200}, false},
        {{500, 400, 300, 200}, {500, 400, 140, 80}, true},  // reaching outside: clamped
    };
    for (const Case& c : cases) {
        ProcessingRecord record;
        record.ClipFlag = 1;
        record.ClipLeft = c.stored.left();
        record.ClipTop = c.stored.top();
        record.ClipWidth = c.stored.width();
        record.ClipHeight = c.stored.height();
        record.QualityFlag = 1;
        record.Brightness = 20;
        record.Contrast = -10;
        record.Hue = 5;
        record.LineFlag = 1;
        storeRecord(21, record);
        // The sliders take the stored values, and with the quality box ticked the shown picture
        // differs from the loaded one.
        handler->drive = [&](TfrmZoomImage& w) {
            EXPECT_TRUE(child<QCheckBox>(w, "ckbCut")->isChecked());
            EXPECT_TRUE(child(w, "pnlSelRectangle")->isVisible());
            EXPECT_EQ(w.CropRect(), c.placed);
            EXPECT_EQ(w.cropClamped(), c.clamped);
            EXPECT_TRUE(child<QCheckBox>(w, "ckQuality")->isChecked());
            EXPECT_TRUE(child(w, "gbQuality")->isEnabled());
            EXPECT_EQ(child<QSlider>(w, "tbMLD")->value(), 20);
            EXPECT_EQ(child<QSlider>(w, "tbDBD")->value(), -10);
            EXPECT_EQ(child<QSlider>(w, "tbSCD")->value(), 5);
            EXPECT_NE(w.shownPicture().toImage(), w.baseImage().toImage());  // adjusted
            EXPECT_TRUE(child<QCheckBox>(w, "ckbLine")->isChecked());
            EXPECT_TRUE(child(w, "btnSave")->isEnabled());  // arrows were stored on
        };
        show(file, {640, 480}, 21);
    }
}

// Of the two stored arrows only the ordinary one is kept; the one running from -INT32_MAX to
// INT32_MAX is dropped, so the window opens with one arrow.
TEST_F(ZoomImageTest, StoredRowsNoPictureCanHoldAreLeftOut) {
    const std::string file = picture("damaged.bmp", {320, 240});
    ProcessingRecord record;
    record.LineFlag = 1;
    storeRecord(22, record);
    const int32_t far = std::numeric_limits<int32_t>::max();
    moduleServices().data().execSql(sql::insertArrow(22, {10, 10, 60, 10, 3, 255}));
    moduleServices().data().execSql(sql::insertArrow(22, {-far, 0, far, far, 3, 255}));
    handler->drive = [&](TfrmZoomImage& w) {
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.arrows().size(), 1u);  // drawn without overflowing
    };
    show(file, {320, 240}, 22);
}

// The frame's size is the crop's plus 8, so the crop lies 4 inside it on each side.
TEST_F(ZoomImageTest, CropFrameMovesAndSizesByItsParts) {
    const std::string file = picture("crop.bmp", {1000, 500});
    handler->drive = [&](TfrmZoomImage& w) {
        click(w, "ckbCut");
        auto* frame = child(w, "pnlSelRectangle");
        ASSERT_TRUE(frame->isVisible());
        EXPECT_TRUE(child(w, "btnSave")->isEnabled());
        const QRect before = w.CropRect();
        EXPECT_EQ(before.size(), frame->size() - QSize(8, 8));  // inset by 4 all round

        // Moving by the inner frame.
        drag(child(w, "sp_Client"), {20, 20}, {30, 10});
        // Dragging the inner frame by (30, 10) moves the crop by exactly that.
        EXPECT_EQ(w.CropRect(), before.translated(30, 10));

        // The left edge cannot pass 50 from the right one.
        const int right = frame->geometry().right();
        // The left handle is dragged 1000 to the right, far past the right edge; the frame stops
        // at width 50 and its right edge stays put.
        drag(child(w, "sp_Left"), {4, 4}, {1000, 0});
        EXPECT_EQ(frame->width(), 50);
        EXPECT_EQ(frame->geometry().right(), right);

        // Keep-aspect on a 1000 x 500 picture: 200 wide makes 100 high, a 192 x 92 crop.
        click(w, "ckbStrtch");
        // From the 50-wide frame the right handle is dragged by 150, making it 200 wide. The 2 : 1
        // picture makes it 100 high, and taking off the 8 of inset gives the 192 x 92 crop.
        drag(child(w, "sp_Right"), {4, 4}, {200 - frame->width(), 0});
        EXPECT_EQ(frame->size(), QSize(200, 100));
        EXPECT_EQ(w.CropRect().size(), QSize(192, 92));
        // The tool state that saving reads carries the same crop.
        EXPECT_EQ(w.toolBoxes().cropRect, w.CropRect());
    };
    show(file, {1000, 500}, 8);
}

// Factor 3 on 700 x 500 makes the picture widget 2100 x 1500 at (0, 0), while the picture itself
// keeps its 700 width.
TEST_F(ZoomImageTest, MagnifierStretchesPansAndGivesWayToCropping) {
    const std::string file = picture("magnify.jpg", {700, 500});
    handler->drive = [&](TfrmZoomImage& w) {
        auto* picture = child(w, "imgZoom");
        click(w, "cbEnlarge");
        ASSERT_TRUE(child<QCheckBox>(w, "cbEnlarge")->isChecked());
        child<QSlider>(w, "tbEnlarge")->setValue(3);
        EXPECT_EQ(w.enlargeFactor(), 3);
        EXPECT_EQ(picture->geometry(), QRect(0, 0, 2100, 1500));
        EXPECT_EQ(w.scrollPosition(), QPoint(1, 1));
        EXPECT_TRUE(w.shownPicture().width() == 700);  // stretched, never resampled

        // Dragging the picture scrolls it the other way.
        drag(picture, {400, 300}, {-100, -60});
        // A drag of (-100, -60) moves the scroll position from (1, 1) to (101, 61).
        EXPECT_EQ(w.scrollPosition(), QPoint(101, 61));

        // Ticking crop while magnified returns to step 1 first.
        click(w, "ckbCut");
        EXPECT_FALSE(child<QCheckBox>(w, "cbEnlarge")->isChecked());
        EXPECT_EQ(w.enlargeFactor(), 1);
        EXPECT_EQ(picture->size(), QSize(700, 500));

        // And the magnifier is refused while cropping.
        click(w, "cbEnlarge");
        EXPECT_FALSE(child<QCheckBox>(w, "cbEnlarge")->isChecked());
    };
    show(file, {700, 500}, 4);
    // The refusal, asked as a message, is the only message of the whole showing.
    EXPECT_EQ(handler->messages, (std::vector<std::string>{"正在处理裁剪过程,不能进行放大处理！"}));
}

// The quality group starts disabled, and ticking ckQuality enables it.
TEST_F(ZoomImageTest, QualitySlidersFollowTheBoxAndAlwaysStartFromTheLoadedPicture) {
    const std::string file = picture("quality.jpg", {400, 300});
    handler->drive = [&](TfrmZoomImage& w) {
        auto* brightness = child<QSlider>(w, "tbMLD");
        EXPECT_FALSE(brightness->isEnabled());  // the group is off with the box
        click(w, "ckQuality");
        EXPECT_TRUE(brightness->isEnabled());
        const QImage base = w.baseImage().toImage();
        EXPECT_EQ(w.shownPicture().toImage(), base);  // all four 0: unchanged

        // Brightness 40, with tbBHD at -30, raises red at (10, 10) above the loaded picture's red.
        brightness->setValue(40);
        child<QSlider>(w, "tbBHD")->setValue(-30);
        const QImage adjusted = w.shownPicture().toImage();
        EXPECT_NE(adjusted, base);
        EXPECT_GT(qRed(adjusted.pixel(10, 10)), qRed(base.pixel(10, 10)));

        // Back to zero gives the loaded picture again: changes never pile up.
        brightness->setValue(0);
        child<QSlider>(w, "tbBHD")->setValue(0);
        EXPECT_EQ(w.shownPicture().toImage(), base);
        // Ticked with every slider at 0 is saved as no quality.
        EXPECT_EQ(editor::recordToSave(w.toolBoxes()).QualityFlag, 0);

        // Unticking with a slider still at 25 shows the loaded picture again and disables the
        // sliders.
        brightness->setValue(25);
        click(w, "ckQuality");
        EXPECT_EQ(w.shownPicture().toImage(), base);
        EXPECT_FALSE(brightness->isEnabled());
    };
    show(file, {400, 300}, 6);
}

// A 16 x 16 JPEG is written and its baseline frame header (marker FF C0) patched, so the file
// stays small while its header claims a huge size.
TEST_F(ZoomImageTest, UnusablePicturesAreRefusedOrMarkedNeverShownHalfLoaded) {
    // A small JPEG whose frame header claims 20000 x 20000 pixels.
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage(16, 16, QImage::Format_RGB32).save(&buffer, "JPG");
    }
    // The marker cannot be at 0, since a JPEG starts with its FF D8 start marker.
    const qsizetype frame = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    // After the two marker bytes come a 2-byte length and a 1-byte precision, so the height is at
    // offsets 5-6 and the width at 7-8; 20000 is written as 78 then 32.
    for (const int at : {5, 7}) {  // height, then width, big-endian
        jpeg[frame + at] = char(20000 >> 8);
        jpeg[frame + at + 1] = char(20000 & 0xFF);
    }
    const std::string huge = jpeg.toStdString();
    const std::string damaged = kadrix::test::hostileBytes("jpeg_cmyk_truncated_345.jpg");
    struct Case {
        std::string file;
        std::string message;
    } const cases[] = {
        {(root_ / "missing.jpg").string(), "图像文件无法打开："},
        {bytesFile("empty.jpg", ""), "图像文件无法打开："},
        {bytesFile("damaged.jpg", damaged), "图像文件无法打开："},
        {bytesFile("huge.jpg", huge), "图像太大（20000 × 20000 像素）"},
    };
    // In each case the window is never shown, exactly one message containing the expected text is
    // raised, and direction and print come back as passed.
    for (const Case& c : cases) {
        handler->messages.clear();
        const Shown shown = show(c.file, {320, 240}, 9, -1, true);
        // Zero holds across all four cases because none of them reaches a showing, and the counter
        // would keep any earlier one.
        EXPECT_EQ(handler->showings, 0) << c.file;
        ASSERT_EQ(handler->messages.size(), 1u) << c.file;
        EXPECT_NE(handler->messages[0].find(c.message), std::string::npos) << handler->messages[0];
        EXPECT_EQ(shown.direction, -1);
        EXPECT_TRUE(shown.print);
    }

    // A DICOM image without its display bitmap opens, marked in red on a blank picture.
    handler->drive = [&](TfrmZoomImage& w) {
        const QImage shown = w.shownPicture().toImage();
        ASSERT_EQ(shown.size(), QSize(320, 240));
        int red = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x) red += shown.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(red, 20);
    };
    show(bytesFile("scan.dcm", "not a DICOM file"), {320, 240}, 0);
    // Exactly one showing for the .dcm file, after the four refusals showed none.
    EXPECT_EQ(handler->showings, 1);
}

// The same drag is done for image 15 and for image 0; both draw the arrow, but only the image with
// an id lists it.
TEST_F(ZoomImageTest, ArrowsAreDrawnByDraggingAndListedOnlyForAnImageWithId) {
    const std::string file = picture("arrow.bmp", {400, 300});
    for (const int32_t id : {15, 0}) {
        handler->drive = [&](TfrmZoomImage& w) {
            click(w, "ckbLine");
            click(w, "cgLine9");  // red
            drag(child(w, "imgZoom"), {100, 100}, {60, 0});
            // The shaft is on the picture, in red.
            EXPECT_EQ(w.shownPicture().toImage().pixel(130, 100), qRgb(255, 0, 0));
            // With an id, the arrow is listed as dragged, 3 wide, with 0x0000FF as the stored
            // value for the red that was picked.
            if (id > 0)
                EXPECT_EQ(w.arrows(),
                          (std::vector<ArrowRecord>{{100, 100, 160, 100, 3, 0x0000FF}}));
            else
                EXPECT_TRUE(w.arrows().empty());
            // Cleared, the picture is the loaded one again.
            click(w, "btnClear");
            EXPECT_TRUE(w.arrows().empty());
            // Clearing redraws from the loaded picture, so nothing of the arrow is left.
            EXPECT_EQ(w.shownPicture().toImage(), w.baseImage().toImage());
        };
        show(file, {400, 300}, id);
    }
}

// Crop, quality and arrows are switched on, one arrow is drawn and saved, and then the record and
// arrow rows are read back from the database.
TEST_F(ZoomImageTest, SaveRecordsTheToolsAndRowsInOneGo) {
    const std::string file = picture("save.bmp", {400, 300});
    handler->drive = [&](TfrmZoomImage& w) {
        click(w, "ckbCut");
        click(w, "ckQuality");  // every slider at 0: recorded as no quality
        click(w, "ckbLine");
        // The drag from (20, 250) by (100, -40) is stored as an arrow to (120, 210), 3 wide, with
        // colour 0.
        drag(child(w, "imgZoom"), {20, 250}, {100, -40});
        click(w, "btnSave");
        EXPECT_FALSE(w.isVisible());
    };
    show(file, {400, 300}, 31);
    ProcessingRecord expected;
    expected.ClipFlag = 1;
    // The frame starts at (50, 50) while the 400-wide picture is centred at x = 160, so the stored
    // left is 54 - 160 = -106 and the top is 54; the frame is 241 x 217 and the crop is 8 less
    // each way.
    expected.ClipLeft =
        50 + 4 - (720 - 400) / 2;  // the frame's first place over the centred picture
    expected.ClipTop = 54;
    expected.ClipWidth = 241 - 8;
    expected.ClipHeight = 217 - 8;
    expected.LineFlag = 1;
    EXPECT_EQ(storedRecord(31), expected);
    EXPECT_EQ(storedArrows(31), (std::vector<ArrowRecord>{{20, 250, 120, 210, 3, 0}}));

    // Unticking the arrows and saving drops the stored arrows.
    handler->drive = [&](TfrmZoomImage& w) {
        // The second showing loads the arrow saved by the first.
        EXPECT_EQ(w.arrows().size(), 1u);
        click(w, "ckbLine");
        click(w, "btnSave");
    };
    show(file, {400, 300}, 31);
    EXPECT_TRUE(storedArrows(31).empty());
    EXPECT_EQ(storedRecord(31).LineFlag, 0);
}

// The TempPath setting under Images\RIS points new images at the pool folder, and a stored record
// for the source lets its removal be checked.
TEST_F(ZoomImageTest, NewImagesAreCutIntoNumberedFilesAndTheRecordGoes) {
    const std::string file = picture("cut.bmp", {400, 300});
    const fs::path folder = root_ / "pool";
    fs::create_directories(folder);
    storeSetting("Images\\RIS", "TempPath", folder.string());
    ProcessingRecord stored;
    stored.LineFlag = 1;
    storeRecord(41, stored);
    handler->drive = [&](TfrmZoomImage& w) {
        click(w, "ckbCut");
        click(w, "ckbNewImage");
        // With ckbNewImage ticked, the save button's text changes and saving writes a new file.
        EXPECT_EQ(child<QAbstractButton>(w, "btnSave")->text(), QString("生成新图像"));
        click(w, "btnSave");
    };
    const Shown first = show(file, {400, 300}, 41);
    // A second cut of the same source gets the next number, _1 after _0.
    const Shown second = show(file, {400, 300}, 41);
    const QString name = QString::fromStdString(fs::path(first.resultFile).filename().string());
    EXPECT_TRUE(name.startsWith("Cut_") && name.endsWith("_0.jpg")) << first.resultFile;
    EXPECT_TRUE(QString::fromStdString(second.resultFile).endsWith("_1.jpg"));
    EXPECT_EQ(fs::path(first.resultFile).parent_path(), folder);
    // The frame's first place reaches left of the centred picture: only the part over it is cut.
    EXPECT_EQ(QImage(QString::fromStdString(first.resultFile)).size(), QSize(233 - 106, 209));
    EXPECT_EQ(storedRecord(41), ProcessingRecord{});  // the source's record is dropped
}

TEST_F(ZoomImageTest, FirstLineCalibratesAndLaterLinesAreMeasuredFromIt) {
    const std::string file = picture("measure.bmp", {400, 300});
    handler->lengths = {"", "50"};  // the first standard cancelled, the second 50 mm
    handler->drive = [&](TfrmZoomImage& w) {
        click(w, "cbMeasure");
        auto* picture = child(w, "imgZoom");
        drag(picture, {50, 50}, {200, 0});  // cancelled: nothing recorded
        EXPECT_TRUE(w.measures().empty());
        // This 200-long line becomes the standard of 50 mm with type 1; the next one, 80 long, is
        // a measurement of type 2.
        drag(picture, {50, 100}, {200, 0});
        drag(picture, {50, 200}, {80, 0});
        ASSERT_EQ(w.measures().size(), 2u);
        EXPECT_EQ(w.measures()[0].iType, 1);
        EXPECT_EQ(w.measures()[0].MeasureValue, 50);
        EXPECT_EQ(w.measures()[1].iType, 2);
        EXPECT_EQ(child<QLabel>(w, "lbLenStandend")->text(), QString("单位长度50.00MM"));
        EXPECT_TRUE(child(w, "panMeasure")->isVisible());

        // With arrows on as well, a drag is an arrow.
        click(w, "ckbLine");
        // With both boxes ticked, the drag is taken as an arrow and adds no measurement.
        drag(picture, {50, 250}, {80, 0});
        EXPECT_EQ(w.measures().size(), 2u);
        EXPECT_EQ(w.arrows().size(), 1u);

        click(w, "btnClearMeasure");
        EXPECT_TRUE(w.measures().empty());
    };
    show(file, {400, 300}, 50);
    // Both queued lengths were used, so a dialog came up for the cancelled line and again for the
    // accepted one.
    EXPECT_TRUE(handler->lengths.empty());
}

// paintSteps is checked on a bitmap alone, without the window.
TEST(ZoomPainter, LinesInTheirModesChangeOnlyTheirPixels) {
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) image.setPixel(x, y, qRgb(x % 256, y, 77));
    const platform::Bitmap original = platform::Bitmap::fromImage(image).value();
    const editor::DrawStep notXor{editor::DrawStep::Line, {20, 30}, {250, 150}, {}, {}, 3, 0x00FF00,
                                  editor::PenMode::NotXor};
    platform::Bitmap bitmap = original;
    paintSteps(bitmap, {notXor});
    EXPECT_NE(bitmap.toImage(), original.toImage());
    // (290, 10) lies far from the line from (20, 30) to (250, 150), so it keeps its value.
    EXPECT_EQ(bitmap.pixel(290, 10), original.pixel(290, 10));
    paintSteps(bitmap, {notXor});  // drawn twice in not-xor: gone again
    EXPECT_EQ(bitmap.toImage(), original.toImage());

    const editor::DrawStep copy{editor::DrawStep::Line, {10, 100}, {290, 100}, {}, {}, 1, 0x0000FF,
                                editor::PenMode::Copy};
    paintSteps(bitmap, {copy});
    // Copy mode writes the colour itself: 0x0000FF comes out as Bgr{0, 0, 255}, and the pixel ten
    // rows below is untouched.
    EXPECT_EQ(bitmap.pixel(150, 100), (platform::Bgr{0, 0, 255}));
    EXPECT_EQ(bitmap.pixel(150, 110), original.pixel(150, 110));
}

// A right click on the picture opens the PMFlag menu only while measurement is on.
TEST_F(ZoomImageTest, NotesAreOfferedWhileMeasuringAndListedWithTheMeasurements) {
    const std::string file = picture("note.bmp", {400, 300});
    handler->drive = [&](TfrmZoomImage& w) {
        auto* picture = child(w, "imgZoom");
        auto* menu = child<QMenu>(w, "PMFlag");
        QTest::mousePress(picture, Qt::RightButton, {}, {40, 60});
        EXPECT_FALSE(menu->isVisible());  // not while measurement is off
        click(w, "cbMeasure");
        const struct {
            const char* typed;
            size_t rows;
        } notes[] = {{"   ", 0}, {"it's a note", 1}};
        for (const auto& note : notes) {
            QTest::mousePress(picture, Qt::RightButton, {}, {40, 60});
            ASSERT_TRUE(menu->isVisible());
            // The menu is hidden and its action triggered directly, so no popup stays open while
            // the note editor is typed into.
            menu->hide();
            menu->findChild<QAction*>("NFlagText")->trigger();
            auto* entry = child<QLineEdit>(w, "flagtext");
            ASSERT_TRUE(child(w, "PanFlag")->isVisible());
            // Return ends editing; a note of only spaces adds no row, while the real note adds
            // one.
            QTest::keyClicks(entry, note.typed);
            QTest::keyClick(entry, Qt::Key_Return);
            EXPECT_FALSE(child(w, "PanFlag")->isVisible());
            EXPECT_EQ(w.measures().size(), note.rows) << note.typed;
        }
        // The note is a type 3 row at the right-clicked point, with its text as typed, and it is
        // drawn on the picture.
        EXPECT_EQ(w.measures()[0].iType, 3);
        EXPECT_EQ(w.measures()[0].Memo, "it's a note");
        EXPECT_EQ(w.measures()[0].BeginPosX, 40);
        EXPECT_NE(w.shownPicture().toImage(), w.baseImage().toImage());
        // Escape closes the editor, not the window.
        menu->findChild<QAction*>("NFlagText")->trigger();
        QTest::keyClick(child(w, "flagtext"), Qt::Key_Escape);
        EXPECT_FALSE(child(w, "PanFlag")->isVisible());
        EXPECT_TRUE(w.isVisible());
    };
    show(file, {400, 300}, 60);
}

}  // namespace
}  // namespace kadrix::clinical
