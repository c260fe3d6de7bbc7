// The sketch map panel on the offscreen display, in a form with a thumbnail list, driven by real
// mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "event_loop.h"
#include "hostile_fixtures.h"
#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/modal_seam.h"
#include "ui/DlgSketchMap.h"

namespace kadrix::clinical {
namespace {

namespace fs = std::filesystem;

// Counts SketchMarkChanged messages reaching the form, and checks that both of their parameters
// are zero.
class RecordingForm : public QWidget, public ImageListForm {
  public:
    KxLResult imageListMessage(const platform::Message& m) override {
        if (m.id == message::SketchMarkChanged) {
            EXPECT_EQ(m.wParam, 0u);
            EXPECT_EQ(m.lParam, 0);
            ++markMessages;
        }
        return 0;
    }
    int markMessages = 0;
};

// The sketch's fill colour, against which drawn lines are told apart.
const QRgb Paper = qRgb(240, 240, 200);

class DlgSketchMapTest : public ::testing::Test {
  protected:
    // Each case gets a 200 × 100 sketch in a temporary folder, a scripted modal handler, and a
    // form with the panel beside a list of three entries.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        fs::create_directories(folder + "Temp");
        sketch = folder + "WJ01.bmp";
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Paper);
        ASSERT_TRUE(picture.save(QString::fromStdString(sketch), "BMP"));

        modal = std::make_shared<platform::ScriptedModalHandler>();
        // The previous handler is kept so that TearDown restores it.
        previous = platform::setModalHandler(modal);

        list = new TfrmImageList(&form);
        list->setGeometry(140, 0, 300, 300);
        panel = new TFormSM(&form);
        panel->setGeometry(0, 0, 130, 200);
        panel->setHostCurrentFolder(folder);
        form.resize(460, 300);
        form.show();
        kadrix::testing::drainPostedEvents();
        for (int i = 0; i < 3; ++i) {
            TImageItemInfo entry;
            entry.FileName = folder + std::to_string(i) + ".jpg";
            entry.ShowFile = entry.FileName;
            ASSERT_TRUE(list->AddEntry(entry));
        }
    }
    void TearDown() override { platform::setModalHandler(previous); }

    TImageItemInfo entry(int index) const { return list->strip().entry(index); }
    QWidget* picture() const { return panel->findChild<QWidget*>("ImageSketchMap"); }
    QWidget* square() const { return panel->findChild<QWidget*>("MarkShape"); }
    QComboBox* captions() const { return panel->findChild<QComboBox*>("CmbImageCaption"); }
    // Queues one scripted answer carrying `colour` for the next modal question.
    void chooseColour(uint32_t colour) { modal->push({1, true, {}, colour, {}}); }

    QTemporaryDir dir;
    std::string folder, sketch;
    std::shared_ptr<platform::ScriptedModalHandler> modal;
    std::shared_ptr<platform::ModalHandler> previous;
    RecordingForm form;
    TfrmImageList* list = nullptr;
    TFormSM* panel = nullptr;
};

TEST_F(DlgSketchMapTest, ShapeModeMarksTheCurrentEntryWhereTheMouseLetsGo) {
    list->SelectEntry(2);
    panel->ShowForEntry(list, sketch, true);
    // The picture 130 × 65 at (0, 54), scaled through the picture library, its scratch gone.
    EXPECT_EQ(picture()->geometry(), QRect(0, 54, 130, 65));
    EXPECT_EQ(panel->displayPicture().size(), QSize(130, 65));
    EXPECT_EQ(panel->displayPicture().pixel(60, 30), Paper);
    EXPECT_FALSE(fs::exists(folder + "Temp/SmapName1.bmp"));
    ASSERT_NE(square(), nullptr);
    // The new square sits at the picture's top-left corner.
    EXPECT_EQ(square()->geometry(), QRect(0, 54, 8, 8));
    EXPECT_EQ(square()->toolTip().toStdString(), "点击鼠标右键进行颜色选择!");
    // Entry 2 takes the table's third colour, since no entry has it yet.
    EXPECT_EQ(entry(2).PosColor, 0xFF0000);
    EXPECT_EQ(form.markMessages, 0);

    // x 65 of 130 shown maps to 200 / 130 × 65 = 100 in the file, ending at 108. On the panel the
    // square lands at (65, 10 + 54).
    QTest::mouseClick(picture(), Qt::LeftButton, {}, QPoint(65, 10));
    EXPECT_EQ(square()->geometry(), QRect(65, 64, 8, 8));
    EXPECT_EQ(entry(2).PosX, 100);
    EXPECT_EQ(entry(2).PosXE, 108);
    EXPECT_TRUE(entry(2).MarkChanged) << "through the list, so an unsaved entry stores it later";
    EXPECT_EQ(form.markMessages, 1);

    // The right button offers the square's colour first; the mark takes the chosen one.
    chooseColour(0x00AA00);
    // The release asks for the colour first, and the form then hears a second MarkChanged.
    QTest::mouseClick(picture(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_EQ(modal->asked().size(), 1u);
    EXPECT_EQ(modal->asked()[0].kind, platform::ModalQuestion::Kind::ChooseColor);
    EXPECT_EQ(entry(2).PosColor, 0x00AA00);
    EXPECT_EQ(form.markMessages, 2);
    EXPECT_EQ(square()->grab().toImage().pixel(4, 4), qRgb(0, 0xAA, 0));

    // On the square itself.
    chooseColour(0x0000CC);
    // A right click on the square itself goes through `releaseMarkShape`.
    QTest::mouseClick(square(), Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_EQ(entry(2).PosColor, 0x0000CC);
    EXPECT_EQ(form.markMessages, 3);

    // Hidden while the main list is empty.
    panel->ShowMarkShape(false);
    EXPECT_FALSE(square()->isVisible());
}

TEST_F(DlgSketchMapTest, LineModeDrawsARubberLineAndLeavesTheFinishedOne) {
    list->SelectEntry(0);
    panel->ShowForEntry(list, sketch, false);
    EXPECT_EQ(square(), nullptr);
    // x 10 maps to 15.38, which rounds to 15, and y 10 maps to 100 / 65 × 10 ≈ 15; the later x of
    // 100 maps to 153.8, which rounds to 154.
    QTest::mousePress(picture(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(picture(), QPoint(10, 50));
    const QImage rubber = panel->displayPicture();
    // (10, 30) lies on the vertical rubber line from (10, 10) to (10, 50).
    EXPECT_NE(rubber.pixel(10, 30), Paper) << "the rubber line shows";
    QTest::mouseMove(picture(), QPoint(100, 10));
    // Drawing the old line again with exclusive-or restores the paper.
    EXPECT_EQ(panel->displayPicture().pixel(10, 30), Paper) << "the old rubber line is gone";
    QTest::mouseRelease(picture(), Qt::LeftButton, {}, QPoint(100, 10));
    // The line colour 0x0000FF has red in its low byte, so it shows as pure red.
    EXPECT_EQ(panel->displayPicture().pixel(50, 10), qRgb(255, 0, 0));
    EXPECT_EQ(entry(0).PosX, 15);
    EXPECT_EQ(entry(0).PosXE, 154);
    EXPECT_EQ(entry(0).PosYE, 15);
    // Only the release raises MarkChanged; moves store the mark silently.
    EXPECT_EQ(form.markMessages, 1);
}

TEST_F(DlgSketchMapTest, TypingACaptionChangesTheEntryButShowingOneDoesNot) {
    panel->SetCaptionChoices({"胃体", "胃窦"});
    TImageItemInfo first = entry(0);
    first.Caption = "十二指肠";
    ASSERT_TRUE(list->UpdateEntry(0, first));
    list->SelectEntry(0);
    // An empty path means no picture, but the entry's caption is still shown and nothing is
    // reported to the form.
    panel->ShowForEntry(list, "", true);
    EXPECT_EQ(captions()->currentText().toStdString(), "十二指肠");
    EXPECT_EQ(form.markMessages, 0);
    EXPECT_EQ(captions()->count(), 2);

    // Choosing a listed caption writes it and raises one message.
    captions()->setCurrentIndex(1);
    EXPECT_EQ(entry(0).Caption, "胃窦");
    EXPECT_EQ(form.markMessages, 1);
    captions()->lineEdit()->clear();
    QTest::keyClicks(captions()->lineEdit(), "ab");
    EXPECT_EQ(entry(0).Caption, "ab");
    // Clearing counts as one change and each keystroke as another: 1 + 1 + 2 = 4.
    EXPECT_EQ(form.markMessages, 4);
}

TEST_F(DlgSketchMapTest, AnUnreadableSketchLeavesThePanelEmptyAndTheMarkEditable) {
    const std::string broken = folder + "BAD.bmp";
    std::ofstream(broken) << "BM not a bitmap";
    // Each bad file is loaded right after the good one, so the old picture must be dropped rather
    // than kept.
    for (const std::string& path :
         {broken, kadrix::test::hostileFixture("jpeg_cmyk_truncated_345.jpg").string()}) {
        panel->LoadSketch(sketch);
        panel->LoadSketch(path);
        EXPECT_TRUE(panel->displayPicture().isNull()) << path;
        EXPECT_FALSE(panel->model().hasPicture()) << path;
    }
    // Without the scratch folder the picture is still shown.
    panel->setHostCurrentFolder(folder + "nowhere/");
    panel->LoadSketch(sketch);
    EXPECT_EQ(panel->displayPicture().size(), QSize(130, 65));
    EXPECT_EQ(panel->displayPicture().pixel(60, 30), Paper);

    panel->LoadSketch("");
    list->SelectEntry(1);
    // With no picture loaded, sketch sizes are 0, so any click stores 0 with the end at 8.
    panel->ShowForEntry(list, broken, true);
    QTest::mouseClick(picture(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(entry(1).PosX, 0);
    EXPECT_EQ(entry(1).PosXE, 8);
    EXPECT_EQ(form.markMessages, 1);
}

TEST_F(DlgSketchMapTest, AHiddenPanelFitsThePictureToTheSizeItWasGiven) {
    // As the browser's floating panel: hidden, sized, then loaded.
    TFormSM floating(nullptr, "FrameSketchMap");
    floating.setGeometry(0, 0, 130, 200);
    floating.LoadSketch(sketch);
    EXPECT_EQ(floating.pictureRect(), QRect(0, 54, 130, 65));
    EXPECT_EQ(floating.displayPicture().size(), QSize(130, 65));
}

TEST_F(DlgSketchMapTest, ShowModesHideTheCaptionRowOrThePicture) {
    auto shown = [&](const char* name) { return panel->findChild<QWidget*>(name)->isVisible(); };
    panel->LoadSketch(sketch);
    panel->SetShowModes(true, false);
    EXPECT_FALSE(shown("Label1"));
    EXPECT_FALSE(shown("CmbImageCaption"));
    EXPECT_FALSE(shown("Shape1"));
    EXPECT_TRUE(shown("ImageSketchMap"));
    // Without the caption row the room is 199, and (199 − 65) / 2 = 67.
    EXPECT_EQ(picture()->geometry(), QRect(0, 67, 130, 65)) << "no caption row below";

    panel->SetShowModes(false, true);
    EXPECT_TRUE(shown("Label1"));
    EXPECT_TRUE(shown("CmbImageCaption"));
    EXPECT_FALSE(shown("Shape1"));
    EXPECT_FALSE(shown("ImageSketchMap"));

    panel->SetShowModes(true, true);
    for (const char* name : {"Label1", "CmbImageCaption", "Shape1", "ImageSketchMap"})
        EXPECT_TRUE(shown(name)) << name;
    EXPECT_EQ(panel->findChild<QLabel*>("Label1")->text().toStdString(), "图注");
    // With the caption row back, the picture returns to y 54.
    EXPECT_EQ(picture()->geometry(), QRect(0, 54, 130, 65));
}

}  // namespace
}  // namespace kadrix::clinical
