// The small window shown while the backup folder burns: "正在刻录" and the percentage, with a
// bar. It repaints at every report of the burner, so it stays painted through a burn of
// minutes on the one user-interface thread.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;

namespace kadrix::clinical {

class BackupBurn;

class TfrmBurnProgress : public QDialog {
  public:
    explicit TfrmBurnProgress(QWidget* parent = nullptr);
    void setPercent(int percent);
    QString text() const;

  private:
    QLabel* lblBurnProgress_ = nullptr;
    QProgressBar* pbBurn_ = nullptr;
};

// BurnBackupFolder with the progress window shown while the library burns (when it reports
// progress); its result.
bool burnWithProgressWindow(BackupBurn& burn, const std::string& backupFolder,
                            QWidget* parent = nullptr);

}  // namespace kadrix::clinical
