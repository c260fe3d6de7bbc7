// Export, import, the sketch picture, the backup folder and the sketch images against the
// reference archive and database, with the archive refusing where it matters.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/stat.h>
#include <deque>
#include <fstream>

#include "DoorArchive.h"
#include "SiteFixture.h"
#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/picture.h"
#include "pipeline/ImagePipeline.h"
#include "services/HostNotifier.h"
#include "transfer/ImageTransfer.h"
#include "transfer/SketchProgram.h"
#include "transfer/TransferProgress.h"
#include "workstation_demo.h"

using namespace kadrix;
using namespace kadrix::clinical;
namespace fs = std::filesystem;
using platform::ModalAnswer;
using platform::Variant;
using platform::VariantArray;

namespace {

using kadrix::testing::DoorArchive;

// Both notifications are dropped, so the session built on it sends nothing outward during the
// tests.
struct QuietNotifier : HostNotifier {
    void toGrabber(KxHwnd, uint32_t) override {}
    void toQueuePicker(const std::string&) override {}
};

// The list as the window keeps it, selection included.
struct EntryList : ImageListAccess {
    // Entries live in a plain vector; FindEntry never finds, presence marks are ignored and
    // recycling always fails, so the tests see only what they add.
    std::vector<TImageItemInfo> items;
    // -1 means no current entry until a test sets one.
    int current = -1;
    int Count() const override { return static_cast<int>(items.size()); }
    // at() throws on an index outside the list instead of reading past it.
    const TImageItemInfo& entry(int i) const override { return items.at(i); }
    platform::Status AddEntry(const TImageItemInfo& e) override {
        items.push_back(e);
        return {};
    }
    platform::Status InsertEntryAt(const TImageItemInfo& e, int i) override {
        items.insert(items.begin() + i, e);
        return {};
    }
    platform::Status UpdateEntry(int i, const TImageItemInfo& e) override {
        items.at(i) = e;
        return {};
    }
    platform::Status RemoveEntry(int i, bool) override {
        items.erase(items.begin() + i);
        return {};
    }
    void Clear() override { items.clear(); }
    int FindEntry(const std::string&) const override { return -1; }
    void MarkPresent(int) override {}
    void ClearPresent() override {}
    void RemoveNotPresent(int32_t) override {}
    int CurrentIndex() const override { return current; }
    bool MoveToRecycleBin(const std::string&) override { return false; }

    // FileName and ShowFile name the same path, and only Selected is set besides.
    void add(const std::string& file, bool selected) {
        TImageItemInfo e;
        e.FileName = e.ShowFile = file;
        e.Selected = selected;
        items.push_back(e);
    }
};

// A blank 16 by 12 picture written by Qt in the given format; the 16 is what the sketch test
// checks as the bitmap's width.
void writePicture(const fs::path& file, const char* format) {
    auto bitmap = platform::Bitmap::create(16, 12);
    ASSERT_TRUE(bitmap.ok());
    ASSERT_TRUE(bitmap->toImage().save(QString::fromStdString(file.string()), format));
}

class ImageTransferTest : public kadrix::testing::SiteTest {
  protected:
    // The demo patient's request number ties the session, the import ids and the print rows
    // together.
    void SetUp() override {
        SiteTest::SetUp();
        applyNo = kadrix::testing::registerDemoPatient(*site->database());
        // pool is the session's temporary folder, exe the folder the sketch picture is written to,
        // and in the source of imports.
        pool = root_ / "pool";
        exe = root_ / "exe";
        in = root_ / "in";
        for (const fs::path& f : {pool, exe, in}) fs::create_directories(f);
        data.emplace(DataService::create());
        common.emplace(CommonService::create());
        auto real = ArchiveServer::create();
        ASSERT_TRUE(real);
        // DoorArchive wraps the real archive server, recording store requests and answering from
        // storeAnswers when a test fills it, so refusals can be staged per call.
        door = std::make_shared<DoorArchive>(*real);
        archive.emplace(door);
        session.Settings.tempPath = pool.string();
        session.ApplyNo = applyNo;
        // Relies on registerDemoPatient above having created the patient, so patientOf finds it.
        session.Patient = *session.patientOf(*data, applyNo);
        transfer.data = &*data;
        transfer.common = &*common;
        transfer.archive = &*archive;
        transfer.exeFolder = exe.string() + "/";
        // The callbacks do no waiting and only record what the transfer asked for, so the tests
        // can compare newIds, refreshes and loaded afterwards.
        transfer.pause = [](int) {};
        transfer.setNewIds = [this](const std::string& ids) { newIds = ids; };
        transfer.refresh = [this](RefreshMode mode) { refreshes.push_back(mode); };
        transfer.loadSketch = [this](const std::string& f) { loaded.push_back(f); };
        transfer.progress = &progress;
    }

    fs::path file(const fs::path& folder, const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the path is used.
        std::ofstream(folder / name) << text;
        return folder / name;
    }
    std::string slot(const VariantArray& request, int index) {
        // Variant arrays may start at any lower bound; index counts from it.
        return request.at(request.bound(1).low + index).toText();
    }
    // Counts the request's result rows of item Image, giving 0 when the query does not open.
    int printRows() {
        platform::ClientDataset rows;
        data->openSql("select ItemResult from Ris_Result where ApplyNo=" + std::to_string(applyNo) +
                          " and ItemCode='Image'",
                      rows);
        return rows.active() ? rows.recordCount() : 0;
    }

    int32_t applyNo = 0;
    fs::path pool, exe, in;
    std::optional<DataService> data;
    std::optional<CommonService> common;
    std::shared_ptr<DoorArchive> door;
    std::optional<ArchiveServer> archive;
    QuietNotifier notifier;
    // Members are built in declaration order, so notifier precedes session, and session and main
    // precede transfer, which is built on both.
    ExaminationSession session{notifier};
    EntryList main, all;
    TransferProgress progress;
    ImageTransfer transfer{session, main};
    std::string newIds;
    std::vector<RefreshMode> refreshes;
    std::vector<std::string> loaded;
};

}  // namespace

TEST_F(ImageTransferTest, ExportAsksForTheFolderOnceAndCopiesIntoThePatientsFolder) {
    // Nothing selected: told, and the folder was asked for first.
    main.add(file(pool, "1.jpg", "one").string(), false);
    // The queued path answers the folder dialog that the first export opens.
    prompts->pushPath((root_ / "out").string());
    std::string chosen;
    transfer.exportFolderChosen = [&](const std::string& f) { chosen = f; };
    // Only an unselected entry: the folder is asked for and kept, then nothing is written.
    transfer.ExportImages(false);
    EXPECT_EQ(prompts->texts(),
              (std::vector<std::string>{ExportFolderCaption, NothingToExportText}));
    EXPECT_EQ(chosen, (root_ / "out").string());

    // The second export asks nothing and replaces what the first left.
    prompts->clear();
    main.add(file(pool, "2.jpg", "two").string(), true);
    // The target is the chosen folder, a patient subfolder, and the patient's name joined to the
    // source's name.
    const fs::path target = root_ / "out" / "CT0001_张三" / "张三_2.jpg";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "old";
    // ExportFolder is remembered, so no dialog opens; the stale file is overwritten and the
    // unselected 1.jpg stays out.
    transfer.ExportImages(false);
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{ExportedText});
    std::string copied;
    std::ifstream(target) >> copied;
    EXPECT_EQ(copied, "two");
    EXPECT_FALSE(fs::exists(target.parent_path() / "张三_1.jpg"));
    // Export also sets LastImportFolder, to the patient folder.
    EXPECT_EQ(transfer.LastImportFolder, target.parent_path().string());

    // Everything, and an empty list is a success too.
    prompts->clear();
    // true exports every entry regardless of selection, which brings 1.jpg along.
    transfer.ExportImages(true);
    EXPECT_TRUE(fs::exists(target.parent_path() / "张三_1.jpg"));
    main.items.clear();
    transfer.ExportImages(true);
    // Both runs say ExportedText, including the one over an empty list.
    EXPECT_EQ(prompts->texts(), (std::vector<std::string>{ExportedText, ExportedText}));
}

TEST_F(ImageTransferTest, ExportThatCannotWriteOrIsCancelledNeverClaimsSuccess) {
    main.add(file(pool, "1.jpg", "one").string(), true);
    // A middle entry with no file behind it: the export reports it and still writes the entry
    // after it.
    main.add((pool / "vanished.jpg").string(), true);
    main.add(file(pool, "3.jpg", "three").string(), true);
    transfer.ExportFolder = (root_ / "out").string();
    transfer.ExportImages(false);
    EXPECT_EQ(prompts->texts(),
              std::vector<std::string>{ExportFailedText + (pool / "vanished.jpg").string()});
    const fs::path folder = root_ / "out" / "CT0001_张三";
    EXPECT_TRUE(fs::exists(folder / "张三_3.jpg"));
    for (const auto& f : fs::directory_iterator(folder))  // no temporary left behind
        EXPECT_EQ(f.path().filename().string().rfind("张三_", 0), 0u) << f.path();

    // A folder that cannot be written.
    if (::geteuid() != 0) {
        // Runs only for a non-root user, since root writes through mode 0555; the mode is restored
        // afterwards so the folder can be removed.
        prompts->clear();
        fs::create_directories(root_ / "locked");
        ::chmod((root_ / "locked").c_str(), 0555);
        transfer.ExportFolder = (root_ / "locked").string();
        transfer.ExportImages(false);
        ASSERT_EQ(prompts->texts().size(), 1u);
        // Only the message's prefix is checked, not the path after it.
        EXPECT_EQ(prompts->texts()[0].rfind(ExportFailedText, 0), 0u);
        ::chmod((root_ / "locked").c_str(), 0755);
    }

    // Stopped after the first file: one whole file, no message.
    prompts->clear();
    // Emptied so the count below sees only this run.
    fs::remove_all(folder);
    transfer.ExportFolder = (root_ / "out").string();
    // Cancels from the change callback once one file is done; the work checks between files, so
    // exactly one whole file results.
    progress.onChange = [this](const TransferProgress& p) {
        if (p.done() == 1)
            progress.cancel();
    };
    transfer.ExportImages(true);
    EXPECT_TRUE(prompts->texts().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(ImageTransferTest, ImportRegistersTifAsItsJpegGlsAsBmpAndCollectsTheIds) {
    writePicture(in / "Scan.TIF", "TIFF");
    writePicture(in / "X.GLS", "BMP");
    // The queued answer's file list is what the open-files dialog returns.
    prompts->push(
        ModalAnswer{1, true, {}, 0, {(in / "Scan.TIF").string(), (in / "X.GLS").string()}});
    transfer.ImportImages();

    ASSERT_EQ(door->requests.size(), 2u) << ::testing::PrintToString(prompts->texts());
    // A TIF is registered as a JPEG with a lower-case name beside it, and a GLS as a BMP.
    EXPECT_EQ(slot(door->requests[0], image_slot::File), (in / "scan.jpg").string());
    EXPECT_EQ(slot(door->requests[0], image_slot::FileType), "jpg");
    EXPECT_EQ(slot(door->requests[1], image_slot::File), (in / "x.bmp").string());
    EXPECT_EQ(slot(door->requests[0], image_slot::Age), "");
    EXPECT_EQ(slot(door->requests[0], 27), "0");
    EXPECT_EQ(slot(door->requests[0], image_slot::ImageUID)
                  .rfind("A" + std::to_string(applyNo) + "S1I", 0),
              0u);
    // The TIF stays in place; the GLS does not.
    EXPECT_TRUE(fs::exists(in / "Scan.TIF"));
    EXPECT_FALSE(fs::exists(in / "X.GLS"));
    // Every id enclosed in ";", the lists refreshed once.
    ASSERT_EQ(std::count(newIds.begin(), newIds.end(), ';'), 3);
    EXPECT_EQ(newIds.front(), ';');
    EXPECT_EQ(newIds.back(), ';');
    EXPECT_EQ(refreshes, std::vector<RefreshMode>{RefreshMode::AllLists});
    EXPECT_EQ(transfer.LastImportFolder, in.string());
    // The dialog was the first question asked, and one message followed.
    const auto asked = prompts->asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].kind, platform::ModalQuestion::Kind::OpenFiles);
    EXPECT_TRUE(prompts->texts().size() == 1);
}

TEST_F(ImageTransferTest, ATifsJpegNeverReplacesAPictureOfThatName) {
    writePicture(in / "scan.tif", "TIFF");
    file(in, "scan.jpg", "the operator's own picture");
    prompts->push(ModalAnswer{1, true, {}, 0, {(in / "scan.tif").string()}});
    transfer.ImportImages();
    ASSERT_EQ(door->requests.size(), 1u) << ::testing::PrintToString(prompts->texts());
    // The name is taken, so the converted picture is numbered instead and the operator's file is
    // left alone.
    EXPECT_EQ(slot(door->requests[0], image_slot::File), (in / "scan (2).jpg").string());
    std::ifstream kept(in / "scan.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the operator's own picture");
}

TEST_F(ImageTransferTest, ImportFailuresAreToldPerFileAndTheRestGoesOn) {
    // No patient: told, no dialog.
    session.ApplyNo = 0;
    transfer.ImportImages();
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{NoPatientForImportText});
    session.ApplyNo = applyNo;

    // A damaged TIF, a vanished file (tried twice), a refused store, then a good file with a
    // name of Chinese characters, blanks and quotes.
    prompts->clear();
    const fs::path damaged = file(in, "bad.tif", "not a tif");
    const fs::path good = file(in, "影像 \"1\".jpg", "jpeg");
    // Three store answers in turn: two refusals, then one let through.
    door->storeAnswers = {7, 7, std::nullopt};
    prompts->push(
        ModalAnswer{1, true, {}, 0, {damaged.string(), (in / "gone.jpg").string(), good.string()}});
    transfer.ImportImages();
    // Each failing file is told twice; the good file, whose name holds blanks and quotes, is told
    // nothing.
    EXPECT_EQ(prompts->texts(),
              (std::vector<std::string>{"SketchOpen", storeFailedText(damaged.string()),
                                        storeFailedText(damaged.string()),
                                        storeFailedText((in / "gone.jpg").string()),
                                        storeFailedText((in / "gone.jpg").string())}));
    // No JPEG is left from the damaged TIF, and the TIF itself is kept.
    EXPECT_FALSE(fs::exists(in / "bad.jpg"));
    EXPECT_TRUE(fs::exists(damaged));
    ASSERT_EQ(door->requests.size(), 3u);
    // Only the good file's id reached newIds, enclosed as ;id;.
    EXPECT_EQ(std::count(newIds.begin(), newIds.end(), ';'), 2);
}

TEST_F(ImageTransferTest, SketchPictureIsWrittenAsBitmapOrCopiedAndToldOtherwise) {
    session.Settings.showScketchMap = true;
    writePicture(pool / "1.jpg", "JPEG");
    main.add((pool / "1.jpg").string(), true);
    main.add((pool / "gone.bmp").string(), true);
    // Unselected entries are not looked at.
    main.add((pool / "ignored.jpg").string(), false);
    transfer.MakeSketchPicture();
    // The sketch picture lands at WJ01.bmp in the exe folder.
    const fs::path sketch = exe / "WJ01.bmp";
    EXPECT_EQ(prompts->texts(),
              (std::vector<std::string>{SketchDesignatedText, SketchSourceMissingText}));
    auto bitmap = platform::Bitmap::load(sketch);
    ASSERT_TRUE(bitmap.ok());
    EXPECT_EQ(bitmap->width(), 16);
    // loadSketch was asked once, with that bitmap.
    EXPECT_EQ(loaded, std::vector<std::string>{sketch.string()});
    EXPECT_TRUE(transfer.SketchMapChanged);

    // Without the sketch map there is nowhere to put it.
    prompts->clear();
    session.Settings.showScketchMap = false;
    transfer.MakeSketchPicture();
    // Told twice, with the same two selected entries still in the list.
    EXPECT_EQ(prompts->texts(), (std::vector<std::string>{NoSketchPathText, NoSketchPathText}));
}

TEST_F(ImageTransferTest, BackupKeepsTheLaterOfTwoNamesakesAndClearRemovesTheFolder) {
    fs::create_directories(pool / "a");
    fs::create_directories(pool / "b");
    main.add(file(pool / "a", "1.jpg", "first").string(), true);
    // Same name from two folders: the later entry's copy overwrites the earlier.
    main.add(file(pool / "b", "1.jpg", "second").string(), true);
    main.add(file(pool, "2.jpg", "unselected").string(), false);
    EXPECT_TRUE(transfer.CopySelectedToBackup());
    const fs::path backup = pool / "Backup";
    std::string text;
    std::ifstream(backup / "1.jpg") >> text;
    EXPECT_EQ(text, "second");
    EXPECT_FALSE(fs::exists(backup / "2.jpg"));
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{BackupCopiedText});

    // The all-images list is the one read while only printed images are shown.
    prompts->clear();
    session.Settings.onlyShowPrintImage = true;
    transfer.allImages = &all;
    // all is empty, so there is nothing to copy and the call answers false.
    EXPECT_FALSE(transfer.CopySelectedToBackup());
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{NothingToBurnText});

    transfer.ClearBackup();
    EXPECT_FALSE(fs::exists(backup));
    transfer.ClearBackup();  // nothing there: nothing happens
}

TEST_F(ImageTransferTest, GuideSketchAddsStoredSketchImagesRegisteredForPrinting) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writePicture(in / name, "JPEG");
    door->storeAnswers = {std::nullopt, 7, std::nullopt};  // the second file is refused
    // Stores each file as a sketch image and adds it to the main list, returning the count added.
    const int added = transfer.GuideSketch(
        {(in / "a.jpg").string(), (in / "b.jpg").string(), (in / "c.jpg").string()});
    EXPECT_EQ(added, 2);
    ASSERT_EQ(main.items.size(), 2u);
    for (const TImageItemInfo& e : main.items) {
        EXPECT_EQ(e.Extra2, "S");
        // Each added entry is marked for print, save and stored print, with an archive id and a
        // UID.
        EXPECT_TRUE(e.IsPrint && e.IsSave && e.StoredPrint);
        EXPECT_EQ(e.Saved, 1);
        EXPECT_GT(e.ImageID, 0);
        EXPECT_TRUE(fs::exists(e.FileName)) << e.FileName;
        EXPECT_EQ(e.ShowFile, e.FileName);
        EXPECT_FALSE(e.ImageUID.empty());
    }
    // One result row per added sketch, none for the refused one.
    EXPECT_EQ(printRows(), 2);
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{storeFailedText((in / "b.jpg").string())});
}

TEST_F(ImageTransferTest, EditedSketchIsStoredAgainOnlyAfterTheProgramEnded) {
    // Its blank only matters for the refused store below; the program run uses the plain name.
    const fs::path sketch = file(pool, "my sketch.bmp", "drawing\n");
    const fs::path plain = file(pool, "s.bmp", "drawing\n");
    SketchProgramRun run;
    bool ended = false;
    // KADRIX_FAKE_PAINT names the fake drawing program; judging by the check below, it appends the
    // line edited to the file it is given.
    ASSERT_TRUE(run.start(splitSketchCommandLine(KADRIX_FAKE_PAINT, plain.string()),
                          [&] { ended = true; }));
    // Refused while the first run counts as running.
    EXPECT_FALSE(run.start(splitSketchCommandLine(KADRIX_FAKE_PAINT, plain.string()), {}));
    QElapsedTimer clock;
    clock.start();
    // ended comes through the finished signal, so events must be pumped; 10 s caps the wait.
    while (!ended && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ended);
    std::ifstream edited(plain);
    std::string first, second;
    std::getline(edited, first);
    std::getline(edited, second);
    EXPECT_EQ(second, "edited");

    EXPECT_TRUE(transfer.StoreEditedSketch(plain.string()));
    ASSERT_EQ(door->requests.size(), 1u);
    const VariantArray& request = door->requests[0];
    // For a re-stored sketch these slots carry -1, the UID is empty and the type follows the
    // extension.
    for (int s : {14, 22, 23, 27, 28, 32, 33, 34, 35}) EXPECT_EQ(slot(request, s), "-1") << s;
    EXPECT_EQ(slot(request, image_slot::ImageUID), "");
    EXPECT_EQ(slot(request, image_slot::FileType), "bmp");

    // A refused store is told.
    door->storeAnswers = {7};
    EXPECT_FALSE(transfer.StoreEditedSketch(sketch.string()));
    EXPECT_EQ(prompts->texts(), std::vector<std::string>{storeFailedText(sketch.string())});

    // A program that does not exist starts nothing.
    EXPECT_FALSE(run.start(splitSketchCommandLine("/nonexistent/paint", plain.string()), {}));
}
