/*
 * Checks that files go to the freedesktop trash and how a strip discards unsaved entries through a
 * recycle bin. For each test the fixture points XDG_DATA_HOME at a data folder inside its
 * temporary directory and puts the saved value back afterwards, so every trash write lands under
 * that directory. Its file helper writes a small file and returns the path.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "kadrix/platform/file_services.h"
#include "thumbnails/RecycleBin.h"

namespace kadrix::clinical::thumbnails {
namespace {

namespace fs = std::filesystem;

class RecycleBinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before the override so TearDown can restore it for later tests in the same
        // process.
        saved_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }
    std::string file(const std::string& name) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << "picture";
        return path;
    }
    QTemporaryDir dir;
    QByteArray saved_;
};

TEST_F(RecycleBinTest, FilesGoToTheTrashWhereTheyCanBeRestored) {
    const std::string path = file("capture.jpg");
    ASSERT_TRUE(MoveToRecycleBin(0, path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(dir.filePath("data/Trash/files/capture.jpg").toStdString()));
    EXPECT_TRUE(fs::exists(dir.filePath("data/Trash/info/capture.jpg.trashinfo").toStdString()));
    EXPECT_FALSE(MoveToRecycleBin(0, path));  // gone already
    EXPECT_FALSE(MoveToRecycleBin(0, ""));
}

TEST_F(RecycleBinTest, AReadOnlyFileIsMadeWritableAndDiscarded) {
    const std::string path = file("locked.jpg");
    // The file is made read-only first, and the move must still succeed.
    ASSERT_TRUE(platform::setFileAttributes(path, platform::attr::ReadOnly));
    TrashRecycleBin bin;
    ASSERT_TRUE(bin.moveToRecycleBin(path));
    EXPECT_FALSE(fs::exists(path));

    ThumbnailStrip strip;
    TImageItemInfo temp, missing;
    temp.FileName = file("temp.jpg");
    // Only a path: never.jpg is never written, so its move fails.
    missing.FileName = dir.filePath("never.jpg").toStdString();
    strip.AddEntry(temp);
    strip.AddEntry(missing);
    // The missing file cannot move: its entry stays.
    EXPECT_EQ(strip.DiscardUnsaved(bin), 1);
    ASSERT_EQ(strip.Count(), 1);
    EXPECT_EQ(strip.entry(0).FileName, missing.FileName);
}

}  // namespace
}  // namespace kadrix::clinical::thumbnails
