// What `setting` and `switch` change in a site: the image manager's section in the store, the
// host's switches as the settings service answers them.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "HostSwitches.h"
#include "ModuleSettingKeys.h"
#include "kadrix/platform/class_registry.h"
#include "kadrix/workstation/clinic_database.h"

namespace kadrix::workstation {
namespace {

// Seeding keeps a value that is already stored and fills in defaults for the rest. A change writes
// only its own key. An unknown key fails and writes nothing; the absent key then reads back as "".
TEST(ModuleSettingKeys, AChangeWritesEveryKeyAndKeepsTheOthers) {
    QTemporaryDir folder;
    auto db = openClinicDatabase(folder.filePath("clinic.db").toStdString());
    ASSERT_TRUE(db) << db.message();
    ClinicDatabase& store = **db;
    ASSERT_TRUE(store.setSetting("Images\\RIS", "FixWidth", "200"));
    ASSERT_TRUE(seedModuleSettings(store, "RIS"));
    EXPECT_EQ(*store.setting("Images\\RIS", "FixWidth"), "200");  // a stored value stays
    EXPECT_EQ(*store.setting("Images\\RIS", "ShowScale"), "0.75");

    ASSERT_TRUE(changeModuleSetting(store, "RIS", "AutoSave", "1"));
    EXPECT_EQ(*store.setting("Images\\RIS", "AutoSave"), "1");
    EXPECT_EQ(*store.setting("Images\\RIS", "FixWidth"), "200");
    EXPECT_EQ(*store.setting("Images\\RIS", "MovFileType"), ".Avi");

    const auto unknown = changeModuleSetting(store, "RIS", "AutoSafe", "1");
    EXPECT_EQ(unknown.message(), "the image manager has no setting AutoSafe");
    EXPECT_EQ(*store.setting("Images\\RIS", "AutoSafe"), "");
}

// Switches set through HostSwitches are written to the ini file. The settings service object,
// created by its class name, sees each change at once; the ReadBool call's third argument is the
// default it answers with while the switch is absent.
TEST(HostSwitches, TheSettingsServiceAnswersTheSwitchOfTheMoment) {
    QTemporaryDir folder;
    const std::filesystem::path ini = folder.filePath("workstation.ini").toStdString();
    WorkstationConfig config;
    ASSERT_TRUE(saveWorkstationConfig(config, ini));
    HostSwitches switches(config, ini);
    auto service = platform::createObject("Zudi.Settings");
    ASSERT_TRUE(service) << service.message();
    const auto readBool = [&] {
        return (*service)
            ->call("ReadBool", {platform::Variant("图像查看"),
                                platform::Variant("图像列表ShowModal显示"), platform::Variant(1)})
            .toInt();
    };
    EXPECT_EQ(readBool(), 1);  // absent: the default
    ASSERT_TRUE(switches.set("图像查看", "图像列表ShowModal显示", "0"));
    EXPECT_EQ(readBool(), 0);  // the same object sees the change
    // The file itself holds the change, not only the live object.
    EXPECT_FALSE((*loadWorkstationConfig(ini)).readBool("图像查看", "图像列表ShowModal显示", true));
    EXPECT_EQ(switches.set("图像查看", "图像列表ShowModal显示", "yes").message(),
              "a switch is 1 or 0, not yes");
    // The class registration is removed when the test ends, so it is not left in the process
    // afterwards.
    platform::unregisterClass("Zudi.Settings");
}

}  // namespace
}  // namespace kadrix::workstation
