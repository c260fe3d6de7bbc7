/*
 * Drives the settings dialog and the main window's loading of module settings against the clinical
 * fixture. The tests check which store section values come from and how stored text is converted.
 * They also check how OK, Cancel and Escape treat the dialog's controls, and how folder choices
 * are reported to a grabber window. FailingService wraps a host automation object so that chosen
 * operations throw while a shared flag is set. failIn registers such a wrapper for a class before
 * the window is created, so objects made later can be made to fail on demand. Modal questions go
 * to the fixture's prompts handler, which records them and answers folder choosers with pushed
 * paths.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "ClinicalFixture.h"
#include "kadrix/clinical/host_messages.h"
#include "kadrix/platform/class_registry.h"
#include "kadrix/platform/message_window.h"

using namespace kadrix;
using namespace kadrix::testing;
using clinical::frmKadrix;

using Settings = ClinicalTest;

namespace {

// A host service whose named operations fail while `failing` is set; everything else goes to
// the real one.
class FailingService : public platform::AutomationObject {
  public:
    // Keeps the real object to forward to, the names that should fail, and a flag shared with
    // failIn's caller. Because the flag is shared, the test can switch failures on and off after
    // the wrapper exists.
    FailingService(platform::ObjectRef real, std::vector<std::string> operations,
                   std::shared_ptr<bool> failing)
        : real_(std::move(real)),
          operations_(std::move(operations)),
          failing_(std::move(failing)) {}
    // Reports the wrapped object's class name, so the thrown error names the same class as a real
    // failure would.
    std::string className() const override { return real_->className(); }
    platform::Variant invoke(std::string_view name, platform::CallKind kind,
                             std::vector<platform::Variant>& args) override {
        // Each call is checked against every listed operation, but only while the flag is set.
        // Names are compared through platform::sameName rather than ==. A match throws
        // AutomationError carrying "the host is away", the text the handlers' warnings are later
        // searched for. Any other call, and every call while the flag is clear, is forwarded with
        // its arguments unchanged.
        for (const std::string& operation : operations_)
            if (*failing_ && platform::sameName(name, operation))
                throw platform::AutomationError(className(), operation, "the host is away");
        return real_->invoke(name, kind, args);
    }

  private:
    platform::ObjectRef real_;
    std::vector<std::string> operations_;
    std::shared_ptr<bool> failing_;
};

// From now on the class's services fail in `operations` while the flag is set.
std::shared_ptr<bool> failIn(const char* classId, std::vector<std::string> operations) {
    // The flag starts false, so creating the window and loading settings work normally until the
    // test sets it.
    auto failing = std::make_shared<bool>(false);
    // The real object is created before the class is re-registered, so the wrapper forwards to the
    // original implementation and not to another wrapper.
    platform::ObjectRef real = *platform::createObject(classId);
    // The lambda copies the real object, the names and the shared_ptr. Every object created for
    // classId from now on therefore shares one real object and one flag.
    platform::registerClass(
        classId, [=] { return std::make_shared<FailingService>(real, operations, failing); });
    return failing;
}

}  // namespace

// The module section has FixWidth but no UseFixWidth, so loading takes width and temp path from
// Images\Default instead. The thumbnail width then follows that value (200).
TEST_F(Settings, AModuleSectionWithoutUseFixWidthIsIgnored) {
    storeSetting("Images\\Default", "FixWidth", "200");
    storeSetting("Images\\Default", "TempPath", "/shared/pool");
    storeSetting("Images\\RIS", "FixWidth", "300");  // every key but UseFixWidth
    CreateKadrix(0);
    EXPECT_EQ(frmKadrix->settings().fixWidth, "200");
    EXPECT_EQ(frmKadrix->settings().tempPath, "/shared/pool");
    EXPECT_EQ(frmKadrix->mainList.thumbnailWidth, 200);

    // OK writes the whole module section, including UseFixWidth "0". From then on the module
    // section is read, so its FixWidth 333 wins on reload.
    frmKadrix->SettingsWindow->okClicked();  // saving writes the module section
    EXPECT_EQ(storedSetting("Images\\RIS", "UseFixWidth"), "0");
    storeSetting("Images\\RIS", "FixWidth", "333");
    frmKadrix->loadSettings();
    EXPECT_EQ(frmKadrix->settings().fixWidth, "333");
}

// With nothing stored, defaults apply: width 150, scale 0.75, a one-second period and the .Avi|
// type. The temp folder defaults to POOL under the test root's data/kadrix, and loading creates it
// along with DownImage. The all-images action stays hidden because only-printed images is off.
TEST_F(Settings, ANewSystemReadsDefaultsEverywhere) {
    CreateKadrix(0);
    const clinical::ModuleSettings v = frmKadrix->settings();
    EXPECT_EQ(v.fixWidth, "150");
    EXPECT_EQ(v.showScale, "0.75");
    EXPECT_EQ(v.timerAutoResfresh, "1");
    EXPECT_EQ(v.movFileType, ".Avi|");
    EXPECT_EQ(v.tempPath, (root_ / "data/kadrix/POOL").string());
    EXPECT_TRUE(fs::is_directory(root_ / "data/kadrix/POOL"));
    EXPECT_TRUE(fs::is_directory(root_ / "data/kadrix/DownImage"));
    EXPECT_FALSE(frmKadrix->allImagesAction()->isVisible());
}

// The period "abc" gives an enabled one-second timer. The dialog shows "1", with its edit enabled
// because AutoResfresh is on.
TEST_F(Settings, TimerPeriodThatIsNoNumberLoadsAsOneSecond) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    storeSetting("Images\\RIS", "AutoResfresh", "1");
    storeSetting("Images\\RIS", "TimerAutoResfresh", "abc");
    CreateKadrix(0);
    EXPECT_TRUE(frmKadrix->refreshTimer().enabled());
    EXPECT_EQ(frmKadrix->refreshTimer().interval(), 1000);
    EXPECT_EQ(frmKadrix->SettingsWindow->edtRefrshTimer->text(), "1");
    EXPECT_TRUE(frmKadrix->SettingsWindow->edtRefrshTimer->isEnabled());
}

// CDWriter is an index into the session's drive list, so 1 selects the second drive. Index 3 is
// past the two drives, so neither the combo box nor the loaded cdWriter moves from 1.
TEST_F(Settings, AStoredDriveBeyondTheListLeavesTheSelection) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    frmKadrix->session.setDrives({"E:\\ (first)", "F:\\ (second)"});
    storeSetting("Images\\RIS", "CDWriter", "1");
    frmKadrix->loadSettings();
    EXPECT_EQ(dialog.cboDiscPath->currentIndex(), 1);
    storeSetting("Images\\RIS", "CDWriter", "3");  // two drives listed
    frmKadrix->loadSettings();
    EXPECT_EQ(dialog.cboDiscPath->currentIndex(), 1) << "the selection stays";
    EXPECT_EQ(frmKadrix->settings().cdWriter, 1);
}

// OnlyShowPrintImage "1" shows the all-images action, which the default case above leaves hidden.
TEST_F(Settings, OnlyPrintedImagesShowTheAllImagesMenu) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    storeSetting("Images\\RIS", "OnlyShowPrintImage", "1");
    CreateKadrix(0);
    EXPECT_TRUE(frmKadrix->allImagesAction()->isVisible());
}

// Cancel puts back what was loaded: AutoSave unticked, width 180, fixed width ticked. It stores
// nothing, so AutoSave is still unset and reads as empty text, while FixWidth keeps 180.
TEST_F(Settings, CancelRestoresTheControlsAndSavesNothing) {
    storeSetting("Images\\RIS", "UseFixWidth", "1");
    storeSetting("Images\\RIS", "FixWidth", "180");
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    dialog.ckAutoSave->setChecked(true);
    dialog.edtFixWidth->setText("99");
    dialog.cbFixedWidth->setChecked(false);
    dialog.sBtnCancel->click();
    EXPECT_FALSE(dialog.ckAutoSave->isChecked());
    EXPECT_EQ(dialog.edtFixWidth->text(), "180");
    EXPECT_TRUE(dialog.cbFixedWidth->isChecked());
    EXPECT_EQ(storedSetting("Images\\RIS", "AutoSave"), "");
    EXPECT_EQ(storedSetting("Images\\RIS", "FixWidth"), "180");
}

// The drive list holds at least the burner library's image drive, the first one selected.
TEST_F(Settings, OkSavesEveryKeyWithItsConversions) {
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    dialog.ckAutoSave->setChecked(true);
    dialog.sChkDefaultSave->setChecked(false);
    dialog.edtRefrshTimer->setText("x");
    dialog.edtFixWidth->setText("");
    dialog.edtShowScale->setText("0.5");
    dialog.clbMovieFileType->item(3)->setCheckState(Qt::Checked);
    // The table gives each key's stored text after OK, converted values included. The empty width
    // is stored as 150, and ticking item 3 of the movie list adds .mpg to .Avi. The new movie
    // types also reach the session.
    dialog.sBtnOK->click();
    struct Case {
        const char* key;
        const char* stored;
    } cases[] = {{"AutoSave", "1"},   {"DefaultSave", "1"}, {"TimerAutoResfresh", "1"},
                 {"FixWidth", "150"}, {"ShowScale", "0.5"}, {"MovFileType", ".Avi|.mpg|"},
                 {"CDWriter", "0"},   {"UseFixWidth", "0"}};
    for (const Case& c : cases) EXPECT_EQ(storedSetting("Images\\RIS", c.key), c.stored) << c.key;
    EXPECT_EQ(frmKadrix->session.MovieTypes, ".Avi|.mpg|");
}

// A message window stands in for the grabber, recording every message id it receives and answering
// 0.
TEST_F(Settings, TempFolderChoiceTellsTheGrabber) {
    std::vector<uint32_t> told;
    platform::MessageWindow grabber(nullptr,
                                    [&](const platform::Message& m) -> std::optional<KxLResult> {
                                        told.push_back(m.id);
                                        return 0;
                                    });
    // The grabber's handle goes to CreateKadrix, so the folder messages below are sent to it.
    CreateKadrix(grabber.handle());
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;

    // FolderChoice with 1 marks a synchronising phase. The grabber is still told
    // BeforeTempFolderChoice, but the choice is refused with a prompt and no chooser.
    platform::sendMessage(GetKadrixHandle(), clinical::message::FolderChoice, 1);  // synchronising
    dialog.tempPathClicked();
    EXPECT_EQ(told, std::vector<uint32_t>{clinical::message::BeforeTempFolderChoice});
    EXPECT_EQ(prompts->texts().back(), "同步影像阶段，不能选择目录！");

    told.clear();
    platform::sendMessage(GetKadrixHandle(), clinical::message::FolderChoice, 0);
    // The scripted handler answers the next folder chooser with this path. A path different from
    // the current one is followed by CaptureTargetChanged and shown in the edit.
    prompts->pushPath((root_ / "elsewhere").string());
    dialog.tempPathClicked();
    EXPECT_EQ(told, (std::vector<uint32_t>{clinical::message::BeforeTempFolderChoice,
                                           clinical::message::CaptureTargetChanged}));
    EXPECT_EQ(dialog.sEdtTempPath->text().toStdString(), (root_ / "elsewhere").string());

    told.clear();
    prompts->pushPath((root_ / "elsewhere").string());  // the same folder again: no change
    dialog.tempPathClicked();
    // The same folder chosen again sends only the first message.
    EXPECT_EQ(told, std::vector<uint32_t>{clinical::message::BeforeTempFolderChoice});
}

// While FolderChoice is 1, the export chooser is replaced by an information prompt and the path
// stays as it was. After FolderChoice 0 the pushed path is taken.
TEST_F(Settings, TheExportFolderIsRefusedWhileSynchronising) {
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    const QString before = dialog.tDownPath->text();
    platform::sendMessage(GetKadrixHandle(), clinical::message::FolderChoice, 1);
    dialog.exportPathClicked();
    EXPECT_EQ(prompts->asked().back().kind, platform::ModalQuestion::Kind::Information)
        << "no folder chooser";
    EXPECT_EQ(prompts->texts().back(), "同步影像阶段，不能选择目录！");
    EXPECT_EQ(dialog.tDownPath->text(), before);
    platform::sendMessage(GetKadrixHandle(), clinical::message::FolderChoice, 0);
    prompts->pushPath((root_ / "export").string());
    dialog.exportPathClicked();
    EXPECT_EQ(dialog.tDownPath->text().toStdString(), (root_ / "export").string());
}

// Escape on the shown dialog hides it and undoes the ticked AutoSave box, as Cancel does. Nothing
// is stored.
TEST_F(Settings, EscapeCancelsLikeTheCancelButton) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    dialog.show();
    dialog.ckAutoSave->setChecked(true);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.ckAutoSave->isChecked());
    EXPECT_EQ(storedSetting("Images\\RIS", "AutoSave"), "");
}

// A timer refresh while the dialog is open reloads the settings values but leaves the controls
// alone. The user's unsaved edits therefore survive, and they are what OK stores.
TEST_F(Settings, ARefreshLeavesWhatTheUserTypesInTheOpenDialog) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    dialog.show();
    dialog.edtShowScale->setText("0.5");
    dialog.ckAutoSave->setChecked(true);
    storeSetting("Images\\RIS", "FixWidth", "222");
    frmKadrix->refreshTimerFired();
    EXPECT_EQ(frmKadrix->lastRefreshMode(), clinical::RefreshMode::AllLists)
        << "the timer refreshes every list, so captures appear with only printed images shown";
    EXPECT_EQ(dialog.edtShowScale->text(), "0.5");
    EXPECT_TRUE(dialog.ckAutoSave->isChecked());
    EXPECT_EQ(frmKadrix->settings().fixWidth, "222") << "the value itself is loaded";
    dialog.sBtnOK->click();
    EXPECT_EQ(storedSetting("Images\\RIS", "ShowScale"), "0.5");
    EXPECT_EQ(storedSetting("Images\\RIS", "AutoSave"), "1");
}

// Period 0 leaves the timer disabled even with AutoResfresh on. Storing 100 and reloading enables
// it at 100 × 1000 = 100000 ms.
TEST_F(Settings, AStoredPeriodOfZeroLeavesTheTimerOff) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    storeSetting("Images\\RIS", "AutoResfresh", "1");
    storeSetting("Images\\RIS", "TimerAutoResfresh", "0");
    CreateKadrix(0);
    EXPECT_FALSE(frmKadrix->refreshTimer().enabled());
    storeSetting("Images\\RIS", "TimerAutoResfresh", "100");
    frmKadrix->loadSettings();
    EXPECT_TRUE(frmKadrix->refreshTimer().enabled());
    EXPECT_EQ(frmKadrix->refreshTimer().interval(), 100000);
}

// Stored values longer than the edits' typing limits still load intact: "1000" has four
// characters.
TEST_F(Settings, LengthLimitsApplyToTypingOnly) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    storeSetting("Images\\RIS", "TimerAutoResfresh", "100");
    storeSetting("Images\\RIS", "FixWidth", "1000");
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    EXPECT_EQ(dialog.edtRefrshTimer->text(), "100");
    EXPECT_EQ(dialog.edtFixWidth->text(), "1000");

    // Enables and focuses the edit, puts the cursor at its end and sends one key press with its
    // text, as typing would. This way the edit's input limits apply.
    const auto type = [](QLineEdit* edit, Qt::Key key, const QString& text) {
        edit->setEnabled(true);
        edit->setFocus();
        edit->end(false);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    };
    // At "1000" a typed 5 is refused. Backspace leaves "100", and a further 7 is refused too, so
    // typing stops at three characters.
    type(dialog.edtFixWidth, Qt::Key_5, "5");
    EXPECT_EQ(dialog.edtFixWidth->text(), "1000") << "no longer than it is";
    type(dialog.edtFixWidth, Qt::Key_Backspace, "");
    EXPECT_EQ(dialog.edtFixWidth->text(), "100");
    type(dialog.edtFixWidth, Qt::Key_7, "7");
    EXPECT_EQ(dialog.edtFixWidth->text(), "100") << "three characters typed at most";
    // The period edit accepts two typed characters: "1" plus 2 gives "12", and the 3 is refused.
    dialog.edtRefrshTimer->setText("1");
    type(dialog.edtRefrshTimer, Qt::Key_2, "2");
    type(dialog.edtRefrshTimer, Qt::Key_3, "3");
    EXPECT_EQ(dialog.edtRefrshTimer->text(), "12");

    dialog.edtRefrshTimer->setText("100");
    // OK stores the period as set in code ("100") and the width as left by the key presses
    // ("100").
    dialog.sBtnOK->click();
    EXPECT_EQ(storedSetting("Images\\RIS", "TimerAutoResfresh"), "100");
    EXPECT_EQ(storedSetting("Images\\RIS", "FixWidth"), "100");
}

// Both classes are wrapped before the window is created, so the objects it makes can fail on
// demand. Each handler below must catch the error, show a warning holding its text, and still do
// its usual work.
TEST_F(Settings, AFailingHostServiceIsReportedByEveryHandler) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    const auto baseInfoAway = failIn("Zudi.BaseInfo", {"SysCode"});
    const auto promptAway = failIn("Zudi.Common", {"Prompt"});
    CreateKadrix(0);
    clinical::TfrmManagerSetting& dialog = *frmKadrix->SettingsWindow;
    // Yields the last question's text only when it is a warning, otherwise empty text. A search
    // for the error text then fails whenever no warning was raised.
    const auto lastAlert = [&] {
        const auto asked = prompts->asked();
        return asked.empty() || asked.back().kind != platform::ModalQuestion::Kind::Warning
                   ? std::string()
                   : asked.back().text;
    };

    *baseInfoAway = true;
    // With SysCode failing, Cancel must not throw, must warn and must still hide the dialog.
    // Escape must likewise not throw and still hide it.
    dialog.show();
    EXPECT_NO_THROW(dialog.sBtnCancel->click());
    EXPECT_NE(lastAlert().find("the host is away"), std::string::npos) << lastAlert();
    EXPECT_FALSE(dialog.isVisible()) << "cancel still closes";
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_NO_THROW(QApplication::sendEvent(&dialog, &escape));
    EXPECT_FALSE(dialog.isVisible());
    *baseInfoAway = false;

    *promptAway = true;
    // With Prompt failing during a synchronising phase, the refusal prompt itself throws. Each
    // folder chooser's click must turn that into a warning.
    platform::sendMessage(GetKadrixHandle(), clinical::message::FolderChoice, 1);  // refused
    for (QToolButton* chooser : {dialog.sEdtTempPathButton, dialog.tDownPathButton}) {
        EXPECT_NO_THROW(chooser->click()) << chooser->objectName().toStdString();
        EXPECT_NE(lastAlert().find("the host is away"), std::string::npos)
            << chooser->objectName().toStdString();
    }
}

// The setting action must ask the modal handler for a Window question rather than run the dialog
// on its own.
TEST_F(Settings, TheSettingActionAsksForTheDialogThroughTheModalHandler) {
    storeSetting("Images\\RIS", "UseFixWidth", "0");
    CreateKadrix(0);
    // Were the dialog run past the handler, this closes it so that the test can tell.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // The action is enabled first, because QAction::trigger does nothing on a disabled action.
    frmKadrix->actions->aSetting->setEnabled(true);
    frmKadrix->actions->aSetting->trigger();
    const auto asked = prompts->asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, platform::ModalQuestion::Kind::Window);
}
