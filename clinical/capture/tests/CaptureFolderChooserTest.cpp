/*
 * Drives CaptureFolderChooser against folders made in a temporary directory, using a host that
 * records every alert, question, target and notice instead of showing them. Each test builds a
 * chooser for a given folder and calls show. It then clicks, ticks, adds, deletes or imports, and
 * checks both the files on disk and what the host was told. Questions are answered from a queue
 * that is filled before the call, so the answers apply in the order the questions are asked.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <fstream>

#include "capture/CaptureFolderChooser.h"
#include "capture/CaptureFolders.h"

namespace kadrix::clinical::capture {
namespace {

namespace fs = std::filesystem;

// Stands in for the window and keeps every call, so the tests can compare whole sequences.
class RecordingHost : public CaptureFolderHost {
  public:
    void alert(const std::string& text) override { alerts.push_back(text); }
    bool confirm(const std::string& text) override {
        questions.push_back(text);
        // Once the queue is empty, every further question is answered no, so an unexpected
        // question cannot remove anything.
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void setCaptureTarget(const std::string& name) override { targets.push_back(name); }
    void notifyCaptureTarget() override { ++notified; }
    std::string askNewFolderName() override { return newName; }

    std::vector<std::string> alerts, questions, targets;
    std::deque<bool> answers;
    int notified = 0;
    std::string newName;
};

class CaptureFolderChooserTest : public ::testing::Test {
  protected:
    // Each test starts with two registered folders and Temp in the root; the report's own files
    // sit directly in the root.
    void SetUp() override {
        // The recycle bin of the test, not the user's.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        for (const char* name : {"Li~1002", "Temp", "Wang~1001"}) fs::create_directory(at(name));
    }
    std::string at(const std::string& name) const { return root + "/" + name; }
    void put(const std::string& name, const char* text = "picture") {
        std::ofstream(at(name)) << text;
    }
    std::vector<std::string> ticks(const CaptureFolderChooser& chooser) const {
        std::vector<std::string> names;
        for (size_t i = 0; i < chooser.folders().size(); ++i)
            if (chooser.ticked(i))
                names.push_back(chooser.folders()[i]);
        return names;
    }
    // A name not in the list gives folders().size(), which the tests use to check that a folder
    // has gone.
    size_t indexOf(const CaptureFolderChooser& chooser, const std::string& name) const {
        const auto& f = chooser.folders();
        return static_cast<size_t>(std::find(f.begin(), f.end(), name) - f.begin());
    }

    // dir is declared before root, so it already exists when root is initialised from its path.
    QTemporaryDir dir, data;
    std::string root = dir.path().toStdString();
    RecordingHost host;
};

TEST_F(CaptureFolderChooserTest, TheChosenFolderIsTickedAndATickedClickIsTheTargetAtOnce) {
    // The folder given to the constructor is ticked and becomes the capture target once show runs.
    CaptureFolderChooser chooser(root, "Wang~1001", host);
    chooser.show();
    EXPECT_EQ(ticks(chooser), std::vector<std::string>{"Wang~1001"});
    EXPECT_EQ(chooser.thumbnailFolder(), at("Wang~1001"));
    EXPECT_EQ(host.targets, std::vector<std::string>{"Wang~1001"});

    const size_t li = indexOf(chooser, "Li~1002");
    chooser.setTicked(li, true);
    // Clicking a ticked folder unticks the others and moves the target at once; by this point two
    // notices have been counted.
    chooser.click(li);
    EXPECT_EQ(ticks(chooser), std::vector<std::string>{"Li~1002"});
    EXPECT_EQ(host.targets.back(), "Li~1002");
    EXPECT_EQ(host.notified, 2);
    EXPECT_EQ(chooser.confirmChoice(), "Li~1002");

    chooser.setTicked(li, false);
    chooser.click(li);
    EXPECT_EQ(chooser.confirmChoice(), "");  // nothing ticked: the current report
}

TEST_F(CaptureFolderChooserTest, ANewFolderIsTheOnlyTickedOneAndTheTargetBeforeConfirming) {
    CaptureFolderChooser chooser(root, "", host);
    chooser.show();
    // The empty name stands for the current report, which is ticked when no folder is given.
    EXPECT_EQ(ticks(chooser), std::vector<std::string>{""});

    host.newName = "Room 3";
    chooser.addFolder();
    EXPECT_TRUE(fs::is_directory(at("Room 3")));
    EXPECT_EQ(ticks(chooser), std::vector<std::string>{"Room 3"});
    EXPECT_EQ(host.targets.back(), "Room 3");

    // Adding "Room 3" a second time raises the first alert; "blocker" is a file, so "blocker/sub"
    // cannot be created and raises the second.
    chooser.addFolder();
    put("blocker");
    host.newName = "blocker/sub";
    chooser.addFolder();
    host.newName = "";
    chooser.addFolder();  // cancelled: nothing made, nothing said
    EXPECT_EQ(host.alerts, (std::vector<std::string>{
                               "目录已经存在", "目录创建失败,可能是目录名不合法请联系开发!"}));
}

TEST_F(CaptureFolderChooserTest, DeletingARegisteredFolderAsksOnceAndAnOtherFolderTwice) {
    // Both folders hold a picture, so each deletion has something to move to the bin.
    put("Li~1002/1.jpg");
    put("Temp/2.jpg");
    CaptureFolderChooser chooser(root, "Li~1002", host);
    chooser.show();

    // A registered folder needs a single yes, after which the folder itself goes too.
    host.answers = {true};
    chooser.deleteSelected();
    EXPECT_FALSE(fs::exists(at("Li~1002")));
    EXPECT_EQ(host.questions, std::vector<std::string>{"是否确定删除目录:<Li[已登记]>内的图片?"});
    EXPECT_TRUE(fs::exists(data.path().toStdString() + "/Trash/files/1.jpg"));  // recoverable
    EXPECT_EQ(ticks(chooser), std::vector<std::string>{""});  // the target was the folder
    EXPECT_EQ(indexOf(chooser, "Li~1002"), chooser.folders().size());

    host.questions.clear();
    // The first yes removes Temp's pictures; the second question, whether to remove Temp itself,
    // is answered no.
    host.answers = {true, false};
    chooser.click(indexOf(chooser, "Temp"));
    chooser.deleteSelected();
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.questions[1], "是否确定一并删除目录:<Temp>?");
    EXPECT_TRUE(fs::is_directory(at("Temp")));  // kept, emptied
    EXPECT_TRUE(fs::is_empty(at("Temp")));
}

TEST_F(CaptureFolderChooserTest, DeleteAndImportRefuseWithoutAFolderOrForTheCurrentReport) {
    // "nowhere" is not among the folders, so nothing is selected until index 0, the current
    // report, is clicked.
    CaptureFolderChooser chooser(root, "nowhere", host);
    chooser.show();
    FrameMarks none;
    chooser.deleteSelected();
    EXPECT_EQ(chooser.importSelected({}, none, true), std::nullopt);
    chooser.click(0);
    chooser.deleteSelected();
    EXPECT_EQ(chooser.importSelected({root + "/1.jpg"}, none, true), std::nullopt);
    // The alerts come in call order: first the two raised without a folder, then the two raised
    // for the current report.
    EXPECT_EQ(host.alerts, (std::vector<std::string>{
                               "未选择目录,无法执行删除!", "未选择目录,无法执行导入!",
                               "当前报告目录不能删除!", "请不要将当前报告目录导入到它自己!"}));
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(CaptureFolderChooserTest, ImportMovesEveryFileWhenNoneIsMarkedAndRemovesTheEmptyFolder) {
    put("Wang~1001/1.jpg", "one");
    put("Wang~1001/2.avi", "two");
    CaptureFolderChooser chooser(root, "Wang~1001", host);
    chooser.show();
    // Lists the files of the folder the thumbnails show, in name order.
    const auto files = listCaptureFiles(*chooser.thumbnailFolder());
    FrameMarks marks;
    // With every mark left off, every file is imported.
    marks.reset(files.size());

    host.answers = {true};
    // The last argument is false, yet the registered folder is still removed once it is empty.
    const auto outcome = chooser.importSelected(files, marks, false);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->moved, (std::vector<std::string>{at("1.jpg"), at("2.avi")}));
    EXPECT_TRUE(outcome->folderRemoved);  // registered: removed without the box
    EXPECT_FALSE(fs::exists(at("Wang~1001")));
    // The selection falls back to index 0, the current report.
    EXPECT_EQ(chooser.selected(), 0u);
    // The folder is gone, so captures go to the current report again.
    EXPECT_EQ(chooser.confirmChoice(), "");
    EXPECT_EQ(indexOf(chooser, "Wang~1001"), chooser.folders().size());
}

TEST_F(CaptureFolderChooserTest, ImportNeverOverwritesAndKeepsTheFolderOfAFileThatStayed) {
    // The report already holds a 1.jpg, so the captured 1.jpg cannot be moved without overwriting
    // it.
    put("1.jpg", "already in the report");
    put("Temp/1.jpg", "captured");
    put("Temp/2.jpg", "marked");
    put("Temp/3.jpg", "not marked");
    CaptureFolderChooser chooser(root, "Temp", host);
    chooser.show();
    const auto files = listCaptureFiles(*chooser.thumbnailFolder());
    FrameMarks marks;
    marks.reset(files.size());
    marks.click(0, ClickKind::Plain);
    // A plain click on 0 and then Shift on 1 mark 1.jpg and 2.jpg; 3.jpg stays unmarked.
    marks.click(1, ClickKind::Shift);

    // The first import stops at its question and moves nothing; the second is answered yes.
    host.answers = {false};
    EXPECT_EQ(chooser.importSelected(files, marks, true), std::nullopt);  // the operator said no
    host.answers = {true};
    const auto outcome = chooser.importSelected(files, marks, true);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->moved, std::vector<std::string>{at("2.jpg")});
    EXPECT_EQ(outcome->stayed, std::vector<std::string>{at("Temp/1.jpg")});
    // Temp still holds 1.jpg and 3.jpg, so it is not removed even with the box on.
    EXPECT_FALSE(outcome->folderRemoved);
    std::string text;
    std::getline(std::ifstream(at("1.jpg")), text);
    EXPECT_EQ(text, "already in the report");
    EXPECT_TRUE(fs::exists(at("Temp/1.jpg")));
    EXPECT_TRUE(fs::exists(at("Temp/3.jpg")));
}

}  // namespace
}  // namespace kadrix::clinical::capture
