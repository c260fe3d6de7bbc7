// The settings dialog. Its one instance, `SettingsWindow`, lives with the main window. It shows a
// copy of the module's settings value and hands the edited copy back on OK; nothing reads
// settings out of its controls otherwise.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/ModuleSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kadrix::clinical {

// What the dialog asks of the main window.
class SettingsDialogHost {
  public:
    virtual ~SettingsDialogHost() = default;
    // Asks the host to finish synchronising before a temp folder is chosen (message 1096).
    virtual void beforeTempFolderChoice() = 0;
    virtual bool folderChoiceAllowed() const = 0;
    // The temp folder changed (message 1102 to the grabber).
    virtual void tempFolderChanged() = 0;
    virtual void prompt(const std::string& text) = 0;
    // A failure the dialog's handlers report instead of letting it leave a slot.
    virtual void alert(const std::string& text) = 0;
    virtual void driveChanged(bool driveChosen) = 0;
    // Cancel: the settings are loaded again and the dialog shows them.
    virtual void settingsCancelled() = 0;
    // The dialog closed with OK: save the values, refresh, lay out the capture target.
    virtual void settingsAccepted(const ModuleSettings& values) = 0;
};

class TfrmManagerSetting : public QDialog {
  public:
    explicit TfrmManagerSetting(SettingsDialogHost& host, QWidget* parent = nullptr);

    // The controls' values as settings, and a copy of the value with the burner's drives shown.
    ModuleSettings values() const;
    void setValues(const ModuleSettings& values, const std::vector<std::string>& drives);

    // The drive list, or the warning when the burner library is missing.
    void setBurnerAvailable(bool available);
    std::string driveText() const;

    bool cancelled() const { return cancelled_; }

    // The handlers, reachable for the main window and tests.
    void sketchChoiceClicked();
    void programPathClicked();
    void autoRefreshClicked();
    void refreshPeriodLeft();
    void tempPathClicked();
    void exportPathClicked();
    void okClicked();
    void cancelClicked();

    QCheckBox* ckAutoSave = nullptr;
    QCheckBox* sChkDefaultPrint = nullptr;
    QCheckBox* sChkDefaultSave = nullptr;
    QCheckBox* sckbAutoRefresh = nullptr;
    QLineEdit* edtRefrshTimer = nullptr;
    QLineEdit* edtShowScale = nullptr;
    QCheckBox* cbFixedWidth = nullptr;
    QLineEdit* edtFixWidth = nullptr;
    QCheckBox* sChkIsShape = nullptr;
    QCheckBox* ckShowScketchMap = nullptr;
    QCheckBox* ckShowImageCaption = nullptr;
    QCheckBox* ckOnlyShowPrintImage = nullptr;
    QCheckBox* ckStayOnBottom = nullptr;
    QCheckBox* chkShowDcmFile = nullptr;
    QCheckBox* chkDoubleBuff = nullptr;
    QCheckBox* chkTifToJPG = nullptr;
    QCheckBox* chkUseImgCache = nullptr;
    QGroupBox* rgSketchOpertion = nullptr;
    QButtonGroup* sketchChoices = nullptr;
    QLineEdit* edtSketchFileName = nullptr;
    QToolButton* edtSketchFileNameButton = nullptr;
    QLineEdit* sEdtTempPath = nullptr;
    QToolButton* sEdtTempPathButton = nullptr;
    QLineEdit* tDownPath = nullptr;
    QToolButton* tDownPathButton = nullptr;
    QListWidget* clbMovieFileType = nullptr;
    QComboBox* cboDiscPath = nullptr;
    QRadioButton* radDVD = nullptr;
    QRadioButton* radCD = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* sBtnOK = nullptr;
    QPushButton* sBtnCancel = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    // Runs a handler's work; a failure is reported through the host's alert.
    void reporting(const std::function<void()>& work);
    // The folder the user chooses, unless folder choice is refused or it is the current one.
    std::optional<std::string> chosenFolder(const char* text, const QLineEdit* current);

    SettingsDialogHost& host_;
    bool cancelled_ = false;
};

}  // namespace kadrix::clinical
