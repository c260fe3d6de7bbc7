/*
 * Exercises the file helpers against a fresh private folder under /tmp for each test. The areas
 * covered are the trash with its info record and restore, moves into a folder with collision
 * renaming and a cross-device path, copying with an overwrite flag, the read-only attribute,
 * recursive removal, the writer lock, the external opener and the folder helpers. SetUp points
 * XDG_DATA_HOME into that folder, so the Trash written by the code under test lands beside the
 * work files and is removed with them in TearDown. Tests check both the returned status and the
 * files left on disk, so a failing call is expected to leave things as they were.
 */
#include "kadrix/platform/file_services.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

using namespace kadrix::platform;

namespace {

// Reads the file as raw bytes; a missing file gives an empty string, which the opener test relies
// on while it polls.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class FileServices : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array,
        // not a string literal.
        char pattern[] = "/tmp/kadrix-files-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        fs::create_directories(root_ / "work");
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions are added back to the root before remove_all, and both calls take an
        // error_code, so teardown does not throw when either fails.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
        ::unsetenv("XDG_DATA_HOME");
    }
    // Each test's own files live under root_/work, apart from the Trash under root_/data.
    fs::path work(const std::string& name) const { return root_ / "work" / name; }
    fs::path root_;
};

}  // namespace

TEST_F(FileServices, TrashKeepsTheFileRecoverable) {
    // The space in this name is what the trash record must show as %20 below.
    const fs::path file = work("图像 1.jpg");
    writeFile(file, "picture");
    auto trashed = moveToTrash(file);
    ASSERT_TRUE(trashed.ok()) << trashed.message();
    EXPECT_FALSE(fs::exists(file));
    // With XDG_DATA_HOME set by SetUp, the Trash sits at root_/data/Trash, with the moved file in
    // its files subfolder.
    EXPECT_EQ(trashed->file.parent_path(), root_ / "data/Trash/files");
    EXPECT_EQ(readAll(trashed->file), "picture");
    const std::string record = readAll(trashed->info);
    // rfind from position 0 only matches at the start, so this checks that the record begins with
    // the header and the Path key.
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=", 0), 0u) << record;
    EXPECT_NE(record.find("%20"), std::string::npos) << "the path is URL-encoded";
    EXPECT_NE(record.find("DeletionDate="), std::string::npos);

    // Restoring puts the content back at the original path and removes the info record.
    ASSERT_TRUE(restoreFromTrash(*trashed).ok());
    EXPECT_EQ(readAll(file), "picture");
    EXPECT_FALSE(fs::exists(trashed->info));
}

TEST_F(FileServices, TrashingTheSameNameTwiceKeepsBoth) {
    writeFile(work("a.bmp"), "first");
    auto one = moveToTrash(work("a.bmp"));
    writeFile(work("a.bmp"), "second");
    auto two = moveToTrash(work("a.bmp"));
    ASSERT_TRUE(one.ok() && two.ok());
    // The second trash of the same name must get a different name in the Trash rather than replace
    // the first.
    EXPECT_NE(one->file, two->file);
    EXPECT_EQ(readAll(one->file), "first");
    EXPECT_EQ(readAll(two->file), "second");
}

TEST_F(FileServices, TrashFailureChangesNothing) {
    EXPECT_FALSE(moveToTrash(work("missing.jpg")).ok());
    // A Trash that cannot be written leaves the file where it was, and no record.
    writeFile(root_ / "data", "a file where the Trash folder should be");
    writeFile(work("x.jpg"), "x");
    EXPECT_FALSE(moveToTrash(work("x.jpg")).ok());
    EXPECT_EQ(readAll(work("x.jpg")), "x");
}

TEST_F(FileServices, MoveIntoFolderRenamesOnCollision) {
    fs::create_directories(work("dest"));
    writeFile(work("dest/1.jpg"), "kept");
    // With 1.jpg and 1 (2).jpg both taken, the next free name for the incoming 1.jpg is 1 (3).jpg;
    // 2.avi has no clash and keeps its name.
    writeFile(work("dest/1 (2).jpg"), "kept too");
    writeFile(work("1.jpg"), "new");
    writeFile(work("2.avi"), "video");
    auto moved = moveFilesIntoFolder({work("1.jpg"), work("2.avi")}, work("dest"));
    ASSERT_TRUE(moved.ok()) << moved.message();
    // The result lists the final paths in the order the sources were given.
    EXPECT_EQ(*moved, (std::vector<fs::path>{work("dest/1 (3).jpg"), work("dest/2.avi")}));
    EXPECT_EQ(readAll(work("dest/1.jpg")), "kept");
    EXPECT_EQ(readAll(work("dest/1 (3).jpg")), "new");

    auto bad = moveFilesIntoFolder({work("gone.jpg")}, work("dest"));
    EXPECT_FALSE(bad.ok());
    // An empty list aimed at a folder that does not exist is still a failure.
    EXPECT_FALSE(moveFilesIntoFolder({}, work("nowhere")).ok());
}

// /dev/shm is another file system than /tmp on the machines we run on: the move copies, and the
// source goes only once the copy is in place.
TEST_F(FileServices, MoveIntoFolderOnAnotherFileSystemCopiesThenRemoves) {
    struct stat here {
    }, there{};
    // The test runs only when /dev/shm exists and its device number differs from that of the temp
    // root; otherwise a plain rename would do the move and the copy path would go untested.
    if (::stat("/dev/shm", &there) != 0 || ::stat(root_.c_str(), &here) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system";
    char pattern[] = "/dev/shm/kadrix-files-XXXXXX";
    const fs::path other = ::mkdtemp(pattern);
    writeFile(other / "1.jpg", "picture");
    fs::create_directories(other / "series" / "a");
    writeFile(other / "series" / "a" / "2.bmp", "bitmap");
    fs::create_directories(work("dest"));
    // A plain file and a folder tree are moved in one call; the tree keeps its inner structure
    // under dest.
    auto moved = moveFilesIntoFolder({other / "1.jpg", other / "series"}, work("dest"));
    ASSERT_TRUE(moved.ok()) << moved.message();
    EXPECT_EQ(readAll(work("dest/1.jpg")), "picture");
    EXPECT_EQ(readAll(work("dest/series/a/2.bmp")), "bitmap");
    // Both sources are gone from the other file system, and dest holds exactly the two moved
    // entries.
    EXPECT_TRUE(fs::is_empty(other));
    EXPECT_EQ(std::distance(fs::directory_iterator(work("dest")), fs::directory_iterator()), 2);
    // The /dev/shm folder lies outside root_, so TearDown would not remove it.
    fs::remove_all(other);
}

TEST_F(FileServices, CopyHonoursOverwriteAndLeavesNoTemporaryFile) {
    writeFile(work("src.jpg"), "new");
    writeFile(work("dst.jpg"), "old");
    // Without overwrite an existing target is refused and keeps its old content.
    EXPECT_FALSE(copyFile(work("src.jpg"), work("dst.jpg"), false).ok());
    EXPECT_EQ(readAll(work("dst.jpg")), "old");
    ASSERT_TRUE(copyFile(work("src.jpg"), work("dst.jpg"), true).ok());
    EXPECT_EQ(readAll(work("dst.jpg")), "new");
    ASSERT_TRUE(copyFile(work("src.jpg"), work("fresh.jpg"), false).ok());
    EXPECT_FALSE(copyFile(work("none.jpg"), work("x.jpg"), true).ok());
    // Only regular files are counted: src, dst and fresh; a leftover temporary file or a created
    // x.jpg would push the count above 3.
    int entries = 0;
    for (auto& e : fs::directory_iterator(root_ / "work")) entries += e.is_regular_file();
    EXPECT_EQ(entries, 3);
}

TEST_F(FileServices, ReadOnlyMapsOntoTheWritePermission) {
    writeFile(work("a.dcm"), "x");
    ASSERT_TRUE(setFileAttributes(work("a.dcm"), attr::ReadOnly).ok());
    EXPECT_EQ(*fileAttributes(work("a.dcm")), attr::ReadOnly);
    // ReadOnly shows up as a cleared owner write bit.
    EXPECT_EQ(fs::status(work("a.dcm")).permissions() & fs::perms::owner_write, fs::perms::none);
    // Setting Archive alone replaces ReadOnly rather than adding to it.
    ASSERT_TRUE(setFileAttributes(work("a.dcm"), attr::Archive).ok());
    EXPECT_EQ(*fileAttributes(work("a.dcm")), attr::Archive);
    EXPECT_FALSE(setFileAttributes(work("none"), attr::Archive).ok());
}

TEST_F(FileServices, FolderRemoval) {
    fs::create_directories(work("tree/a/b"));
    writeFile(work("tree/a/b/c.jpg"), "x");
    EXPECT_TRUE(removeFolderRecursive(work("tree")).ok());
    EXPECT_FALSE(fs::exists(work("tree")));
    // A second removal fails because the folder no longer exists.
    EXPECT_FALSE(removeFolderRecursive(work("tree")).ok());
}

TEST_F(FileServices, FileInUseWhileAnotherProcessHoldsTheWriterLock) {
    const fs::path file = work("capture.avi");
    EXPECT_TRUE(isFileInUse(file)) << "a missing file is in use";
    writeFile(file, "x");
    EXPECT_FALSE(isFileInUse(file));

    // Two pipes order the processes: the child writes to ready once it holds the lock, then blocks
    // reading release until the parent has finished its checks.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The lock stays held in the child until _exit, so the parent sees it held by another
        // process.
        auto lock = ExclusiveFileLock::acquire(file);
        char c = lock.ok() ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // An 'n' means the child's acquire failed, and the test stops here.
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(isFileInUse(file));
    EXPECT_FALSE(ExclusiveFileLock::acquire(file).ok()) << "a second writer is refused";
    (void)!::write(release[1], &c, 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // waitpid has already let the child exit, so its lock is gone before this check.
    EXPECT_FALSE(isFileInUse(file));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(FileServices, OpenWithAssociatedProgramStartsTheOpener) {
    const fs::path opener = work("opener.sh");
    // The script writes its first argument into opened.txt beside itself, which is the work
    // folder.
    writeFile(opener, "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/opened.txt\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("KADRIX_OPEN_COMMAND", opener.c_str(), 1);
    writeFile(work("a.jpg"), "x");
    ASSERT_TRUE(openWithAssociatedProgram(work("a.jpg")).ok());
    // The opener runs on its own, so the test polls up to 200 times at 10 ms each, two seconds in
    // all, until the file has content.
    for (int i = 0; i < 200 && readAll(work("opened.txt")).empty(); ++i) ::usleep(10000);
    EXPECT_EQ(readAll(work("opened.txt")), work("a.jpg").string() + "\n");
    EXPECT_FALSE(openWithAssociatedProgram(work("none.jpg")).ok());
    ::unsetenv("KADRIX_OPEN_COMMAND");
}

TEST_F(FileServices, ProgramAndCurrentFoldersEndWithASeparator) {
    EXPECT_EQ(hostProgramFolder().back(), '/');
    // currentFolder is the working directory with a trailing slash added.
    EXPECT_EQ(currentFolder(), fs::current_path().string() + "/");
}
