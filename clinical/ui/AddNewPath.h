// The new folder dialog `TfrmAddNewPath`: the capture folder window asks it for a folder name,
// typed or built from a patient registered today. Its rules are in capture/NewFolderName and
// capture/CaptureWindowSettings; this wires the controls to them.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "capture/CaptureWindowSettings.h"
#include "kadrix/platform/client_dataset.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QFrame;

namespace kadrix::clinical {

class CommonService;
class DataService;

class TfrmAddNewPath : public QDialog {
    Q_OBJECT
  public:
    // Opens today's patients of `sysCode` and `userId` through `data` (none without it) and
    // comes up in the way of naming used last.
    TfrmAddNewPath(const CommonService& common, const DataService* data, SettingsAccess& store,
                   const std::string& sysCode, const std::string& userId,
                   QWidget* parent = nullptr);
    ~TfrmAddNewPath() override;

    // The name `btnEnter` accepted; empty after a cancel.
    const std::string& resultName() const { return resultName_; }

    void setMode(capture::NamingMode mode);
    capture::NamingMode mode() const { return mode_; }
    // Shows the patients the search text and its column select.
    void search();
    // `btnEnter`: takes the typed or the patient's name and closes, or says why not.
    void enter();

    Q_INVOKABLE int patientRows() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillGrid();

    const CommonService& common_;
    SettingsAccess& store_;
    platform::ClientDataset patients_;
    capture::NamingMode mode_ = capture::NamingMode::Typed;
    std::string resultName_;

    QGroupBox* RadioGroup1;
    QRadioButton* btnManuAdd;
    QLineEdit* edtNewPath;
    QRadioButton* btnAutoAdd;
    QFrame* pnlFindPatNo;
    QRadioButton* rbPatNameSpecll;
    QRadioButton* rbTechNo;
    QRadioButton* rbHospNo;
    QLineEdit* edtFindPatNo;
    QTableWidget* dbgPatList;
    QPushButton* btnEnter;
    QPushButton* btnCancel;
};

// Asks through the modal seam; the name, or empty when the operator cancelled.
std::string AskNewFolderName(const CommonService& common, const DataService* data,
                             SettingsAccess& store, const std::string& sysCode,
                             const std::string& userId);

}  // namespace kadrix::clinical
