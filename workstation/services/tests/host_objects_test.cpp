/*
 * Tests the workstation's scripted host objects against a site opened in a fresh temporary folder:
 * the data service's query packets, transactions and serial numbers, the common service's prompts
 * and frame requests, persisted settings, rights, base information, demo content and the archive
 * settings file. The fixture points the registry variable at a file under the temporary root,
 * swaps in a scripted modal handler that answers each question from a queue and records it, and
 * opens the site with a recording frame. Teardown undoes those steps in reverse order. Two
 * standalone tests check that sketch templates stay inside their folder and that an unreachable
 * folder fails as a returned value.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "kadrix/platform/class_registry.h"
#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/date_time.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/modal_seam.h"
#include "kadrix/workstation/demo_content.h"
#include "kadrix/workstation/sketch_templates.h"
#include "kadrix/workstation/workstation_site.h"

using namespace kadrix;
using namespace kadrix::workstation;
using platform::Variant;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary root, so site data and the registry file from one test never
// reach another.
class HostObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kadrix-host-XXXXXX";
        root_ = ::mkdtemp(pattern);
        ::setenv("KADRIX_REGISTRY", (root_ / "registry.json").c_str(), 1);
        prompts = std::make_shared<platform::ScriptedModalHandler>();
        // The handler that was active before is kept so TearDown can put it back; while the test
        // runs, every question goes to the scripted queue.
        previous_ = platform::setModalHandler(prompts);
        open();
    }
    void TearDown() override {
        // The site is released before the handler is restored and the folder removed, so it is
        // closed before its files disappear.
        site.reset();
        platform::setModalHandler(previous_);
        ::unsetenv("KADRIX_REGISTRY");
        fs::remove_all(root_);
    }
    // Drops the current site before opening the same folder again, which is how a test simulates a
    // restart; a fresh recording frame is attached each time.
    void open(SiteOptions options = {}) {
        site.reset();
        auto opened = WorkstationSite::open(root_ / "site", options);
        ASSERT_TRUE(opened.ok()) << opened.message();
        site = std::move(opened).value();
        frame = std::make_shared<RecordingFrame>();
        site->setFrame(frame);
    }
    // On failure this records a non-fatal failure and returns null, so the test keeps running.
    platform::ObjectRef object(const char* id) {
        auto made = platform::createObject(id);
        EXPECT_TRUE(made.ok()) << made.message();
        return made.ok() ? *made : nullptr;
    }

    fs::path root_;
    std::unique_ptr<WorkstationSite> site;
    std::shared_ptr<RecordingFrame> frame;
    std::shared_ptr<platform::ScriptedModalHandler> prompts;

  private:
    std::shared_ptr<platform::ModalHandler> previous_;
};

}  // namespace

TEST_F(HostObjects, DataServiceAnswersQueriesWithPacketsAndRunsTransactions) {
    auto data = object("Zudi.DataCtrl");
    data->call("ExecSql", {Variant("Exec rsp_GrabPrintImages 77,5,0,'0005'")});
    platform::ClientDataset rows;
    // All three spellings must return the same packet, so the test expects method names to be
    // matched without regard to case.
    for (const char* name : {"OpenSql", "OpenSQL", "OPenSQL"}) {
        const Variant packet =
            data->call(name, {Variant("select ItemName from Ris_Result where ApplyNo = 77")});
        ASSERT_TRUE(rows.load(packet).ok()) << name;
        // Skips the first nine characters of the item name and compares the rest with the last
        // argument of the ExecSql call above.
        EXPECT_EQ(rows.field("ItemName").asString().substr(9), "0005");
    }
    // Passed with Variant::ref so the call can write the field's text back into this variable.
    Variant name("");
    data->call(
        "GetStringFieldValue",
        {Variant("ItemResult"), Variant("select ItemResult from Ris_Result where ApplyNo = 77"),
         Variant::ref(name)});
    EXPECT_EQ(name.toText(), "5");

    // A delete inside a transaction that is then rolled back; the reload below expects the row to
    // still be there.
    data->call("BeginTran");
    data->call("ExecSql", {Variant("Delete from Ris_Result where ApplyNo=77 and ItemCode = 'Image' "
                                   "and ItemResult = convert(varchar(80),5 ) ")});
    data->call("RollBackTran");
    ASSERT_TRUE(
        rows.load(data->call("OpenSql",
                             {Variant("select ItemName from Ris_Result where ApplyNo = 77")}))
            .ok());
    EXPECT_EQ(rows.recordCount(), 1) << "the rolled-back delete left the row";

    // Two calls for the same key must return consecutive numbers.
    const int first = data->call("GetSerialNo", {Variant("ImageUID"), Variant(1)}).toInt();
    EXPECT_EQ(data->call("GetSerialNo", {Variant("ImageUID"), Variant(1)}).toInt(), first + 1);
    // A statement that drops a table must raise AutomationError instead of returning a value.
    EXPECT_THROW(data->call("ExecSql", {Variant("Drop Table RIS_List")}),
                 platform::AutomationError);
}

TEST_F(HostObjects, CommonServiceAsksThroughTheSeamAndRecordsWhatWasSaid) {
    auto common = object("Zudi.Common");
    // Answers are consumed in order: the first question gets 7 and the second gets 1. The fourth
    // question finds the queue empty and gets code 2.
    prompts->pushCode(7);
    prompts->pushCode(1);
    EXPECT_EQ(common->call("ConfirmEx", {Variant("保存修改吗?"), Variant(0)}).toInt(), 7);
    EXPECT_EQ(common->call("Confirm", {Variant("删除吗?"), Variant(0)}).toInt(), 1);
    common->call("Prompt", {Variant("图像信息不全！")});
    EXPECT_EQ(common->call("ConfirmEx", {Variant("unscripted"), Variant(0)}).toInt(), 2)
        << "cancel";
    const auto asked = prompts->asked();
    // All four calls are recorded, including the Prompt, each with its text, kind and answer.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].text, "保存修改吗?");
    EXPECT_EQ(asked[0].answer.code, 7);
    EXPECT_EQ(asked[2].kind, platform::ModalQuestion::Kind::Information);

    // A value written with put on UserParam must arrive in the frame's userParams map under the
    // same key.
    common->put("UserParam", {Variant("ApplyNo"), Variant("4711")});
    EXPECT_EQ(frame->userParams["ApplyNo"], "4711");
    common->call("DockWindow", {Variant(0x10004), Variant("Public"), Variant(-1), Variant(3)});
    ASSERT_EQ(frame->docks.size(), 1u);
    // The dock position is the last argument of the DockWindow call.
    EXPECT_EQ(frame->docks[0].position, 3);
}

TEST_F(HostObjects, SettingsPersistInTheDatabase) {
    object("Zudi.Common")
        ->put("IniInfo", {Variant("Images\\RIS"), Variant("TempPath"), Variant("/pool/影像")});
    // Because the site is reopened before the read, the value must have come back from the site's
    // database.
    open();  // the workstation started again
    auto common = object("Zudi.Common");
    EXPECT_EQ(common->get("IniInfo", {Variant("Images\\RIS"), Variant("TempPath")}).toText(),
              "/pool/影像");
    // A key that was never written reads back as empty text.
    EXPECT_EQ(common->get("IniInfo", {Variant("Images\\RIS"), Variant("Never")}).toText(), "");
}

TEST_F(HostObjects, RightsBaseInformationAndSwitches) {
    // These are the same options as in the demo-content test, so the demo users exist here.
    open({"20000101", true});
    auto common = object("Zudi.Common");
    const std::string sys = site->config().sysCode;
    // The result is read as an integer: greater than zero means the right is held, zero means it
    // is not.
    const auto has = [&](std::string_view user, const char* right) {
        return common
            ->call("HasRightEx", {Variant(sys), Variant("right_ImageList"),
                                  Variant(std::string(user)), Variant(right)})
            .toInt();
    };
    EXPECT_GT(has(site->config().userId, "SetImages"), 0);
    EXPECT_GT(has(DemoDoctorId, "ExpImages"), 0);
    EXPECT_EQ(has(DemoDoctorId, "SetImages"), 0);
    EXPECT_EQ(has(DemoGuestId, "DelImages"), 0);

    auto base = object("Zudi.BaseInfo");
    EXPECT_EQ(base->get("SysCode").toText(), "RIS");
    EXPECT_EQ(base->get("UserID").toText(), site->config().userId);
    // CurDir must be the site's host folder with a trailing slash, and that folder must exist.
    EXPECT_EQ(base->get("CurDir").toText(), (root_ / "site" / "host").string() + "/");
    EXPECT_TRUE(fs::is_directory(base->get("CurDir").toText()));
    EXPECT_EQ(base->get("DisplayStyle").toInt(), 0);

    auto settings = object("Zudi.Settings");
    EXPECT_EQ(
        settings
            ->call("ReadBool", {Variant("图像查看"), Variant("报告权限控制图像权限"), Variant(0)})
            .toInt(),
        0);
    EXPECT_EQ(
        settings
            ->call("ReadBool", {Variant("图像查看"), Variant("图像列表ShowModal显示"), Variant(1)})
            .toInt(),
        1);
}

TEST_F(HostObjects, DemoContentRegistersTodaysPatients) {
    open({"20000101", true});
    // Registrations are queried for a range that starts and ends at the current date-time.
    const double today = platform::currentDateTime();
    auto patients = site->database()->registrations(site->config().sysCode, today, today);
    ASSERT_TRUE(patients.ok()) << patients.message();
    EXPECT_GE(patients->size(), 12u);
    auto instruments = site->database()->instruments();
    ASSERT_TRUE(instruments.ok());
    // Each instrument needs a bitmap named after its code in the host program folder.
    for (const Instrument& i : *instruments)
        EXPECT_TRUE(fs::exists(platform::hostProgramFolder() + i.instCode + ".bmp")) << i.instCode;
}

TEST_F(HostObjects, TheArchiveSettingsFileNamesTheFaultDate) {
    open({"20080101", false});
    std::ifstream in(site->archiveServerFolder() / "FerroLink.xml");
    std::string xml((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(xml.find("<settings Section=\"Common\">"), std::string::npos);
    // The date passed in the options must appear as the FaultDate item.
    EXPECT_NE(xml.find("<item name=\"FaultDate\">20080101</item>"), std::string::npos);
    EXPECT_TRUE(object(ArchiveClassId) != nullptr);
}

TEST(SketchTemplates, AreWrittenOnlyInsideTheirFolder) {
    char pattern[] = "/tmp/kadrix-sketch-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    fs::create_directory(root / "program");
    // Only the first code is a plain name. The relative code that climbs out of the folder and the
    // absolute code must not produce a file outside it.
    writeSketchTemplates(
        root / "program",
        {{1, "WJ01", "胃镜室"}, {2, "../escaped", ""}, {3, (root / "absolute").string(), ""}});
    EXPECT_TRUE(fs::exists(root / "program" / "WJ01.bmp"));
    EXPECT_FALSE(fs::exists(root / "escaped.bmp"));
    EXPECT_FALSE(fs::exists(root / "absolute.bmp"));
    fs::remove_all(root);
}

TEST(WorkstationSiteOpen, AFolderThatCannotBeReachedFailsAsAValue) {
    char pattern[] = "/tmp/kadrix-site-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    // A symlink that points to itself makes any path through it impossible to resolve, so both
    // calls must return a failed result instead of throwing.
    fs::create_directory_symlink(root / "loop", root / "loop");  // resolves to itself
    EXPECT_FALSE(WorkstationSite::open(root / "loop" / "site", {}).ok());
    EXPECT_FALSE(loadWorkstationConfig(root / "loop" / "workstation.ini").ok());
    fs::remove_all(root);
}
