// The module's burner binding against "DiscBurn.DLL" itself (burning to its image drive) and
// against a library that lacks entries.
#include "services/DiscBurn.h"

#include <gtest/gtest.h>

#include "burn/BackupBurn.h"
#include "burn_test_support.h"

namespace kadrix::clinical {
namespace {
namespace fs = std::filesystem;
using discburn::testing::EnvironmentOverride;
using discburn::testing::ScratchFolder;

class DiscBurnBinding : public ::testing::Test {
  protected:
    // Unbinding after each test keeps one test's library from carrying into the next.
    void TearDown() override { UnbindDiscBurn(); }

    // Binds the library and chooses its image drive, as the settings dialog would.
    std::unique_ptr<BackupBurn> bindImageDrive() {
        EXPECT_TRUE(BindDiscBurn());
        InitDiscBurn();
        auto burn = std::make_unique<BackupBurn>(
            boundBurnerEntries(), GetBusDevices(),
            [this](const std::string& text) { alerts_.push_back(text); });
        // The last listed device is the image drive; with three devices, index 2 is chosen.
        burn->chooseDrive(static_cast<int>(burn->devices().size()) - 1);
        return burn;
    }

    ScratchFolder scratch_;
    // These are declared after scratch_, so its path is ready when they are initialized.
    fs::path backup_ = scratch_.path() / "POOL" / "Backup";
    fs::path discs_ = scratch_.path() / "discs";
    // KADRIX_DISC_FOLDER points at discs_ for the test's lifetime, and that is where the image
    // drive's discs are counted.
    EnvironmentOverride folder_{"KADRIX_DISC_FOLDER", discs_.string()};
    std::vector<std::string> alerts_;
};

TEST_F(DiscBurnBinding, UnbindWithoutALibraryIsFalse) {
    EXPECT_FALSE(DiscBurnBound());
    // With nothing bound, unbinding reports false and changes nothing.
    EXPECT_FALSE(UnbindDiscBurn());
    EXPECT_FALSE(DiscBurnBound());
}

TEST_F(DiscBurnBinding, BurnsTheBackupFolderToTheImageDriveWithProgress) {
    if (discburn::testing::realXorriso().empty())
        GTEST_SKIP() << "xorriso is not installed";
    // A 400'000-byte file gives the burn progress to report.
    discburn::testing::writeFile(backup_ / "张三_胃镜_1.jpg", discburn::testing::noise(400'000, 9));
    auto burn = bindImageDrive();
    const BurnDevice& image = burn->devices().back();
    EXPECT_EQ(image.name, "ISO image");
    EXPECT_EQ(driveEntry(image), std::string(1, image.driveLetter) + ":\\ (ISO image)");
    EXPECT_EQ(GetAPIVersion(), 0x0100);

    std::vector<int32_t> percents;
    EXPECT_TRUE(
        burn->BurnBackupFolder(backup_.string() + "/", [&](int32_t p) { percents.push_back(p); }));
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(discburn::testing::fileNames(discs_).size(), 1u);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(fs::exists(backup_ / "张三_胃镜_1.jpg")) << "the backup folder is left as it was";
}

TEST_F(DiscBurnBinding, TheImageDriveFailsWithTheAlerts) {
    if (discburn::testing::realXorriso().empty())
        GTEST_SKIP() << "xorriso is not installed";
    fs::create_directories(backup_);
    auto burn = bindImageDrive();
    // An empty backup folder fails the burn and adds BurnFailedText, the first of the two alerts.
    EXPECT_FALSE(burn->BurnBackupFolder(backup_.string() + "/"));
    {
        // No xorriso on this machine: the drive is faulty.
        EnvironmentOverride path("PATH", scratch_.path().string());
        // With PATH holding only the scratch folder, the second failure adds NoBurnDriveText.
        EXPECT_FALSE(burn->BurnBackupFolder(backup_.string() + "/"));
    }
    EXPECT_EQ(alerts_, (std::vector<std::string>{BurnFailedText, NoBurnDriveText}));
    EXPECT_TRUE(discburn::testing::fileNames(discs_).empty());
}

TEST_F(DiscBurnBinding, AMissingEntryFailsWhenCalled) {
    // The partial library still binds, and a missing entry shows up only when it is called.
    ASSERT_TRUE(BindDiscBurn("DiscBurnPartial.DLL"));
    InitDiscBurn();
    EXPECT_FALSE(DiscBurnOffersProgress());
    try {
        GetAPIVersion();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "无法在 DiscBurn.DLL 中定位输入点 ");
    }
    BackupBurn burn(boundBurnerEntries(), GetBusDevices(),
                    [this](const std::string& text) { alerts_.push_back(text); });
    burn.chooseDrive(0);
    // Burning through a missing entry fails with BurnDriveFaultText as the only alert, rather than
    // throwing.
    EXPECT_FALSE(burn.BurnBackupFolder("/b/", [](int32_t) {}));
    EXPECT_EQ(alerts_, std::vector<std::string>{BurnDriveFaultText});
}

}  // namespace
}  // namespace kadrix::clinical
