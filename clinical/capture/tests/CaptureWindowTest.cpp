// The capture folder window on the offscreen display, driven by clicks on its folders and
// real mouse events on its thumbnails.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include "MemoryStore.h"
#include "kadrix/clinical/host_messages.h"
#include "ui/CapturePathSetting.h"

namespace kadrix::clinical {
namespace {

namespace fs = std::filesystem;

using testing::MemoryStore;

// Builds a real TfrmCaptureSetting over a temporary root that holds a registered folder of five
// pictures and an empty Temp; its services record targets, notices and zoom requests.
class CaptureWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(root + "/Li~1002");
        fs::create_directory(root + "/Temp");
        for (int i = 1; i <= 5; ++i) picture("Li~1002/" + std::to_string(i) + ".jpg");
        // Settings go to the in-memory store, so the window values saved on OK can be checked.
        services.store = &store;
        services.sysCode = "RIS";
        services.setCaptureTarget = [this](const std::string& f) { targets.push_back(f); };
        services.notifyCaptureTarget = [this] { ++notified; };
        services.zoom = [this](const std::string& f) { zoomed.push_back(f); };
        // Fixed 120-pixel frames keep the thumbnail layout the same whatever the settings hold.
        services.sizing = [] { return capture::ThumbnailSizing{true, "120", "0.75"}; };
    }
    void picture(const std::string& name) {
        // Small solid images are enough to load as thumbnails.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(QString::fromStdString(root + "/" + name)));
    }
    void pressThumbnail(TfrmCaptureSetting& window, int index, Qt::MouseButton button,
                        Qt::KeyboardModifiers mods = {}) {
        // The widget under the centre of the thumbnail's frame receives the click, as a real press
        // on the screen would.
        QWidget* picture = window.childAt(window.thumbnailRect(index).center());
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(picture, button, mods, QPoint(2, 2));
    }

    // dir precedes root, which takes its path.
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    MemoryStore store;
    CaptureWindowServices services;
    std::vector<std::string> targets, zoomed;
    int notified = 0;
};

TEST_F(CaptureWindowTest, ATickedFolderIsTheTargetAndItsPicturesAreMarkedByClicks) {
    TfrmCaptureSetting window(root, "", services);
    window.show();
    // The three folders are the current report, Li~1002 and Temp.
    ASSERT_EQ(window.folderCount(), 3);
    EXPECT_EQ(window.folderCaption(1), "Li[已登记]");
    EXPECT_TRUE(window.folderTicked(0));

    // Clicking Li~1002 with its tick on makes it the target and shows its pictures.
    window.clickFolder(1, true);
    EXPECT_EQ(targets.back(), "Li~1002");
    EXPECT_FALSE(window.folderTicked(0));
    ASSERT_EQ(window.thumbnailCount(), 5);
    // Three columns: the fifth picture is in the second row, second column.
    EXPECT_GT(window.thumbnailRect(4).top(), window.thumbnailRect(1).bottom());
    EXPECT_EQ(window.thumbnailRect(4).left(), window.thumbnailRect(1).left());

    pressThumbnail(window, 1, Qt::LeftButton);
    // A plain click on 1, Shift on 3 and Ctrl on 4 leave 1 to 4 marked and 0 unmarked.
    pressThumbnail(window, 3, Qt::LeftButton, Qt::ShiftModifier);
    pressThumbnail(window, 4, Qt::LeftButton, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window.thumbnailMarked(i), i >= 1) << i;
    // The right button asks to zoom the picture instead of marking it.
    pressThumbnail(window, 0, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoomed, std::vector<std::string>{root + "/Li~1002/1.jpg"});

    // A capture into the folder while the window is open.
    picture("Li~1002/6.jpg");
    // The reload message makes the window list the folder again, which picks up the sixth picture.
    kx_send_message(window.handle(), message::ReloadCaptureFolder, 0, 0);
    EXPECT_EQ(window.thumbnailCount(), 6);

    // OK stores the window's values under the RIS section; MemoryStore keys join the section and
    // the key with "|".
    window.findChild<QPushButton*>("btnOk")->click();
    EXPECT_EQ(window.chosenFolder(), "Li~1002");
    EXPECT_EQ(store.values["CapturePathSetting\\RIS|DeleteDir"], "1");
    EXPECT_FALSE(store.values["CapturePathSetting\\RIS|ScreanWidth"].empty());
}

TEST_F(CaptureWindowTest, ACaptureFinishingWhileAPictureIsZoomedReloadsSafely) {
    // The zoom window runs its own loop, in which the capture's message arrives and the
    // thumbnails, the pressed one included, are made anew.
    TfrmCaptureSetting* open = nullptr;
    // This zoom delivers the reload before it returns, so the window rebuilds its thumbnails while
    // the pressed one is still being handled.
    services.zoom = [&](const std::string& f) {
        zoomed.push_back(f);
        picture("Li~1002/6.jpg");
        kx_send_message(open->handle(), message::ReloadCaptureFolder, 0, 0);
    };
    TfrmCaptureSetting window(root, "Li~1002", services);
    open = &window;
    window.show();
    pressThumbnail(window, 0, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(zoomed.size(), 1u);
    // The window survives rebuilding the thumbnail that was pressed and now shows six.
    EXPECT_EQ(window.thumbnailCount(), 6);
}

TEST_F(CaptureWindowTest, CancellingKeepsTheFolderItWasGiven) {
    TfrmCaptureSetting window(root, "Temp", services);
    window.show();
    // Temp comes third, after the current report and the registered folder.
    EXPECT_TRUE(window.folderTicked(2));
    window.clickFolder(1, true);
    window.findChild<QPushButton*>("btnCancel")->click();
    // Cancel returns the folder given at the start, but the target has already moved and is not
    // set back.
    EXPECT_EQ(window.chosenFolder(), "Temp");
    EXPECT_EQ(targets.back(), "Li~1002");  // the target moved when the folder was clicked
}

}  // namespace
}  // namespace kadrix::clinical
