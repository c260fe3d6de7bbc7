// `TfrmSetMeasure`, the calibration dialog: the operator types the real length of the standard
// line in millimetres. The entry's rules are the editor's (`checkStandardEntry`); the dialog's
// prompts go through the host's prompt service.
#pragma once

#include <QDialog>

class QLineEdit;

namespace kadrix::clinical {

class TfrmSetMeasure : public QDialog {
  public:
    explicit TfrmSetMeasure(QWidget* owner);
    // The accepted length, once the dialog closed with OK.
    double GetMeasureLength() const { return length_; }

  private:
    void enterClicked();

    QLineEdit* MeasureLen_ = nullptr;
    double length_ = 0;
};

}  // namespace kadrix::clinical
