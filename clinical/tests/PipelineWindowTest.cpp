// The main window's part of the image pipeline: host messages 1100 and 1101 reach the lists,
// the all-images list is made, and message 3025 follows only addresses of listed entries.
#include <QImage>

#include "ClinicalFixture.h"
#include "kadrix/clinical/host_messages.h"
#include "workstation_demo.h"

using namespace kadrix;
using namespace kadrix::testing;
using clinical::frmKadrix;

namespace {

class PipelineWindow : public ClinicalTest {
  protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        storeSetting("Images\\RIS", "UseFixWidth", "0");  // the section holds the settings
        storeSetting("Images\\RIS", "TempPath", (root_ / "pool").string());
        storeSetting("Images\\RIS", "DefaultPrint", "1");
        fs::create_directories(root_ / "pool");
        registerDemoPatient(*site->database(), 1201);
        CreateKadrix(0);
    }
    void capture(const std::string& name) {
        QImage picture(32, 24, QImage::Format_RGB888);
        picture.fill(Qt::darkRed);
        ASSERT_TRUE(picture.save(QString::fromStdString((root_ / "pool" / name).string()), "JPG"));
        frmKadrix->session.CaptureFileName = (root_ / "pool" / name).string();
        platform::sendMessage(GetKadrixHandle(), clinical::message::CaptureFinished);
    }
    int printRows() {
        platform::ClientDataset rows;
        frmKadrix->data->openSql(
            "select ItemResult from Ris_Result where ApplyNo=1201 and ItemCode='Image'", rows);
        return rows.active() ? rows.recordCount() : 0;
    }
};

}  // namespace

TEST_F(PipelineWindow, OpenCaptureSaveAndUnregisterThroughTheWindow) {
    platform::sendMessage(GetKadrixHandle(), clinical::message::OpenExamination, 1201);
    EXPECT_EQ(frmKadrix->session.ApplyNo, 1201);
    EXPECT_EQ(frmKadrix->session.Patient.patName, "张三");
    ASSERT_NE(frmKadrix->frmAllImageList, nullptr);
    EXPECT_EQ(frmKadrix->frmAllImageList->objectName(), "frmAllImageList");

    capture("a.jpg");
    capture("b.jpg");
    ASSERT_EQ(frmKadrix->frmImageList->Count(), 2);
    EXPECT_EQ(frmKadrix->frmImageList->GetEntry(0)->FileName, (root_ / "pool" / "b.jpg").string());

    EXPECT_EQ(frmKadrix->saveImages(), 2);
    EXPECT_EQ(printRows(), 2);
    frmKadrix->refreshImageLists(clinical::RefreshMode::AllLists);
    ASSERT_EQ(frmKadrix->frmImageList->Count(), 2);
    EXPECT_EQ(frmKadrix->frmImageList->GetEntry(0)->Saved, 1);

    // A number that is no listed entry's address is not followed.
    clinical::TImageItemInfo stranger = *frmKadrix->frmImageList->GetEntry(0);
    stranger.IsPrint = false;
    platform::sendMessage(GetKadrixHandle(), clinical::message::PrintMarkChanged,
                          reinterpret_cast<KxWParam>(&stranger));
    platform::sendMessage(GetKadrixHandle(), clinical::message::PrintMarkChanged, 0x10);
    EXPECT_EQ(printRows(), 2);

    // The list's own message for an unticked print box unregisters the stored image.
    clinical::TImageItemInfo entry = *frmKadrix->frmImageList->GetEntry(0);
    entry.IsPrint = false;
    ASSERT_TRUE(frmKadrix->frmImageList->UpdateEntry(0, entry).ok());
    platform::sendMessage(GetKadrixHandle(), clinical::message::PrintMarkChanged,
                          reinterpret_cast<KxWParam>(&frmKadrix->frmImageList->strip().entry(0)));
    EXPECT_EQ(printRows(), 1);

    // Nothing selected: nothing deleted.
    EXPECT_TRUE(frmKadrix->deleteSelectedImages());
    EXPECT_EQ(frmKadrix->frmImageList->Count(), 2);
}
