/*
 * Tests the main clinical window: its print and save counters, deleting and discarding images, the
 * all-images browser, how rights and the report lock set its actions, layout, the capture label,
 * opening files and the drawing of stored edits. The MainWindow fixture stores its settings before
 * CreateKadrix and swaps the deleteSelected seam for one that records the list it was given.
 * Entries are built with entry() and added to the main list or to the browser's list. Messages go
 * to the window handle through send(), and the results are read from the status label, the prompts
 * recorder and the lists.
 */
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>

#include <fstream>

#include "ClinicalFixture.h"
#include "kadrix/clinical/host_messages.h"
#include "mainwindow/DeleteRules.h"
#include "storage/Statements.h"
#include "thumbnails/ThumbnailStrip.h"
#include "ui/AllImages.h"
#include "workstation_demo.h"

using namespace kadrix;
using namespace kadrix::testing;
using clinical::frmKadrix;
using clinical::TImageItemInfo;

namespace {

// Builds a list entry whose IsSave holds when the entry is saved (1) or marked for print; PrintNo
// takes the id only for a print entry and is -1 otherwise. For example, ("/p/4.jpg", 1, false, 14)
// gives IsSave true, IsPrint false and PrintNo -1.
TImageItemInfo entry(const std::string& file, int32_t saved, bool print, int32_t id = 0) {
    TImageItemInfo e;
    e.FileName = e.ShowFile = file;
    e.Saved = saved;
    e.IsSave = saved == 1 || print;
    e.IsPrint = e.StoredPrint = print;
    e.ImageID = id;
    e.PrintNo = print ? id : -1;
    return e;
}

// Recycle bin that only records the files it is asked to remove, always reports success, and does
// not wait in pause.
class FakeBin : public clinical::thumbnails::RecycleBin {
  public:
    bool moveToRecycleBin(const std::string& file) override {
        moved.push_back(file);
        return true;
    }
    void pause(int) override {}
    std::vector<std::string> moved;
};

class MainWindow : public ClinicalTest {
  protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        // Settings are stored before CreateKadrix because the window reads them as it is created;
        // TempPath points the capture pool into the test's folder.
        storeSetting("Images\\RIS", "UseFixWidth", "0");
        storeSetting("Images\\RIS", "TempPath", (root_ / "pool").string());
        CreateKadrix(0);
        // The seam records which list a delete ran on and reports success only when that list has
        // entries, so an empty list gives a failed delete.
        frmKadrix->seams.deleteSelected = [this](clinical::TfrmImageList& list) {
            deletedFrom.push_back(&list);
            return list.Count() > 0;
        };
    }
    void send(uint32_t id, KxWParam w = 0, KxLParam l = 0) {
        platform::sendMessage(GetKadrixHandle(), id, w, l);
    }
    std::string status() const { return frmKadrix->statusLabel()->text().toStdString(); }
    clinical::TfrmImageList& mainList() { return *frmKadrix->frmImageList; }
    // The browser made by the all-images toggle (the setting that offers it on).
    clinical::TfrmAllImages& browser() {
        storeSetting("Images\\RIS", "OnlyShowPrintImage", "1");
        frmKadrix->loadSettings();
        frmKadrix->toggleAllImages();
        EXPECT_NE(frmKadrix->allImages, nullptr);
        return *frmKadrix->allImages;
    }

    std::vector<clinical::TfrmImageList*> deletedFrom;
};

}  // namespace

TEST_F(MainWindow, CountersAfterARefreshAndBoxMessages) {
    mainList().AddEntry(entry("/p/1.jpg", 1, true, 11));
    mainList().AddEntry(entry("/p/2.jpg", 1, true, 12));
    mainList().AddEntry(entry("/p/3.jpg", 1, true, 13));
    mainList().AddEntry(entry("/p/4.jpg", 1, false, 14));
    mainList().AddEntry(entry("/p/5.jpg", 0, false));
    frmKadrix->setStatusPrefix("张三");
    frmKadrix->RebuildCounters();
    // Three print entries and four saved entries (the three prints plus id 14) give the counts;
    // the unsaved fifth entry counts for neither.
    EXPECT_EQ(status(), "张三 打印:3 保存:4");

    // A print box unticked twice in a row (by the user, then by code) counts twice.
    for (int i = 0; i < 5; ++i) send(clinical::message::ThumbnailBoxChanged, 0, 0);
    // Each (0, 0) message takes one off the print count with no floor: 3 - 5 = -2.
    EXPECT_EQ(status(), "张三 打印:-2 保存:4");
    send(clinical::message::ThumbnailBoxChanged, 1, 1);
    // The (1, 1) message adds one to the save count and leaves the print count as it was.
    EXPECT_EQ(status(), "张三 打印:-2 保存:5");
}

TEST_F(MainWindow, DeleteAnsweredCancelNoAndYes) {
    const fs::path pool = root_ / "pool";
    fs::create_directories(pool);
    std::ofstream(pool / "1.jpg") << "one";
    mainList().AddEntry(entry((pool / "1.jpg").string(), 0, false));

    // The pushed codes answer the delete question in the order the test name gives: cancel here,
    // then no, then yes.
    prompts->pushCode(2);
    frmKadrix->deleteAction();
    // On cancel the question is asked but the delete seam never runs.
    EXPECT_TRUE(deletedFrom.empty());
    EXPECT_EQ(prompts->asked().back().text, clinical::DeleteQuestionText);
    EXPECT_EQ(prompts->asked().back().kind, platform::ModalQuestion::Kind::ConfirmEx);

    // No with nothing selected: nothing is copied, the delete runs on nothing selected.
    prompts->pushCode(7);
    frmKadrix->deleteAction();
    EXPECT_EQ(deletedFrom, std::vector<clinical::TfrmImageList*>{&mainList()});
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(pool)) files += e.is_regular_file();
    // Answering no still runs the delete on the main list, and the pool keeps its single file
    // because nothing is copied.
    EXPECT_EQ(files, 1u);

    mainList().Clear();
    prompts->clear();
    prompts->pushCode(6);
    frmKadrix->deleteAction();
    // With the list cleared the seam reports failure, and the window prompts its delete-failed
    // text.
    EXPECT_EQ(prompts->texts().back(), "删除文件失败！");
}

TEST_F(MainWindow, DiscardKeepsSavedEntriesInOrder) {
    FakeBin bin;
    mainList().setRecycleBin(&bin);
    mainList().AddEntry(entry("/p/a.jpg", 1, false, 1));
    mainList().AddEntry(entry("/p/b.jpg", 0, false));
    mainList().AddEntry(entry("/p/c.jpg", 1, false, 2));
    send(clinical::message::DiscardUnsaved);
    // DiscardUnsaved sends only the unsaved entry to the bin; the saved entries stay in their
    // first order.
    EXPECT_EQ(bin.moved, std::vector<std::string>{"/p/b.jpg"});
    ASSERT_EQ(mainList().Count(), 2);
    EXPECT_EQ(mainList().strip().entry(0).FileName, "/p/a.jpg");
    EXPECT_EQ(mainList().strip().entry(1).FileName, "/p/c.jpg");
}

TEST_F(MainWindow, ToggleNeedsTheSettingAndPrintStateAnImage) {
    frmKadrix->session.Settings.onlyShowPrintImage = false;
    frmKadrix->toggleAllImages();
    EXPECT_EQ(frmKadrix->allImages, nullptr);
    // With the setting off the toggle makes no browser, and SetPrintState gives false.
    EXPECT_FALSE(frmKadrix->SetPrintState(0, true, 3));

    clinical::TfrmAllImages& all = browser();
    EXPECT_TRUE(all.isVisible());
    EXPECT_EQ(all.objectName(), "TfrmAllImages");
    EXPECT_EQ(all.windowTitle(), "病人本次所有相关图象");
    EXPECT_EQ(all.list()->objectName(), "frmAllImageList");
    // A second toggle hides the browser that the first toggle showed.
    frmKadrix->toggleAllImages();
    EXPECT_FALSE(all.isVisible());
}

TEST_F(MainWindow, BrowserDeleteThenMainDeleteWorkOnTheirOwnLists) {
    frmKadrix->session.ImageRights = {"DelImages"};
    frmKadrix->SetActionState(5);
    clinical::TfrmAllImages& all = browser();
    prompts->pushCode(6);
    // The browser's delete button and the main delete action each get a yes; the recorded order
    // shows that each deleted from its own list.
    all.findChild<QPushButton*>("suiButton6")->click();
    prompts->pushCode(6);
    frmKadrix->actions->aDelImage->trigger();
    EXPECT_EQ(deletedFrom, (std::vector<clinical::TfrmImageList*>{all.list(), &mainList()}));
    EXPECT_FALSE(frmKadrix->session.AllImagesMode);
}

TEST_F(MainWindow, BrowserForwardsBoxMessagesAndDropsPrintMarksWhileLocked) {
    registerDemoPatient(*site->database(), 1201);
    // A demo examination is opened so that the browser has a patient and print marks can be
    // written for it.
    platform::sendMessage(GetKadrixHandle(), clinical::message::OpenExamination, 1201);
    clinical::TfrmAllImages& all = browser();
    frmKadrix->setStatusPrefix("王五");
    platform::sendMessage(all.handle(), clinical::message::ThumbnailBoxChanged, 1, 0);
    EXPECT_EQ(all.statusPanel()->text().toStdString(), "打印:1 保存:0");
    // A box message sent to the browser updates both the browser's status panel and the main
    // status, and the main status keeps its prefix.
    EXPECT_EQ(status(), "王五 打印:1 保存:0");

    auto registrations = [&] {
        // Counts the result rows with ItemResult '21', the id of the entry marked below.
        return frmKadrix->data->getStringFieldValue(
            "N", "Select count(*) as N from Ris_Result where ItemResult = '21'");
    };
    // The message carries the address of an entry of the browser's list.
    frmKadrix->session.ReportEditable = false;
    ASSERT_TRUE(all.list()->AddEntry(entry("/p/s.jpg", 1, true, 21)).ok());
    // The entry's address is passed as the message parameter, so it only points at the entry while
    // the entry stays in the strip.
    const auto saved = reinterpret_cast<KxWParam>(&all.list()->strip().entry(0));
    platform::sendMessage(all.handle(), clinical::message::PrintMarkChanged, saved);
    // While the report is locked the print mark is dropped and no row is written; once it is
    // editable again the same message writes one row.
    EXPECT_EQ(registrations(), "0");
    frmKadrix->session.ReportEditable = true;
    platform::sendMessage(all.handle(), clinical::message::PrintMarkChanged, saved);
    EXPECT_EQ(registrations(), "1");
}

TEST_F(MainWindow, ActionsFollowRightsAndTheLock) {
    auto* a = frmKadrix->actions.get();
    frmKadrix->session.ImageRights = {"DelImages", "SetImages"};
    frmKadrix->session.RightsControlImages = true;
    send(clinical::message::ReportLock, 1);
    // Unlocked with both rights, delete and settings are on, but the guide sketch still needs an
    // open examination.
    EXPECT_TRUE(a->aDelImage->isEnabled());
    EXPECT_TRUE(a->aSetting->isEnabled());
    EXPECT_FALSE(a->aGuideSketch->isEnabled()) << "no examination open";
    send(clinical::message::ReportLock, 0);
    // Locking with RightsControlImages on turns off the image actions and the sketch panel.
    EXPECT_FALSE(a->aDelImage->isEnabled());
    EXPECT_FALSE(a->aSaveImage->isEnabled());
    EXPECT_FALSE(frmKadrix->sketchPanel()->isEnabled());
    // The menu entries follow their actions.
    EXPECT_FALSE(frmKadrix->findChild<QAction*>("N9") == nullptr);
    EXPECT_TRUE(frmKadrix->findChild<QAction*>("N9")->isEnabled());
    EXPECT_FALSE(frmKadrix->findChild<QAction*>("N10")->isVisible());
}

TEST_F(MainWindow, ToolBarHeightFollowsTheWidthInTheColumn) {
    frmKadrix->resize(200, 400);
    // In the column the toolbar is 50 high at width 200 and 25 high at width 300.
    EXPECT_EQ(frmKadrix->toolBar()->height(), 50);
    frmKadrix->resize(300, 400);
    EXPECT_EQ(frmKadrix->toolBar()->height(), 25);
}

TEST_F(MainWindow, BottomStripLayout) {
    storeSetting("Images\\RIS", "StayOnBottom", "1");
    storeSetting("Images\\RIS", "UseImgCache", "1");
    // Free and create again so that the new settings are read at creation.
    FreeKadrix();
    CreateKadrix(0);
    EXPECT_EQ(frame->docks.back().position, 3);
    EXPECT_EQ(frmKadrix->captureTargetLabel()->text().toStdString(), "采集到当前报告");
    EXPECT_EQ(frmKadrix->toolBar()->width(), 47);
    frmKadrix->setStatusPrefix("赵六");
    frmKadrix->RebuildCounters();
    // With StayOnBottom the status is written on separate lines joined by CR LF.
    EXPECT_EQ(status(), "赵六\r\n0\r\n/\r\n0");
}

TEST_F(MainWindow, CaptureLabelPressShowsTheCaptureFolderWindow) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // A release of the left button on the capture label opens the capture folder window as a modal
    // window question.
    QCoreApplication::sendEvent(frmKadrix->captureTargetLabel(), &release);
    const auto asked = prompts->asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, platform::ModalQuestion::Kind::Window);
    // Closed without a choice: the current report stays the target.
    EXPECT_EQ(frmKadrix->session.CaptureFolder, "");
    EXPECT_EQ(frmKadrix->lastRefreshMode(), clinical::RefreshMode::AllLists);
}

TEST_F(MainWindow, OpenHandsTheCurrentFileToTheDesktop) {
    std::vector<std::string> opened;
    frmKadrix->seams.openFile = [&](const std::string& file) {
        opened.push_back(file);
        // The seam reports that the file could not be opened.
        return false;  // the desktop could not open it
    };
    frmKadrix->actions->aOpen->trigger();
    EXPECT_TRUE(opened.empty()) << "nothing to open in an empty list";
    mainList().AddEntry(entry("/p/1.jpg", 0, false));
    const size_t told = prompts->texts().size();
    frmKadrix->actions->aOpen->trigger();
    EXPECT_EQ(opened, std::vector<std::string>{"/p/1.jpg"});
    // The prompt count stays as it was, so a failed open shows no message.
    EXPECT_EQ(prompts->texts().size(), told) << "a failed open is not reported";
}

TEST_F(MainWindow, BothListsDrawStoredEditsAndASavedEditShowsAfterTheRefresh) {
    const std::string file = (root_ / "edited.jpg").string();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(file)));
    const clinical::DataService data = clinical::moduleServices().data();
    clinical::ProcessingRecord record;
    record.LineFlag = 1;
    // Stores the edits of image 5 (the line flag and one arrow), which every list with that image
    // has to draw.
    data.execSql(clinical::sql::replaceEdits(5, record));
    data.execSql(clinical::sql::insertArrow(5, {1, 1, 30, 30, 2, 0xFF}));
    // A cell's key carries the edits' state on a line of its own after the file's.
    const auto editsKey = [](clinical::TfrmImageList& list) {
        const std::string key = list.pictures().keyOf(list.strip(), 0);
        const size_t edits = key.find('\n', key.find('\n') + 1);
        return edits == std::string::npos ? std::string() : key.substr(edits + 1);
    };

    mainList().AddEntry(entry(file, 1, false, 5));
    const std::string first = editsKey(mainList());
    EXPECT_FALSE(first.empty());
    clinical::TfrmImageList& all = *browser().list();
    all.AddEntry(entry(file, 1, false, 5));
    // The browser's list draws the same edits as the main list for the same image.
    EXPECT_EQ(editsKey(all), first);

    // The zoom window's save writes the rows again, then refreshes the lists.
    data.execSql(clinical::sql::replaceEdits(5, record));
    data.execSql(clinical::sql::insertArrow(5, {1, 1, 40, 30, 2, 0xFF}));
    mainList().Relayout();
    // A relayout keeps the old key after the arrow changed, because the edits are read once and
    // not at each drawing.
    EXPECT_EQ(editsKey(mainList()), first);  // read once, not at every drawing
    // Only the refresh that the zoom window's save asks for reads the edits again.
    frmKadrix->refreshImageLists(clinical::refreshModeFor(clinical::RefreshCause::ZoomWindow));
    // The entry is added again when the refresh left the list empty, so that a cell exists to read
    // the key from.
    if (mainList().Count() == 0)
        mainList().AddEntry(entry(file, 1, false, 5));
    const std::string second = editsKey(mainList());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, first);
}
