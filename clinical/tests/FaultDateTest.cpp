// The archive server's fault date, found through the server's registration.
#include <fstream>

#include "SiteFixture.h"
#include "kadrix/platform/registry_store.h"
#include "services/HostServices.h"
#include "storage/FaultDate.h"

using namespace kadrix;
using namespace kadrix::clinical;
namespace fs = std::filesystem;

using FaultDate = kadrix::testing::SiteTest;

// The path must be the registered server's folder joined with the fixed file name, and the date
// read from it must be the one the site fixture's settings file carries, not the 19000101
// fallback.
TEST_F(FaultDate, IsReadFromTheSettingsFileBesideTheRegisteredServer) {
    const std::string file = ArchiveServer::settingsFile();
    EXPECT_EQ(file, (site->archiveServerFolder() / "FerroLink.xml").string());
    EXPECT_EQ(readFaultDate(file), "20000101") << "the workstation writes its site's fault date";
}

TEST_F(FaultDate, AnUnregisteredServerMeansTheFileInTheCurrentFolder) {
    const std::string key = std::string("HKEY_CLASSES_ROOT\\CLSID\\") + ArchiveClassId;
    // Deleting the class id key removes the server's registration; the assert stops the test here
    // if the delete fails, so the path check below is never made against a still-registered
    // server.
    ASSERT_TRUE(platform::RegistryStore::instance().deleteKey(key).ok());
    // With no registered folder, settingsFile returns the bare name, which resolves against the
    // current folder.
    EXPECT_EQ(ArchiveServer::settingsFile(), "FerroLink.xml");
}

// Every missing or unusable input yields 19000101; in the last case the Storage section is skipped
// and only the first FaultDate item of Common counts, so 20240229 wins over 20250101.
TEST_F(FaultDate, FallsBackWhenTheFileOrTheItemIsMissingOrEmpty) {
    struct Case {
        const char* what;
        const char* content;  // null: no file
        const char* date;
    } cases[] = {
        {"no file", nullptr, "19000101"},
        {"not XML", "FaultDate=20240101", "19000101"},
        {"no Common section",
         "<FerroLink><settings Section=\"Storage\"><item "
         "name=\"FaultDate\">20240101</item></settings></FerroLink>",
         "19000101"},
        {"no item",
         "<FerroLink><settings Section=\"Common\"><item "
         "name=\"Other\">1</item></settings></FerroLink>",
         "19000101"},
        {"an empty item",
         "<FerroLink><settings Section=\"Common\"><item name=\"FaultDate\"> "
         "</item></settings></FerroLink>",
         "19000101"},
        {"the item after others",
         "<FerroLink><settings Section=\"Storage\"/><settings Section=\"Common\"><item "
         "name=\"Other\">1</item>"
         "<item name=\"FaultDate\">20240229</item><item "
         "name=\"FaultDate\">20250101</item></settings></FerroLink>",
         "20240229"},
    };
    for (const Case& c : cases) {
        const fs::path file = root_ / "settings" / "FerroLink.xml";
        // Removing the whole folder before each case keeps the previous case's file from being
        // read when content is null.
        fs::remove_all(file.parent_path());
        if (c.content) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << c.content;
        }
        EXPECT_EQ(readFaultDate(file.string()), c.date) << c.what;
    }
}
