// The examination session without a window: host messages, the capture target, what the host
// hears, the settings value and the patient data.
#include <map>
#include <utility>

#include "SiteFixture.h"
#include "kadrix/clinical/host_messages.h"
#include "session/ExaminationSession.h"
#include "workstation_demo.h"

using namespace kadrix;
using namespace kadrix::clinical;
namespace fs = std::filesystem;

namespace {

// Records what the session tells the host.
struct RecordingNotifier : HostNotifier {
    // Each grabber call is kept as its window and message, in order.
    std::vector<std::pair<KxHwnd, uint32_t>> grabber;
    std::vector<std::string> queue;
    void toGrabber(KxHwnd window, uint32_t message) override {
        grabber.emplace_back(window, message);
    }
    // Texts sent to the queue picker, in order.
    void toQueuePicker(const std::string& text) override { queue.push_back(text); }
};

// The host's settings store as a map.
struct MapStore : SettingsAccess {
    // Values are keyed by section and key, and read gives an empty string for anything never
    // written.
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::string read(const std::string& section, const std::string& key) override {
        const auto found = values.find({section, key});
        return found == values.end() ? std::string() : found->second;
    }
    void write(const std::string& section, const std::string& key,
               const std::string& value) override {
        values[{section, key}] = value;
    }
};

// lParam is always 0 here; only the id and wParam vary.
platform::Message hostMessage(uint32_t id, KxWParam w = 0) {
    return {id, w, 0};
}

}  // namespace

TEST(ExaminationSession, HostMessagesSetTheirFields) {
    RecordingNotifier told;
    ExaminationSession session(told);
    // A wParam of 1 is answered with 0 and sets FolderChoiceAllowed to false.
    EXPECT_EQ(session.handleHostMessage(hostMessage(message::FolderChoice, 1)), 0);
    EXPECT_FALSE(session.FolderChoiceAllowed);
    session.handleHostMessage(hostMessage(message::GrabberWindow, 0x6000));
    EXPECT_EQ(session.GrabHandle, 0x6000u);
    session.handleHostMessage(hostMessage(message::OpenExamination, 4711));
    EXPECT_EQ(session.ApplyNo, 4711);

    // A locked report locks its images only when the host says report rights control them.
    session.handleHostMessage(hostMessage(message::ReportLock, 0));
    // While RightsControlImages is false, the lock message leaves ReportEditable true.
    EXPECT_TRUE(session.ReportEditable);
    session.RightsControlImages = true;
    session.handleHostMessage(hostMessage(message::ReportLock, 0));
    EXPECT_FALSE(session.ReportEditable);

    session.handleHostMessage(hostMessage(message::CaptureFinished));
    EXPECT_EQ(told.queue, std::vector<std::string>{"4711"}) << "every capture tells the queue";
    EXPECT_EQ(session.handleHostMessage(hostMessage(message::DiscardUnsaved)), std::nullopt)
        << "the window's";
}

TEST(ExaminationSession, CaptureTargetsAndWhatTheHostHears) {
    RecordingNotifier told;
    ExaminationSession session(told);
    session.GrabHandle = 0x5000;
    session.ApplyNo = 1201;
    // tempPath trims the spaces and the trailing slash, so ' /data/Images/ ' becomes
    // '/data/Images'.
    session.Settings.tempPath = " /data/Images/ ";
    EXPECT_EQ(session.tempPath(), "/data/Images");

    // The folder is kept whole, while the queue is told only the part after '~', here 77.
    session.setCaptureTarget("A_B_C~77");
    EXPECT_EQ(session.CaptureFolder, "A_B_C~77");
    EXPECT_EQ(session.tempPath(), "/data/Images/A_B_C~77");
    // This text clears the folder, and the queue is told the open examination, 1201.
    session.setCaptureTarget("当前报告");
    EXPECT_EQ(session.CaptureFolder, "");
    session.setCaptureTarget("");  // unchanged, told again
    EXPECT_EQ(told.queue, (std::vector<std::string>{"77", "1201", "1201"}));
    // Each of the three calls sent CaptureTargetChanged to GrabHandle.
    EXPECT_EQ(told.grabber.size(), 3u);
    EXPECT_EQ(told.grabber.back(), std::make_pair(KxHwnd{0x5000}, message::CaptureTargetChanged));
    // A '.' folder adds nothing to the root path.
    session.CaptureFolder = ".";
    EXPECT_EQ(session.tempPath(), "/data/Images");

    told.grabber.clear();
    session.imageSelected("/pool/1.jpg");
    session.imageSelected("/pool/2.avi");  // a movie by the default types
    // Only the still image reaches the grabber, yet SelectedImagePath follows every selection.
    EXPECT_EQ(told.grabber,
              (std::vector<std::pair<KxHwnd, uint32_t>>{{0x5000, message::StillImageSelected}}));
    EXPECT_EQ(session.SelectedImagePath, "/pool/2.avi");
}

TEST(ExaminationSession, TheSettingsValueAndTheDrives) {
    RecordingNotifier told;
    ExaminationSession session(told);
    MapStore store;
    store.values[{"Images\\RIS", "UseFixWidth"}] = "1";
    store.values[{"Images\\RIS", "MovFileType"}] = ".Avi|.wmv|";
    store.values[{"Images\\RIS", "CDWriter"}] = "1";
    store.values[{"Images\\RIS", "OpenSckProgame"}] = "/usr/bin/paint";
    session.AllImagesMode = true;
    EXPECT_EQ(session.loadSettings(store, "RIS", {}), "");
    // The module name 'RIS' gives the section Images\RIS, which the later reads and writes use.
    EXPECT_EQ(session.ModuleSection, "Images\\RIS");
    EXPECT_TRUE(session.Settings.useFixWidth);
    EXPECT_EQ(session.Settings.movFileType, ".Avi|") << "the choices the text ticks";
    EXPECT_EQ(session.MovieTypes, ".Avi|.wmv|") << "the window keeps the text";
    EXPECT_EQ(session.SketchProgram, "/usr/bin/paint");
    EXPECT_FALSE(session.AllImagesMode) << "all-images mode ends without OnlyShowPrintImage";
    EXPECT_EQ(session.Settings.cdWriter, -1) << "no drive is listed yet";

    // Before the reload, driveText shows the first drive. After reloading, CDWriter 1 picks index
    // 1, the second drive.
    session.setDrives({"E:\\ (first)", "F:\\ (second)"});
    EXPECT_EQ(session.driveText(), "E:\\ (first)");
    session.loadSettings(store, "RIS", {});
    EXPECT_EQ(session.driveText(), "F:\\ (second)");

    ModuleSettings edited = session.Settings;
    edited.movFileType = ".Avi|.mpg|";
    // Saving writes MovFileType to the store and updates both MovieTypes and Settings.
    session.saveSettings(store, "RIS", edited);
    EXPECT_EQ((store.values[{"Images\\RIS", "MovFileType"}]), ".Avi|.mpg|");
    EXPECT_EQ(session.MovieTypes, ".Avi|.mpg|");
    EXPECT_EQ(session.Settings.movFileType, ".Avi|.mpg|");
}

using ExaminationSessionOnASite = kadrix::testing::SiteTest;

TEST_F(ExaminationSessionOnASite, AnotherExaminationsCaptureFolderAndPatient) {
    RecordingNotifier told;
    ExaminationSession session(told);
    session.Settings.tempPath = (root_ / "pool").string();
    const int32_t applyNo = kadrix::testing::registerDemoPatient(*site->database(), 1201);
    ASSERT_TRUE(kadrix::testing::registerSlashedPatient(*site->database()));
    const DataService data = DataService::create();

    // The returned folder is also created under Settings.tempPath.
    EXPECT_EQ(session.captureFolderFor("77", data), "A_B_C~77");
    EXPECT_TRUE(fs::is_directory(root_ / "pool" / "A_B_C~77"));
    // Texts that are not positive whole numbers give no folder at all. This differs from the empty
    // string returned for the open examination.
    for (const char* text : {"0", "", "77 or 1=1", "abc", "7.5"})
        EXPECT_EQ(session.captureFolderFor(text, data), std::nullopt) << text;
    session.ApplyNo = applyNo;
    EXPECT_EQ(session.captureFolderFor("1201", data), "") << "the examination shown";

    session.ApplyNo = 0;
    // patientOf finds any registered examination, but sets ReportID only for the one whose number
    // equals ApplyNo: first 0, then 3.
    ASSERT_TRUE(session.patientOf(data, applyNo).has_value());
    EXPECT_EQ(session.ReportID, 0) << "not the examination shown";
    session.ApplyNo = applyNo;
    EXPECT_EQ(session.patientOf(data, applyNo)->patName, "张三");
    EXPECT_EQ(session.ReportID, 3);
    // An unregistered number gives no patient.
    EXPECT_EQ(session.patientOf(data, 4242), std::nullopt);
}
