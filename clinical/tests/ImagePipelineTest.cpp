// The image pipeline without a window, against the reference archive and database: captures
// entering the lists, refreshes, saves, deletes and opening an examination, with the archive
// and the database failing where it matters.
#include <deque>
#include <fstream>
#include <optional>
#include <set>

#include "DoorArchive.h"
#include "SiteFixture.h"
#include "demo_dicom.h"
#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/picture.h"
#include "pipeline/ImagePipeline.h"
#include "storage/Statements.h"
#include "workstation_demo.h"

using namespace kadrix;
using namespace kadrix::clinical;
namespace fs = std::filesystem;
using platform::Variant;
using platform::VariantArray;

namespace {

using kadrix::testing::DoorArchive;

// Keeps every text sent to the queue picker so tests can check which examination number was
// queued; grabber messages are ignored.
struct RecordingNotifier : HostNotifier {
    std::vector<std::string> queue;
    void toGrabber(KxHwnd, uint32_t) override {}
    void toQueuePicker(const std::string& text) override { queue.push_back(text); }
};

// Records each file moved to the recycle bin and deletes it from disk; with refuse set it reports
// failure and leaves the file where it was.
struct FakeBin : thumbnails::RecycleBin {
    std::vector<std::string> moved;
    bool refuse = false;
    bool moveToRecycleBin(const std::string& file) override {
        if (refuse)
            return false;
        moved.push_back(file);
        std::error_code ec;
        fs::remove(file, ec);
        return true;
    }
    void pause(int) override {}
};

// The reference data service, failing the statements that contain a given text.
class FailingData : public platform::AutomationObject {
  public:
    FailingData(platform::ObjectRef real, std::string failing)
        : real_(std::move(real)), failing_(std::move(failing)) {}
    std::string className() const override { return real_->className(); }
    // Only ExecSql calls whose first argument contains the failing text throw; deref reads an
    // argument passed by reference, and every other call goes on to the real service unchanged.
    Variant invoke(std::string_view name, platform::CallKind kind,
                   std::vector<Variant>& args) override {
        if (platform::sameName(name, "ExecSql") && !args.empty() &&
            args[0].deref().toText().find(failing_) != std::string::npos)
            throw platform::AutomationError(className(), "ExecSql", "the database went away");
        return real_->invoke(name, kind, args);
    }

  private:
    platform::ObjectRef real_;
    std::string failing_;
};

// Every picture differs from the ones before: equal bytes would be taken for a stored image.
void writeJpeg(const fs::path& file) {
    // The counter is shared by all calls in the process, so each picture moves its single white
    // pixel: call 33 sets (1, 1), and the pattern repeats only after 768 calls.
    static int written = 0;
    auto bitmap = platform::Bitmap::create(32, 24);
    // An ASSERT here returns from this helper alone, not from the calling test.
    ASSERT_TRUE(bitmap.ok());
    ++written;
    bitmap->setPixel(written % 32, (written / 32) % 24, {255, 255, 255});
    auto jpeg = platform::JpegImage::compress(*bitmap, 80);
    ASSERT_TRUE(jpeg.ok());
    ASSERT_TRUE(jpeg->save(file).ok());
}

class ImagePipelineTest : public kadrix::testing::SiteTest {
  protected:
    void SetUp() override {
        // The base set-up runs first because root_ and site are used below.
        SiteTest::SetUp();
        applyNo = kadrix::testing::registerDemoPatient(*site->database());
        pool = root_ / "pool";
        exe = root_ / "exe";
        fs::create_directories(pool);
        fs::create_directories(exe);
        data.emplace(DataService::create());
        common.emplace(CommonService::create());
        auto real = ArchiveServer::create();
        ASSERT_TRUE(real);
        // The door wraps the real archive, so tests can script its answers and count its stores
        // while images still reach the reference archive.
        door = std::make_shared<DoorArchive>(*real);
        archive.emplace(door);
        session.Settings.tempPath = pool.string();
        session.MovieTypes = ".Avi";
        pipeline.data = &*data;
        pipeline.common = &*common;
        pipeline.archive = &*archive;
        // The trailing slash is needed because the film picture for videos is looked up in this
        // folder by name.
        pipeline.exeFolder = exe.string() + "/";
        pipeline.allImages = &all;
        // A file that no longer exists is treated as busy too, so the pipeline skips it.
        pipeline.fileBusy = [this](const std::string& f) {
            return busyFiles.count(f) > 0 || !fs::exists(f);
        };
        pipeline.pause = [](int) {};
        // The hook records each requested refresh before doing it, so tests can check how many
        // refreshes an action asked for and of which kind.
        pipeline.refresh = [this](RefreshMode mode) {
            refreshes.push_back(mode);
            pipeline.refreshLists(mode);
        };
    }

    // Opens the demo patient's examination as the window would have it.
    void openDemo() {
        session.ApplyNo = applyNo;
        // The result is dereferenced without a check, so the demo patient must be registered,
        // which SetUp does.
        session.Patient = *session.patientOf(*data, applyNo);
    }

    fs::path capture(const std::string& name) {
        writeJpeg(pool / name);
        return pool / name;
    }

    int rowCount(const std::string& statement) {
        platform::ClientDataset rows;
        data->openSql(statement, rows);
        // A dataset that failed to open counts as no rows.
        return rows.active() ? rows.recordCount() : 0;
    }
    // One Ris_Result row with ItemCode 'Image' per image registered for print in this examination.
    int printRows() {
        return rowCount("select ItemResult from Ris_Result where ApplyNo=" +
                        std::to_string(applyNo) + " and ItemCode='Image'");
    }

    int32_t applyNo = 0;
    fs::path pool, exe;
    std::optional<DataService> data;
    std::optional<CommonService> common;
    std::shared_ptr<DoorArchive> door;
    std::optional<ArchiveServer> archive;
    RecordingNotifier told;
    // Members are built in declaration order, so told, the strips and bin must come before
    // session, main, all and pipeline, which keep references to them.
    ExaminationSession session{told};
    thumbnails::ThumbnailStrip mainStrip, allStrip;
    FakeBin bin;
    StripListAccess main{mainStrip, bin}, all{allStrip, bin};
    ImagePipeline pipeline{session, main};
    std::set<std::string> busyFiles;
    std::vector<RefreshMode> refreshes;
};

}  // namespace

TEST_F(ImagePipelineTest, CaptureTakesItsBoxesFromTheSettings) {
    struct Case {
        bool defaultPrint, defaultSave, movie;
        bool isPrint, isSave;
    };
    // Print ticks save as well; a movie is never ticked for print, but a print default still ticks
    // its save box.
    const Case cases[] = {
        {true, false, false, true, true},    {false, true, false, false, true},
        {false, false, false, false, false}, {true, false, true, false, true},
        {false, false, true, false, false},
    };
    writeJpeg(exe / "move.bmp");  // the film picture, which a movie needs
    int n = 0;
    for (const Case& c : cases) {
        session.Settings.defaultPrint = c.defaultPrint;
        session.Settings.defaultSave = c.defaultSave;
        const std::string name = std::to_string(n++) + (c.movie ? ".avi" : ".jpg");
        // A one-byte file is enough, since only the boxes and the shown file are checked.
        std::ofstream(pool / name) << "x";
        pipeline.addCapturedFile((pool / name).string());
        const int index = main.FindEntry((pool / name).string());
        ASSERT_GE(index, 0) << name;
        const TImageItemInfo& e = main.entry(index);
        EXPECT_EQ(e.IsPrint, c.isPrint) << name;
        EXPECT_EQ(e.IsSave, c.isSave) << name;
        EXPECT_EQ(e.Saved, 0);
        EXPECT_EQ(e.PrintNo, -1);
        // A video that gives no frame shows the film picture.
        EXPECT_EQ(e.ShowFile, c.movie ? (exe / "move.bmp").string() : (pool / name).string());
    }
}

TEST_F(ImagePipelineTest, AnnouncedCaptureGoesFirstScannedOneByTheAddRuleOthersFoldersNever) {
    openDemo();
    capture("a.jpg");
    capture("b.jpg");
    // The scan lists a.jpg before b.jpg.
    pipeline.scanTempRoot();
    ASSERT_EQ(main.Count(), 2);
    EXPECT_EQ(main.entry(0).FileName, (pool / "a.jpg").string());

    session.CaptureFileName = capture("c.jpg").string();
    bool notified = false;
    pipeline.notifyCaptureFolderWindow = [&] { notified = true; };
    // The announced capture goes to the front, the capture folder window is told, adding is over,
    // and the examination's number is queued.
    pipeline.captureFinished();
    EXPECT_TRUE(notified);
    EXPECT_FALSE(session.BusyAdding);
    EXPECT_EQ(main.entry(0).FileName, (pool / "c.jpg").string());
    EXPECT_EQ(told.queue.back(), std::to_string(applyNo));

    // Another examination's capture folder below the temp root, and a file outside it.
    fs::create_directories(pool / "李四~88");
    writeJpeg(pool / "李四~88" / "d.jpg");
    session.CaptureFileName = (pool / "李四~88" / "d.jpg").string();
    pipeline.captureFinished();
    pipeline.addCapturedFile((root_ / "e.jpg").string());
    // Neither a file in another examination's folder under the temp root nor one outside it is
    // added, so the count stays at three.
    EXPECT_EQ(main.Count(), 3);
}

TEST_F(ImagePipelineTest, ScanRenamesGlsSkipsBusyAndUnknownFilesAndKeepsOperatorChoices) {
    openDemo();
    session.Settings.defaultPrint = true;
    capture("1.jpg");
    capture("Frame 'x' 图.JPG");
    writeJpeg(pool / "SHOT.GLS");
    writeJpeg(pool / "2.GLS");
    writeJpeg(pool / "2.bmp");  // the name a .gls would take
    std::ofstream(pool / "notes.txt") << "x";
    busyFiles.insert(capture("busy.jpg").string());
    fs::create_directories(pool / "sub.jpg");

    // .GLS files are renamed to lower-case .bmp names (SHOT.GLS to shot.bmp); 2.GLS is not listed,
    // since its new name is taken; the text file, the busy file and the folder named sub.jpg are
    // skipped, while a name with quotes and non-ASCII letters is listed.
    pipeline.scanTempRoot();
    std::set<std::string> listed;
    for (int i = 0; i < main.Count(); ++i) listed.insert(main.entry(i).FileName);
    EXPECT_EQ(listed, (std::set<std::string>{
                          (pool / "1.jpg").string(), (pool / "Frame 'x' 图.JPG").string(),
                          (pool / "shot.bmp").string(), (pool / "2.bmp").string()}));
    // The .gls whose new name was taken stays as it was; nothing is overwritten.
    EXPECT_TRUE(fs::exists(pool / "2.GLS"));

    // The operator's unticked print box survives the next refresh.
    const int index = main.FindEntry((pool / "1.jpg").string());
    TImageItemInfo e = main.entry(index);
    e.IsPrint = false;
    ASSERT_TRUE(main.UpdateEntry(index, e).ok());
    // The refresh keeps the operator's unticked box instead of resetting it from the defaults.
    pipeline.refreshLists(RefreshMode::AllLists);
    EXPECT_FALSE(main.entry(main.FindEntry((pool / "1.jpg").string())).IsPrint);
}

TEST_F(ImagePipelineTest, SaveStoresRegistersDeletesTheLocalFileAndTheRefreshBringsItBack) {
    openDemo();
    session.Settings.defaultPrint = true;
    const fs::path printed = capture("p.jpg");
    pipeline.scanTempRoot();
    session.Settings.defaultPrint = false;
    const fs::path plain = capture("q.jpg");
    pipeline.scanTempRoot();
    ASSERT_EQ(main.Count(), 2);

    // Only the entry with print ticked is stored; its local file is deleted after the store and it
    // is registered for print, with no prompt.
    EXPECT_EQ(pipeline.saveImages(), 1);
    EXPECT_FALSE(fs::exists(printed));
    EXPECT_TRUE(fs::exists(plain));
    EXPECT_EQ(printRows(), 1);
    EXPECT_TRUE(prompts->texts().empty());

    // The refresh lists the stored image from the archive, with Saved 1, print flags and an id,
    // under the archive's file name rather than the deleted local one.
    pipeline.refreshLists(RefreshMode::AllLists);
    ASSERT_EQ(main.Count(), 2);
    int stored = -1;
    for (int i = 0; i < main.Count(); ++i)
        if (main.entry(i).Saved == 1)
            stored = i;
    ASSERT_GE(stored, 0);
    const TImageItemInfo& e = main.entry(stored);
    EXPECT_TRUE(e.IsPrint);
    EXPECT_TRUE(e.StoredPrint);
    EXPECT_GT(e.ImageID, 0);
    EXPECT_TRUE(fs::exists(e.FileName));
    EXPECT_EQ(main.FindEntry(printed.string()), -1);
}

TEST_F(ImagePipelineTest, SaveWithNothingNewRegistersOnlyChangedPrintMarks) {
    openDemo();
    session.Settings.defaultPrint = true;
    capture("p.jpg");
    pipeline.scanTempRoot();
    pipeline.saveImages();
    pipeline.refreshLists(RefreshMode::AllLists);
    ASSERT_EQ(printRows(), 1);
    const int stores = door->stores;

    // A second save with nothing new returns 0 and stores nothing.
    EXPECT_EQ(pipeline.saveImages(), 0);  // nothing changed
    EXPECT_EQ(printRows(), 1);
    TImageItemInfo e = main.entry(0);
    e.IsPrint = false;
    ASSERT_TRUE(main.UpdateEntry(0, e).ok());
    // Unticking print on a stored image removes its print registration without a new store.
    EXPECT_EQ(pipeline.saveImages(), 0);
    EXPECT_EQ(printRows(), 0);
    EXPECT_FALSE(main.entry(0).StoredPrint);
    EXPECT_EQ(door->stores, stores);
}

TEST_F(ImagePipelineTest, FailedStoresKeepTheFileAndTheEntryAndTellTheOperator) {
    openDemo();
    session.Settings.defaultSave = true;
    const fs::path file = capture("a.jpg");
    pipeline.scanTempRoot();

    // Refused twice: counted once, prompted, kept.
    door->storeAnswers = {3, 3};
    // Two refusals are one image: the store is tried once more, the return still counts the image,
    // the operator gets the failure text, and the file and its unsaved entry stay.
    EXPECT_EQ(pipeline.saveImages(), 1);
    EXPECT_EQ(door->stores, 2);
    EXPECT_EQ(prompts->texts().back(), storeFailedText(file.string()));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(main.entry(0).Saved, 0);

    // Refused once, then taken: one image.
    door->storeAnswers = {3};
    // The store counter is reset so the next check counts this save's tries only.
    door->stores = 0;
    prompts->clear();
    // The retry goes to the real archive.
    EXPECT_EQ(pipeline.saveImages(), 1);
    EXPECT_EQ(door->stores, 2);
    EXPECT_TRUE(prompts->texts().empty());

    // No archive server at all.
    const fs::path other = capture("b.jpg");
    pipeline.scanTempRoot();
    // With no archive server the save cannot store, so only the failure prompt for the new file
    // appears and the file is kept.
    pipeline.archive = nullptr;
    prompts->clear();
    pipeline.saveImages();
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{storeFailedText(other.string())});
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(ImagePipelineTest, AFileVanishingBeforeTheRetryIsNeitherCountedNorPrompted) {
    openDemo();
    session.Settings.defaultSave = true;
    const fs::path file = capture("a.jpg");
    pipeline.scanTempRoot();
    door->storeAnswers = {3};
    // The file is deleted before the refusal arrives, so the retry finds nothing to store.
    door->beforeAnswer = [&] { fs::remove(file); };
    EXPECT_EQ(pipeline.saveImages(), 0);
    EXPECT_TRUE(prompts->texts().empty());
}

TEST_F(ImagePipelineTest, NoPatientNoSaveAndALockedReportStoresNothingAutomatically) {
    capture("a.jpg");
    // No examination is open, so the save is refused with a prompt and nothing is counted.
    EXPECT_EQ(pipeline.saveImages(), 0);
    EXPECT_EQ(prompts->texts().back(), SelectPatientBeforeSavingText);

    openDemo();
    session.Settings.autoSave = true;
    session.Settings.defaultSave = true;
    session.ReportEditable = false;
    // Auto-save does nothing while the report cannot be edited: no store and no refresh request.
    pipeline.addCapturedFile(capture("b.jpg").string());
    EXPECT_EQ(door->stores, 0);
    EXPECT_TRUE(refreshes.empty());

    session.ReportEditable = true;
    pipeline.addCapturedFile(capture("c.jpg").string());
    EXPECT_GE(door->stores, 1);
    // Once editable, the capture is stored at once and exactly one main-list refresh is asked for.
    EXPECT_EQ(refreshes, std::vector<RefreshMode>{RefreshMode::MainList});
}

TEST_F(ImagePipelineTest, DeleteRecyclesUnsavedFilesAndDeletesStoredImages) {
    openDemo();
    session.Settings.defaultPrint = true;
    capture("stored.jpg");
    pipeline.scanTempRoot();
    pipeline.saveImages();
    pipeline.refreshLists(RefreshMode::AllLists);
    const fs::path loose = capture("loose.jpg");
    pipeline.scanTempRoot();
    ASSERT_EQ(main.Count(), 2);
    ASSERT_EQ(printRows(), 1);

    mainStrip.clickThumbnail(0, {});
    // After these clicks both entries are selected, as the first delete shows.
    mainStrip.clickThumbnail(1, {true, false});
    // A file the recycle bin refuses stays, and so does its entry.
    bin.refuse = true;
    // The stored image is deleted from the archive, while the loose file the bin refuses stays on
    // disk and in the list.
    EXPECT_TRUE(pipeline.deleteSelectedImages());
    ASSERT_EQ(main.Count(), 1);
    EXPECT_TRUE(fs::exists(loose));
    bin.refuse = false;
    mainStrip.clickThumbnail(0, {});
    EXPECT_TRUE(pipeline.deleteSelectedImages());
    EXPECT_EQ(main.Count(), 0);
    EXPECT_EQ(bin.moved, std::vector<std::string>{loose.string()});
    EXPECT_EQ(printRows(), 0);
    // With no entries left nothing is deleted and false is returned.
    EXPECT_FALSE(pipeline.deleteSelectedImages());  // an empty list
}

TEST_F(ImagePipelineTest, StoredRecordsFollowTheirRules) {
    openDemo();
    const fs::path jpg = root_ / "s.jpg";
    writeJpeg(jpg);
    const fs::path gls = root_ / "s.gls";
    writeJpeg(gls);
    // Builds one stored description with just the file, id, kind and modality set.
    const auto record = [&](const fs::path& file, int32_t id, int32_t kind,
                            const std::string& modality) {
        TImageInfo info;
        info.set(image_slot::File, Variant(file.string()));
        info.set(image_slot::ImageID, Variant(id));
        info.set(image_slot::Kind, Variant(kind));
        info.set(image_slot::Modality, Variant(modality));
        return Variant(info.data());
    };
    // Wraps records after the default header, in the shape queryImages returns.
    const auto answer = [&](std::vector<Variant> records) {
        VariantArray result =
            VariantArray::oneDimension(0, static_cast<int32_t>(records.size()) + 1);
        result.at(0) = Variant(VariantArray({Variant("1.0"), Variant(3)}));
        for (size_t i = 0; i < records.size(); ++i)
            result.at(static_cast<int32_t>(i) + 1) = records[i];
        return Variant(std::move(result));
    };

    // A ".gls" of kind 3 is listed, one of another kind is not; sorted by id.
    door->queryAnswer =
        answer({record(gls, 9, 3, "CT"), record(jpg, 4, 0, "CT"), record(gls, 5, 0, "CT")});
    // The .gls of kind 3 and the .jpg are listed; the .gls of kind 0 is not, and the two come out
    // ordered by id, 4 before 9.
    pipeline.loadStoredImages(RefreshMode::AllLists);
    ASSERT_EQ(main.Count(), 2);
    EXPECT_EQ(main.entry(0).ImageID, 4);
    EXPECT_EQ(main.entry(1).ImageID, 9);

    // A first record of modality "SR" shows nothing; the stored entries no longer returned go.
    door->queryAnswer = answer({record(jpg, 1, 0, "SR"), record(jpg, 4, 0, "CT")});
    // With "SR" as the first record nothing is listed, even the CT record, and the stored entries
    // listed before are removed.
    pipeline.loadStoredImages(RefreshMode::AllLists);
    EXPECT_EQ(main.Count(), 0);

    // A failed query tells the operator and lists nothing.
    pipeline.archive = nullptr;
    pipeline.loadStoredImages(RefreshMode::AllLists);
    // A null archive makes the query fail, which prompts the operator.
    EXPECT_EQ(prompts->texts().back(), DownloadFailedText);
}

TEST_F(ImagePipelineTest, OpeningMovesCachedPicturesWithoutOverwritingAndOnlyOnce) {
    // A cached capture folder is named after the patient and the apply number, joined by "~".
    const fs::path cache = pool / ("张三~" + std::to_string(applyNo));
    fs::create_directories(cache);
    writeJpeg(cache / "1.jpg");
    std::ofstream(cache / "note.txt") << "n";
    writeJpeg(pool / "1.jpg");
    const auto before = fs::file_size(pool / "1.jpg");
    std::vector<std::string> status;
    pipeline.statusText = [&](const std::string& t) { status.push_back(t); };
    bool current = false;
    pipeline.captureIntoCurrentExamination = [&] { current = true; };
    // The queued code answers the move question, which is the only prompt expected.
    prompts->pushCode(1);

    // Opening moves the cached files into the temp root, renaming a clash to "1 (2).jpg" and
    // leaving the existing 1.jpg untouched, removes the folder, shows the patient's name, switches
    // capture to this examination and asks for one main-list refresh; the two pictures are listed,
    // the text file is not.
    pipeline.openExamination(applyNo);
    EXPECT_EQ(session.ApplyNo, applyNo);
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{MoveCacheQuestion});
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_EQ(fs::file_size(pool / "1.jpg"), before);
    EXPECT_TRUE(fs::exists(pool / "1 (2).jpg"));
    EXPECT_TRUE(fs::exists(pool / "note.txt"));
    EXPECT_EQ(status, std::vector<std::string>{"张三"});
    EXPECT_TRUE(current);
    EXPECT_EQ(refreshes, std::vector<RefreshMode>{RefreshMode::MainList});
    EXPECT_EQ(main.Count(), 2);

    // Opening the examination already open asks for no further refresh.
    pipeline.openExamination(applyNo);
    EXPECT_EQ(refreshes.size(), 1u);

    // An unknown examination is prompted.
    pipeline.openExamination(999);
    EXPECT_EQ(prompts->texts().back(), "未找到对应申请号【999】的病人信息！");
    EXPECT_EQ(status.back(), "未找到对应申请号【999】的病人信息");
}

TEST_F(ImagePipelineTest, BadCapturesAreListedOrPromptedNeverLost) {
    openDemo();
    session.Settings.showDcm = true;
    mainStrip.setShowDcm(true);
    const fs::path dicom = kadrix::testing::writeDemoDicom(pool / "scan 1.dcm");
    ASSERT_FALSE(dicom.empty());
    std::ofstream(pool / "garbage.dcm") << "not a DICOM file";
    std::ofstream(pool / "empty.jpg");
    fs::copy_file(fs::path(KADRIX_HOSTILE_FIXTURES) / "jpeg_junk_before_eoi.jpg",
                  pool / "damaged.jpg");

    // Unreadable, empty and damaged files are all listed, four entries in all, and none of them is
    // deleted.
    pipeline.scanTempRoot();
    EXPECT_EQ(main.Count(), 4);
    const TImageItemInfo& shown = main.entry(main.FindEntry(dicom.string()));
    // A DICOM is shown through a bitmap with the same stem under DisplayTempImage, and that bitmap
    // is recorded as a temporary file.
    EXPECT_EQ(shown.ShowFile, (pool / "DisplayTempImage" / "scan 1.bmp").string());
    EXPECT_TRUE(fs::exists(shown.ShowFile));
    EXPECT_EQ(session.TempFileList, std::vector<std::string>{shown.ShowFile});
    // The file DCMTK cannot read is listed without a picture, and said so.
    const TImageItemInfo& unreadable = main.entry(main.FindEntry((pool / "garbage.dcm").string()));
    EXPECT_TRUE(unreadable.ShowFile.empty());
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{"装载文件失败！"});
    // A refresh lists the display bitmap once, and the refused file is not told again until
    // it changes: the timer's refreshes would otherwise bring the message up every second.
    pipeline.scanTempRoot();
    EXPECT_EQ(session.TempFileList.size(), 1u);
    EXPECT_EQ(prompts->texts().size(), 1u);
    std::ofstream(pool / "garbage.dcm", std::ios::app) << ", written again";
    // Appending changed the refused file, so this scan prompts for it once more.
    pipeline.scanTempRoot();
    EXPECT_EQ(prompts->texts().size(), 2u);
    for (const char* name : {"garbage.dcm", "empty.jpg", "damaged.jpg", "scan 1.dcm"})
        EXPECT_TRUE(fs::exists(pool / name)) << name;
}

// Captures are numbered, so a DICOM discarded unsaved leaves its name, and its display bitmap,
// to the next one: that one is shown with its own picture.
TEST_F(ImagePipelineTest, ADicomShowsItsOwnPictureNotOneLeftByAnEarlierFileOfItsName) {
    openDemo();
    session.Settings.showDcm = true;
    mainStrip.setShowDcm(true);
    ASSERT_FALSE(kadrix::testing::writeDemoDicom(pool / "1.dcm").empty());
    pipeline.scanTempRoot();
    // The demo DICOM written with no width argument gives a bitmap 16 pixels wide.
    const fs::path display = pool / "DisplayTempImage" / "1.bmp";
    ASSERT_EQ(platform::Bitmap::load(display)->width(), 16);

    fs::remove(pool / "1.dcm");
    // Moving the old bitmap an hour back makes it older than the new DICOM, so the next scan must
    // render it again, now 24 pixels wide, instead of reusing it.
    fs::last_write_time(display, fs::last_write_time(display) - std::chrono::hours(1));
    ASSERT_FALSE(kadrix::testing::writeDemoDicom(pool / "1.dcm", 24).empty());
    pipeline.scanTempRoot();
    EXPECT_EQ(platform::Bitmap::load(display)->width(), 24);
    EXPECT_EQ(main.entry(main.FindEntry((pool / "1.dcm").string())).ShowFile, display.string());
}

TEST_F(ImagePipelineTest, ATifThatCannotBeConvertedIsToldAndTriedOnceUntilItChanges) {
    int tries = 0;
    // Every conversion throws, so each try of the file ends in failure.
    pipeline.convertTifToJpg = [&](const std::string& tif) -> std::string {
        ++tries;
        throw std::runtime_error("cannot read " + tif);
    };
    std::ofstream(pool / "bad.tif") << "not a TIF";
    pipeline.scanTempRoot();
    pipeline.scanTempRoot();
    // Two scans of an unchanged file convert it once and prompt once; after it changes, it is
    // tried and prompted again, and it is never deleted.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(prompts->texts().size(), 1u);
    std::ofstream(pool / "bad.tif", std::ios::app) << ", written again";
    pipeline.scanTempRoot();
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(prompts->texts().size(), 2u);
    EXPECT_TRUE(fs::exists(pool / "bad.tif"));
}

TEST_F(ImagePipelineTest, AMissingFilmPictureFailsAVideoWithItsText) {
    openDemo();
    std::ofstream(pool / "clip.avi") << "x";
    pipeline.scanTempRoot();
    // No film picture exists in the exe folder here, so the video is not listed; the operator is
    // told and the file stays.
    EXPECT_EQ(main.Count(), 0);
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{MissingVideoPlaceholderText});
    EXPECT_TRUE(fs::exists(pool / "clip.avi"));
}

TEST_F(ImagePipelineTest, MarksAreStoredWithTheImageAndReadBack) {
    openDemo();
    // Marks are kept only with sketch maps shown; the caption's quote and non-ASCII letters check
    // that the text survives the store unchanged.
    session.Settings.showScketchMap = true;
    session.Settings.defaultSave = true;
    capture("m.jpg");
    pipeline.scanTempRoot();
    TImageItemInfo e = main.entry(0);
    e.PosX = 10;
    e.PosY = 20;
    e.PosXE = 30;
    e.PosYE = 40;
    e.PosColor = 3;
    e.Caption = "胃底 'a'";
    e.IsShape = true;
    ASSERT_TRUE(main.UpdateEntry(0, e).ok());
    EXPECT_EQ(pipeline.saveImages(), 1);

    pipeline.refreshLists(RefreshMode::AllLists);
    ASSERT_EQ(main.Count(), 1);
    const TImageItemInfo& back = main.entry(0);
    EXPECT_EQ(back.Saved, 1);
    EXPECT_EQ(std::tie(back.PosX, back.PosY, back.PosXE, back.PosYE, back.PosColor),
              std::tie(e.PosX, e.PosY, e.PosXE, e.PosYE, e.PosColor));
    EXPECT_EQ(back.Caption, e.Caption);
    EXPECT_TRUE(back.IsShape);

    // A changed mark of the stored image reaches the database with message 3024.
    TImageItemInfo moved = back;
    moved.PosX = 77;
    ASSERT_TRUE(main.UpdateEntry(0, moved).ok());
    mainStrip.SelectEntry(0);
    // The selected stored entry's changed mark is written to the database, so the refresh reads
    // PosX 77 back.
    pipeline.sketchMarkChanged();
    pipeline.refreshLists(RefreshMode::AllLists);
    EXPECT_EQ(main.entry(0).PosX, 77);
}

TEST_F(ImagePipelineTest, AFileLeftBehindAfterItsStoreIsNotStoredTwice) {
    openDemo();
    session.Settings.defaultPrint = true;
    const fs::path file = capture("p.jpg");
    // A copy kept outside the temp root lets the test put the stored file back later.
    fs::copy_file(file, root_ / "p.copy");
    pipeline.scanTempRoot();
    EXPECT_EQ(pipeline.saveImages(), 1);
    pipeline.refreshLists(RefreshMode::AllLists);
    ASSERT_EQ(main.Count(), 1);

    // The program ended between the store and the local delete: the file comes back as a
    // capture, and the next save finds it stored already.
    fs::copy_file(root_ / "p.copy", file);
    pipeline.scanTempRoot();
    ASSERT_EQ(main.Count(), 2);
    const int stores = door->stores;
    // The returned file matches a stored image, so the save does not store it again but deletes it
    // locally, and the print registration stays at one row.
    EXPECT_EQ(pipeline.saveImages(), 0);
    EXPECT_EQ(door->stores, stores);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(printRows(), 1);
    pipeline.refreshLists(RefreshMode::AllLists);
    EXPECT_EQ(main.Count(), 1);

    // A different picture under the same name is stored.
    writeJpeg(file);
    { std::ofstream(file, std::ios::app) << "different"; }
    pipeline.scanTempRoot();
    EXPECT_EQ(pipeline.saveImages(), 1);
    EXPECT_EQ(door->stores, stores + 1);
}

TEST_F(ImagePipelineTest, DatabaseFailuresAfterAStoreLoseNoImage) {
    openDemo();
    session.Settings.defaultPrint = true;
    session.Settings.showScketchMap = true;
    capture("1.jpg");
    capture("2.jpg");
    pipeline.scanTempRoot();

    // A failing mark (C1) is swallowed: both images are stored and registered.
    DataService marksFail(std::make_shared<FailingData>(data->object(), "rsp_SaveImgSketchMap"));
    pipeline.data = &marksFail;
    EXPECT_EQ(pipeline.saveImages(), 2);
    EXPECT_EQ(printRows(), 2);

    // A failing print registration (C3) ends the save with the database's failure; the image
    // stored before it is in the archive and listed as stored, the next one is still waiting.
    const fs::path third = capture("3.jpg");
    const fs::path fourth = capture("4.jpg");
    pipeline.scanTempRoot();
    // The print registration fails, so saveImages throws after storing the third image, which is
    // already marked Saved with an id; the fourth is never reached and stays on disk unsaved.
    DataService printFails(std::make_shared<FailingData>(data->object(), "rsp_GrabPrintImages"));
    pipeline.data = &printFails;
    EXPECT_THROW(pipeline.saveImages(), std::exception);
    const TImageItemInfo& stored = main.entry(main.FindEntry(third.string()));
    EXPECT_EQ(stored.Saved, 1);
    EXPECT_GT(stored.ImageID, 0);
    EXPECT_TRUE(fs::exists(fourth));
    EXPECT_EQ(main.entry(main.FindEntry(fourth.string())).Saved, 0);

    pipeline.data = &*data;
    // With the working service back, the list shows the three stored images and the one still
    // waiting.
    pipeline.refreshLists(RefreshMode::AllLists);
    EXPECT_EQ(main.Count(), 4);  // three stored, one waiting
}
