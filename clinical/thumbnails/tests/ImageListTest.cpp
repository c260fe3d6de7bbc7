// The list frame on the offscreen display, driven by real mouse events on its cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <fstream>

#include "event_loop.h"
#include "kadrix/clinical/host_messages.h"
#include "ui/ImageList.h"

namespace kadrix::clinical {
namespace {

// The form around the list: records what the list tells it, as it is told.
class RecordingForm : public QWidget, public ImageListForm {
  public:
    // For message 3025, w is set to 0 because the pointer differs between runs, and isPrint and
    // printNo keep the entry as it was when the message came.
    struct Received {
        uint32_t id;
        KxWParam w;
        KxLParam l;
        bool isPrint = false;  // 3025: the entry as it was when the message came
        int printNo = 0;
        bool operator==(const Received&) const = default;
    };
    // For PrintMarkChanged, wParam points at the slot's entry data, which is read here before
    // later changes can alter it; other messages keep their WParam and LParam as sent.
    KxLResult imageListMessage(const platform::Message& m) override {
        Received r{m.id, m.wParam, m.lParam};
        if (m.id == message::PrintMarkChanged) {
            const auto* entry = reinterpret_cast<const TImageItemInfo*>(m.wParam);
            r.w = 0;
            r.isPrint = entry->IsPrint;
            r.printNo = entry->PrintNo;
        }
        received.push_back(r);
        return 0;
    }
    std::vector<Received> received;
};

// The first showing flips the print state and answers 1 (the next image); later showings leave
// direction at -1, which ends the loop. Every call must start with direction -1.
class FakeZoom : public ZoomWindowSeam {
  public:
    void ShowZoomImage(const ZoomPicture& picture, int32_t imageId, int32_t& direction,
                       std::string& resultFile, bool& print) override {
        shown.push_back(picture);
        ids.push_back(imageId);
        EXPECT_EQ(direction, -1);
        if (shown.size() == 1) {
            print = !print;
            direction = 1;
        }
    }
    std::vector<ZoomPicture> shown;
    std::vector<int32_t> ids;
};

// Stands in for the module's zoom window (tested on its own) where a test does not set one.
class ClosedZoom : public ZoomWindowSeam {
  public:
    // Leaves the direction at -1, so a zoom loop ends after its first showing.
    void ShowZoomImage(const ZoomPicture&, int32_t, int32_t&, std::string&, bool&) override {}
};

class ImageListTest : public ::testing::Test {
  protected:
    // A 480 x 300 form; posted events are drained before column mode, fixed width and a 150 cell
    // width are set, which gives three cells a row.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(0, 0, 0, 0);
        list = new TfrmImageList(&form);
        list->setZoomWindow(&closedZoom);
        layout->addWidget(list);
        form.resize(480, 300);
        form.show();
        kadrix::testing::drainPostedEvents();
        list->SetRowMode(false);
        list->SetUseFixWidth(true);
        list->SetThumbWidth(150);
        list->SetOnSelect([this](TfrmImageList*, int index) { selections.push_back(index); });
        list->SetOnItemDblClick(
            [this](TfrmImageList*, int index) { doubleClicks.push_back(index); });
        // The cells widget takes the mouse events, so every point is mapped into its coordinates.
        cells = list->findChild<QWidget*>("imageListCells");
        ASSERT_NE(cells, nullptr);
    }

    // Writes a real 320 x 240 JPEG for the entry; a saved entry gets image id 40, and every entry
    // starts with PrintNo -1.
    TImageItemInfo entry(const std::string& name, int saved = 0) {
        TImageItemInfo e;
        e.FileName = e.ShowFile = dir.filePath(QString::fromStdString(name)).toStdString();
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(QString::fromStdString(e.FileName), "JPG");
        e.Saved = saved;
        e.ImageID = saved ? 40 : 0;
        e.PrintNo = -1;
        return e;
    }
    // Clears what adding recorded, so each test checks only the messages and selections its own
    // actions cause.
    void fill(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(list->AddEntry(entry("i" + std::to_string(i) + ".jpg")));
        form.received.clear();
        selections.clear();
    }
    // A point of the list in the cells' coordinates, where the mouse goes.
    QPoint at(QRect inList) { return cells->mapFrom(list, inList.center()); }
    QPoint thumbnailOf(int index) { return cells->mapFrom(list, list->cellRect(index).center()); }

    QTemporaryDir dir;
    ClosedZoom closedZoom;
    RecordingForm form;
    TfrmImageList* list = nullptr;
    QWidget* cells = nullptr;
    std::vector<int> selections;
    std::vector<int> doubleClicks;
};

using R = RecordingForm::Received;

TEST_F(ImageListTest, NamesAndCellsAsTheScriptSeesThem) {
    EXPECT_EQ(list->objectName(), "frmImageList");
    EXPECT_NE(list->findChild<QScrollArea*>("scrollImageList"), nullptr);
    TfrmImageList browserList(nullptr, "frmAllImageList");
    EXPECT_EQ(browserList.objectName(), "frmAllImageList");

    fill(4);
    EXPECT_EQ(list->entryCount(), 4);
    // 3 cells of 150 x 132 a row; the script's cell is the thumbnail's place.
    EXPECT_EQ(list->cellFrame(0), QRect(1, 1, 150, 132));
    EXPECT_EQ(list->cellFrame(3), QRect(1, 134, 150, 132));
    EXPECT_EQ(list->cellRect(3), QRect(3, 136, 146, 108));
    EXPECT_EQ(list->printBoxRect(0), QRect(1 + 76, 1 + 112, 43, 17));
    EXPECT_EQ(list->saveBoxRect(0).topLeft(), QPoint(1 + 29, 1 + 112));
    // An index past the last entry gives an empty rectangle, as an unknown index or field name
    // gives an invalid value.
    EXPECT_EQ(list->cellRect(4), QRect());
    EXPECT_EQ(list->entryField(1, "FileName").toString(), dir.filePath("i1.jpg"));
    EXPECT_EQ(list->entryField(1, "PrintNo").toInt(), -1);
    EXPECT_TRUE(list->entryField(1, "Present").toBool());
    EXPECT_FALSE(list->entryField(9, "FileName").isValid());
    EXPECT_FALSE(list->entryField(1, "NoSuchField").isValid());
    // Checks that printBoxRect can also be called through the meta-object, as a script would.
    QRect viaMeta;
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "printBoxRect", Q_RETURN_ARG(QRect, viaMeta),
                                          Q_ARG(int, 2)));
    EXPECT_EQ(viaMeta, list->printBoxRect(2));
}

TEST_F(ImageListTest, ClicksOnBoxesReachTheFormAtOnce) {
    fill(3);
    // Ticking the print box sends the print box change (LParam 0) and then ticks the save box
    // (LParam 1); the entry becomes current, is selected and gets print number 1.
    QTest::mouseClick(cells, Qt::LeftButton, {}, at(list->printBoxRect(1)));
    EXPECT_EQ(form.received, (std::vector<R>{{5025, 1, 0}, {5025, 1, 1}}));
    EXPECT_TRUE(list->entryField(1, "IsPrint").toBool());
    EXPECT_TRUE(list->entryField(1, "IsSave").toBool());
    EXPECT_EQ(list->entryField(1, "PrintNo").toInt(), 1);
    EXPECT_EQ(list->CurrentIndex(), 1);
    EXPECT_FALSE(selections.empty());
    EXPECT_EQ(selections.back(), 1);

    form.received.clear();
    // Unticking the save box also unticks the print box, and the form hears about the print box
    // first.
    QTest::mouseClick(cells, Qt::LeftButton, {}, at(list->saveBoxRect(1)));
    EXPECT_EQ(form.received, (std::vector<R>{{5025, 0, 0}, {5025, 0, 1}}));
    EXPECT_FALSE(list->entryField(1, "IsPrint").toBool());
}

TEST_F(ImageListTest, AStoredImageIsRegisteredWithItsNewPrintNumber) {
    fill(1);
    // A stored image has no save box, and ticking its print box sends the box change and then 3025
    // with the entry marked for printing as number 1.
    TImageItemInfo stored = entry("stored.jpg", 1);
    stored.IsSave = true;
    ASSERT_TRUE(list->AddEntry(stored));
    EXPECT_EQ(list->saveBoxRect(1), QRect());  // hidden for a stored image
    form.received.clear();
    QTest::mouseClick(cells, Qt::LeftButton, {}, at(list->printBoxRect(1)));
    EXPECT_EQ(form.received, (std::vector<R>{{5025, 1, 0}, {3025, 0, 0, true, 1}}));
}

TEST_F(ImageListTest, ThumbnailClicksSelect) {
    fill(5);
    // A click on 1 and a shift-click on 3 select 1 to 3; the ctrl-click on 2 takes 2 out but makes
    // it current. Each click reports a selection.
    QTest::mouseClick(cells, Qt::LeftButton, {}, thumbnailOf(1));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, thumbnailOf(3));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, thumbnailOf(2));
    std::vector<int> selected;
    for (int i = 0; i < 5; ++i) {
        if (list->entryField(i, "Selected").toBool())
            selected.push_back(i);
    }
    EXPECT_EQ(selected, (std::vector<int>{1, 3}));
    EXPECT_EQ(selections, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(list->CurrentIndex(), 2);

    // A double click reports its index and makes that entry current.
    QTest::mouseDClick(cells, Qt::LeftButton, {}, thumbnailOf(4));
    EXPECT_EQ(doubleClicks, (std::vector<int>{4}));
    EXPECT_EQ(list->CurrentIndex(), 4);
}

TEST_F(ImageListTest, RightPressRunsTheZoomLoop) {
    fill(3);
    FakeZoom zoom;
    list->setZoomWindow(&zoom);
    // The press runs the zoom loop: the first showing flips entry 0 to printed (both box messages,
    // then 3025 with PrintNo -1), and its answer 1 shows entry 1, whose answer ends the loop.
    QTest::mousePress(cells, Qt::RightButton, {}, thumbnailOf(0));
    QTest::mouseRelease(cells, Qt::RightButton, {}, thumbnailOf(0));
    ASSERT_EQ(zoom.shown.size(), 2u);  // the first, then the next
    EXPECT_EQ(zoom.shown[0].file, dir.filePath("i0.jpg").toStdString());
    EXPECT_EQ(zoom.shown[1].file, dir.filePath("i1.jpg").toStdString());
    EXPECT_EQ(zoom.shown[0].size, QSize(320, 240));
    EXPECT_TRUE(list->entryField(0, "IsPrint").toBool());
    EXPECT_EQ(form.received, (std::vector<R>{{5025, 1, 0}, {5025, 1, 1}, {3025, 0, 0, true, -1}}));
}

TEST_F(ImageListTest, RightReleaseShowsTheContextMenuWhenThereIsOne) {
    fill(2);
    QMenu menu;
    menu.addAction("x");
    list->SetContextMenu(&menu);
    // With the closed zoom the press ends at once; the release selects entry 1 and pops up the
    // menu.
    QTest::mouseClick(cells, Qt::RightButton, {}, thumbnailOf(1));
    EXPECT_EQ(list->CurrentIndex(), 1);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST_F(ImageListTest, MessagesRemoveAndClear) {
    fill(3);
    // LParam is the index to remove; the entries after it move up, so i2 now fills the second cell
    // at x = 1 + 150 + 1 = 152.
    platform::sendMessage(list->handle(), list_message::RemoveEntry, 0, 1);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->entryField(1, "FileName").toString(), dir.filePath("i2.jpg"));
    EXPECT_EQ(list->cellFrame(1), QRect(152, 1, 150, 132));                  // laid out again
    // An index past the end removes nothing.
    platform::sendMessage(list->handle(), list_message::RemoveEntry, 0, 7);  // beyond: nothing
    EXPECT_EQ(list->Count(), 2);
    platform::sendMessage(list->handle(), list_message::Clear);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(ImageListTest, CellsWithoutAPictureStillDraw) {
    fill(1);
    TImageItemInfo missing, broken;
    missing.FileName = missing.ShowFile = dir.filePath("missing.jpg").toStdString();
    broken.FileName = broken.ShowFile = dir.filePath("broken.avi").toStdString();
    std::ofstream(broken.FileName) << "no video here";
    ASSERT_TRUE(list->AddEntry(missing));
    ASSERT_TRUE(list->AddEntry(broken));
    // Waits for the decodes so the grab shows finished pictures.
    list->pictures().cache().waitUntilIdle();
    const QImage shot = list->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    ASSERT_NE(list->pictures().thumbnail(list->strip(), 0), nullptr);
    // A missing file has no thumbnail record at all, while a file that fails to decode has one
    // with an empty picture.
    EXPECT_EQ(list->pictures().thumbnail(list->strip(), 1), nullptr);
    EXPECT_TRUE(list->pictures().thumbnail(list->strip(), 2)->picture.isNull());
    // The video's print box is hidden; its cell has the film icon's place.
    EXPECT_EQ(list->printBoxRect(2), QRect());
    // The first cell shows its picture (green), the second none (white).
    const QPoint first = list->cellRect(0).center();
    const QPoint second = list->cellRect(1).center();
    EXPECT_GT(shot.pixelColor(first).green(), 60);
    EXPECT_LT(shot.pixelColor(first).red(), 60);
    EXPECT_EQ(shot.pixelColor(second), QColor(Qt::white));
}

TEST_F(ImageListTest, TheWheelScrollsThirtyPixelsANotch) {
    // 12 entries make four rows of 133 pixels, more than the 300-pixel form, so the list scrolls.
    fill(12);  // four rows of 133 in 300 pixels
    QScrollBar* bar = list->scrollImageList()->verticalScrollBar();
    // The script brings a cell into view before it clicks.
    list->scrollToCell(0);
    EXPECT_TRUE(list->rect().contains(list->cellRect(0).center()));
    list->scrollToCell(11);
    EXPECT_TRUE(list->rect().contains(list->cellRect(11).center()));
    // One wheel notch (a delta of 120) scrolls up by 30 pixels, from 100 to 70.
    bar->setValue(100);
    QWidget* viewport = list->scrollImageList()->viewport();
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(bar->value(), 70);
}

}  // namespace
}  // namespace kadrix::clinical
