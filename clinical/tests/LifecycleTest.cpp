/*
 * Tests the lifecycle of the clinical window as the host drives it through its exported functions
 * and window messages. The ClinicalTest fixture supplies the host frame (its docks and user
 * parameters), the site with its configuration and database, and the prompts recorder, which keeps
 * each message the module shows. CreateKadrix and FreeKadrix share a create count: only the first
 * create builds and initialises the window, and the window is destroyed only when the frees match
 * the creates. Host messages are sent to the handle that GetKadrixHandle returns, and each test
 * then reads the session fields they set. The last test lists the shared library's exported
 * symbols with nm and compares them with the host interface.
 */
#include <dlfcn.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>

#include <cstdio>
#include <set>

#include "ClinicalFixture.h"
#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/class_registry.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/library.h"
#include "kadrix/platform/registry_store.h"
#include "services/DiscBurn.h"

#include <algorithm>
#include <fstream>
#include "kadrix/platform/message_window.h"

using namespace kadrix;
using namespace kadrix::testing;
using clinical::frmKadrix;

using Lifecycle = ClinicalTest;

// Two creates share one window, so the first free leaves it alive and only the second destroys it.
TEST_F(Lifecycle, WindowLivesUntilAsManyFreesAsCreates) {
    EXPECT_EQ(GetKadrixHandle(), 0u);
    CreateKadrix(0);
    const KxHwnd window = GetKadrixHandle();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(platform::isWindow(window));
    CreateKadrix(0);
    EXPECT_EQ(GetKadrixHandle(), window) << "a second create makes no second window";
    FreeKadrix();
    EXPECT_EQ(GetKadrixHandle(), window);
    FreeKadrix();
    EXPECT_EQ(GetKadrixHandle(), 0u);
    EXPECT_FALSE(platform::isWindow(window));
    // Two creates and three frees leave the count at 2 - 3 = -1, which shows the count is not held
    // at zero.
    FreeKadrix();  // without a window: only counts
    EXPECT_EQ(clinical::CreateCount, -1);
}

// A create with a zero handle keeps the handle given earlier; the GrabberWindow message and
// SetGrabHandle each replace it.
TEST_F(Lifecycle, GrabberHandleIsKeptForZeroAndSetByMessage) {
    CreateKadrix(0x5000);
    EXPECT_EQ(frmKadrix->session.GrabHandle, 0x5000u);
    CreateKadrix(0);
    EXPECT_EQ(frmKadrix->session.GrabHandle, 0x5000u);
    platform::sendMessage(GetKadrixHandle(), clinical::message::GrabberWindow, 0x6000);
    EXPECT_EQ(frmKadrix->session.GrabHandle, 0x6000u);
    SetGrabHandle(0x7000);
    EXPECT_EQ(frmKadrix->session.GrabHandle, 0x7000u);
}

TEST_F(Lifecycle, ASecondCreateTellsTheHostTheApplicationNumber) {
    CreateKadrix(0);
    // The examination number goes in with OpenExamination, and the create that follows passes it
    // to the host frame under "ApplyNo".
    platform::sendMessage(GetKadrixHandle(), clinical::message::OpenExamination, 4711);
    CreateKadrix(0);
    EXPECT_EQ(frame->userParams["ApplyNo"], "4711");
}

TEST_F(Lifecycle, TheSystemCloseCommandDoesNotCloseTheWindow) {
    CreateKadrix(0);
    ShowKadrix();
    ASSERT_TRUE(frmKadrix->isVisible());
    // The system close command leaves the window shown; only HideKadrix hides it, and ShowKadrix
    // shows it again.
    platform::sendMessage(GetKadrixHandle(), platform::msg::SysCommand, platform::syscmd::Close);
    EXPECT_TRUE(frmKadrix->isVisible());
    HideKadrix();
    EXPECT_FALSE(frmKadrix->isVisible());
    ShowKadrix();
    EXPECT_TRUE(frmKadrix->isVisible());
}

TEST_F(Lifecycle, HostMessagesSetTheirFields) {
    CreateKadrix(0);
    const KxHwnd w = GetKadrixHandle();
    // The FolderChoice value works inverted: 1 forbids choosing a folder and 0 allows it.
    platform::sendMessage(w, clinical::message::FolderChoice, 1);
    EXPECT_FALSE(frmKadrix->session.FolderChoiceAllowed);
    platform::sendMessage(w, clinical::message::FolderChoice, 0);
    EXPECT_TRUE(frmKadrix->session.FolderChoiceAllowed);

    // A locked report locks its images only when the host says report rights control them.
    platform::sendMessage(w, clinical::message::ReportLock, 0);
    // RightsControlImages is still off here, so an unlocking value of 0 leaves the report
    // editable.
    EXPECT_TRUE(frmKadrix->session.ReportEditable);
    frmKadrix->session.RightsControlImages = true;
    platform::sendMessage(w, clinical::message::ReportLock, 0);
    EXPECT_FALSE(frmKadrix->session.ReportEditable);
    platform::sendMessage(w, clinical::message::ReportLock, 1);
    EXPECT_TRUE(frmKadrix->session.ReportEditable);
    // A message id that the window ignores still gets an answer of 0.
    EXPECT_EQ(platform::sendMessage(w, clinical::message::Ignored1103), 0);
}

TEST_F(Lifecycle, UserRightsAndDockingAtShowing) {
    // The right is granted with 1 and the next one with 0, and only the granted name ends up in
    // the session's ImageRights.
    ASSERT_TRUE(site->database()
                    ->grantRight(site->config().sysCode, "right_ImageList", site->config().userId,
                                 "ExpImages", 1)
                    .ok());
    ASSERT_TRUE(site->database()
                    ->grantRight(site->config().sysCode, "right_ImageList", site->config().userId,
                                 "DelImages", 0)
                    .ok());
    CreateKadrix(0);
    EXPECT_EQ(frmKadrix->session.ImageRights, std::set<std::string>{"ExpImages"});
    // Creation docks the window in the host frame; the last dock entry records the "Public" frame,
    // index -1 and position 1.
    ASSERT_FALSE(frame->docks.empty());
    EXPECT_EQ(frame->docks.back().window, GetKadrixHandle());
    EXPECT_EQ(frame->docks.back().frame, "Public");
    EXPECT_EQ(frame->docks.back().index, -1);
    EXPECT_EQ(frame->docks.back().position, 1) << "the side column unless StayOnBottom";
}

TEST_F(Lifecycle, AMissingArchiveServerIsReportedAtEachServiceInitialisation) {
    // Removing both the class registration and its registry key makes the archive server missing
    // to the services.
    platform::unregisterClass(clinical::ArchiveClassId);
    ASSERT_TRUE(platform::RegistryStore::instance()
                    .deleteKey(std::string("HKEY_CLASSES_ROOT\\CLSID\\") + clinical::ArchiveClassId)
                    .ok());
    CreateKadrix(0);
    const auto texts = prompts->texts();
    // The creation initialises the services twice: once before and once after the burner.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Ferrolink错误,可能尚未安装!"), 2);
    EXPECT_FALSE(frmKadrix->archive.has_value());
    CreateKadrix(0);
    const auto after = prompts->texts();
    // The count is still 2 after a second create, because only the first create initialises the
    // services.
    EXPECT_EQ(std::count(after.begin(), after.end(), "Ferrolink错误,可能尚未安装!"), 2)
        << "a later create initialises nothing";
}

TEST_F(Lifecycle, WithoutTheBurnerLibraryTheBurnEntriesAreOff) {
    // A library name that cannot be loaded leaves the burner unusable for this create.
    clinical::setDiscBurnLibraryName("NoSuchBurner.DLL");
    CreateKadrix(0);
    // The name is set back before the checks, so what follows shows that the burner state was
    // settled during CreateKadrix.
    clinical::setDiscBurnLibraryName("");
    EXPECT_FALSE(frmKadrix->burnerReady());
    EXPECT_FALSE(frmKadrix->burnAction()->isEnabled());
    EXPECT_FALSE(frmKadrix->cloneAction()->isEnabled());
    EXPECT_FALSE(frmKadrix->SettingsWindow->lblWarning->isHidden());
    EXPECT_TRUE(frmKadrix->SettingsWindow->cboDiscPath->isHidden());
}

TEST_F(Lifecycle, TheBurnerLibraryListsItsDrivesInTheSettings) {
    CreateKadrix(0);
    EXPECT_TRUE(frmKadrix->burnerReady());
    const QComboBox* drives = frmKadrix->SettingsWindow->cboDiscPath;
    ASSERT_GE(drives->count(), 1);
    // The image drive comes after every optical drive.
    EXPECT_TRUE(drives->itemText(drives->count() - 1).endsWith(":\\ (ISO image)"));
    EXPECT_TRUE(frmKadrix->SettingsWindow->lblWarning->isHidden());
    // The stored drive is chosen for burning as the settings load.
    ASSERT_NE(frmKadrix->backupBurn(), nullptr);
    ASSERT_GE(drives->currentIndex(), 0);
    // The index current in the settings combo box must be the one the burner has chosen.
    EXPECT_TRUE(frmKadrix->backupBurn()->driveChosen(drives->currentIndex()));
}

TEST_F(Lifecycle, FilmPicturesBesideTheProgram) {
    // move.bmp is written only when missing (it later holds a video's frame); FilmIcon.bmp always.
    const std::string move = platform::hostProgramFolder() + "move.bmp";
    const std::string icon = platform::hostProgramFolder() + "FilmIcon.bmp";
    // A move.bmp that already exists must keep its content, while FilmIcon.bmp is removed so that
    // the create has to write it.
    std::ofstream(move, std::ios::binary | std::ios::trunc) << "a frame of the last video";
    fs::remove(icon);
    CreateKadrix(0);
    std::ifstream kept(move, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "a frame of the last video");
    ASSERT_TRUE(fs::exists(icon));
    EXPECT_EQ(QImage(QString::fromStdString(icon)).format() != QImage::Format_Invalid, true);
    // Free first so that the next create is a first one again and writes the pictures; a second
    // create without a free initialises nothing.
    FreeKadrix();
    fs::remove(move);
    CreateKadrix(0);
    EXPECT_FALSE(QImage(QString::fromStdString(move)).isNull())
        << "a missing placeholder is written";
}

TEST_F(Lifecycle, MenusAndLabelsCarryTheirTexts) {
    CreateKadrix(0);
    EXPECT_EQ(frmKadrix->windowTitle(), "图像");
    EXPECT_EQ(frmKadrix->burnAction()->text(), "刻录所有待刻录的文件");
    EXPECT_EQ(frmKadrix->cloneAction()->text(), "添加文件并刻录");
    EXPECT_EQ(frmKadrix->allImagesAction()->text(), "所有图象");
    EXPECT_EQ(frmKadrix->captureTargetLabel()->text(), "采集到:当前报告");
}

TEST(ClinicalLibrary, ExportsExactlyTheHostInterface) {
    const std::string library = platform::hostProgramFolder() + "libkadrix_clinical.so";
    // Runs nm on the built library and reads its output through a pipe; only defined dynamic
    // symbols are listed.
    FILE* nm = ::popen(("nm -D --defined-only " + library).c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        char address[64], kind[8], name[400];
        // Each line of defined symbols has address, kind and name; the field widths keep one short
        // of each buffer for the terminator, and lines with fewer fields are skipped.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3)
            exported.insert(name);
    }
    ::pclose(nm);
    const std::set<std::string> expected = {
        "CreateKadrix",       "FreeKadrix",    "ShowKadrix",        "HideKadrix",
        "GetKadrixHandle",    "SetGrabHandle", "SetAviFileName",    "GetSettingString",
        "SetSettingString",   "GetSettingInt", "SetSettingInt",     "GetSettingDateTime",
        "SetSettingDateTime", "GetTempPath",   "GetSelectFullPath", "Bit2JpegH",
        "Bit2JpegF",          "Bmp2Jpeg",      "GetTempImageCount", "GetNewImagFileName",
        "GetPatInfOfImage"};
    // Comparing whole sets fails on a missing export and on any extra one, so the library must
    // export exactly these 21 names.
    EXPECT_EQ(exported, expected);
}
