// `aSketch` in the module's window: a photograph starts nothing; a sketch image goes to the
// drawing program (the fake one beside this test), the host minimised meanwhile, and it is
// stored again and the host restored only once the program ended.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <fstream>

#include "ClinicalFixture.h"
#include "workstation_demo.h"

using namespace kadrix;
using namespace kadrix::testing;
using clinical::frmKadrix;
namespace fs = std::filesystem;

namespace {

class SketchAction : public ClinicalTest {
  protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        storeSetting("Images\\RIS", "TempPath", (root_ / "pool").string());
        fs::create_directories(root_ / "pool");
        CreateKadrix(0);
        frmKadrix->show();
        frmKadrix->session.SketchProgram = KADRIX_FAKE_PAINT;
    }
    void add(const std::string& name, const std::string& kind) {
        clinical::TImageItemInfo e;
        e.FileName = e.ShowFile = (root_ / "pool" / name).string();
        std::ofstream(e.FileName) << "drawing\n";
        e.Extra2 = kind;
        e.Saved = 1;
        ASSERT_TRUE(frmKadrix->frmImageList->AddEntry(e).ok());
    }
    std::string lastLine(const std::string& name) {
        std::ifstream in(root_ / "pool" / name);
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    }
};

}  // namespace

TEST_F(SketchAction, PhotographStartsNothingSketchImageIsEditedThenStored) {
    QWidget* host = frmKadrix->window();
    EXPECT_FALSE(frmKadrix->sketchAction());  // an empty list

    add("photo.bmp", "");
    add("sketch.bmp", "S");
    frmKadrix->frmImageList->SelectEntry(0);
    EXPECT_FALSE(frmKadrix->sketchAction());
    EXPECT_EQ(lastLine("photo.bmp"), "drawing");
    EXPECT_FALSE(host->isMinimized());

    frmKadrix->frmImageList->SelectEntry(1);
    ASSERT_TRUE(frmKadrix->sketchAction());
    EXPECT_TRUE(host->isMinimized());
    // The window keeps working while the program runs.
    QElapsedTimer clock;
    clock.start();
    while (host->isMinimized() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(host->isMinimized());
    // Stored again after the edit: the archive took the edited file over.
    EXPECT_TRUE(prompts->texts().empty()) << ::testing::PrintToString(prompts->texts());
    EXPECT_FALSE(fs::exists(root_ / "pool" / "sketch.bmp"));
    bool editedInArchive = false;
    for (const auto& f : fs::recursive_directory_iterator(root_ / "site"))
        if (f.is_regular_file() && f.path().extension() == ".bmp") {
            std::ifstream in(f.path());
            std::string first, second;
            std::getline(in, first);
            std::getline(in, second);
            editedInArchive = editedInArchive || (first == "drawing" && second == "edited");
        }
    EXPECT_TRUE(editedInArchive);
}

TEST_F(SketchAction, AProgramThatDoesNotExistStartsNothingAndSaysNothing) {
    frmKadrix->session.SketchProgram = (root_ / "no such paint").string();
    add("sketch.bmp", "S");
    frmKadrix->frmImageList->SelectEntry(0);
    EXPECT_FALSE(frmKadrix->sketchAction());
    EXPECT_FALSE(frmKadrix->window()->isMinimized());
    EXPECT_TRUE(prompts->texts().empty());
}
