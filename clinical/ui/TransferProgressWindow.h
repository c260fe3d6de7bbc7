// The window shown while an export, an import or a copy to the backup folder runs: the caption,
// "3/10" and a bar, and a button that stops the work after the file in hand. It repaints at every
// file, so it stays painted while the work holds the one user-interface thread.
#pragma once

#include <QDialog>

#include "transfer/TransferProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kadrix::clinical {

class TfrmTransferProgress : public QDialog {
  public:
    explicit TfrmTransferProgress(QWidget* parent = nullptr);
    // Follows `progress` from now on: shown from a begin with more than one file, hidden at the
    // finish.
    void follow(TransferProgress& progress);
    QString text() const;

  private:
    void show(const TransferProgress& progress);

    TransferProgress* progress_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QProgressBar* pbTransfer_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

}  // namespace kadrix::clinical
