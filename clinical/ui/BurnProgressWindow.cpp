/*
 * Shows the burn's progress: the window is made on the burner's first progress report, updated on
 * each report and destroyed when the burn returns.
 */
#include "ui/BurnProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include <memory>

#include "burn/BackupBurn.h"

namespace kadrix::clinical {

TfrmBurnProgress::TfrmBurnProgress(QWidget* parent) : QDialog(parent) {
    setObjectName("frmBurnProgress");
    setWindowTitle(QString::fromUtf8("正在刻录"));
    // Nothing to cancel: a burn that started runs to its end.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    lblBurnProgress_ = new QLabel(this);
    lblBurnProgress_->setObjectName("lblBurnProgress");
    pbBurn_ = new QProgressBar(this);
    pbBurn_->setObjectName("pbBurn");
    pbBurn_->setRange(0, 100);
    layout->addWidget(lblBurnProgress_);
    layout->addWidget(pbBurn_);
    setPercent(0);
}

// The label gets the raw percent, while the bar clamps it to 0–100; a report of 120 fills the bar
// to 100.
void TfrmBurnProgress::setPercent(int percent) {
    lblBurnProgress_->setText(QString::fromStdString(burnProgressText(percent)));
    pbBurn_->setValue(std::clamp(percent, 0, 100));
}

QString TfrmBurnProgress::text() const {
    return lblBurnProgress_->text();
}

bool burnWithProgressWindow(BackupBurn& burn, const std::string& backupFolder, QWidget* parent) {
    // Made only on the first report, so a burn that never reports shows no window. The
    // `unique_ptr` deletes it when this function returns.
    std::unique_ptr<TfrmBurnProgress> window;
    return burn.BurnBackupFolder(backupFolder, [&](int32_t percent) {
        if (!window) {
            window = std::make_unique<TfrmBurnProgress>(parent);
            window->show();
        }
        window->setPercent(percent);
        // Paint and keep the host's window alive; the operator's input waits for the burn.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

}  // namespace kadrix::clinical
