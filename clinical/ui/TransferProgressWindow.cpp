#include "ui/TransferProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kadrix::clinical {

TfrmTransferProgress::TfrmTransferProgress(QWidget* parent) : QDialog(parent) {
    setObjectName("frmTransferProgress");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Only this window takes input while the work runs.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    lblCaption_ = new QLabel(this);
    lblCaption_->setObjectName("lblCaption");
    lblCount_ = new QLabel(this);
    lblCount_->setObjectName("lblCount");
    pbTransfer_ = new QProgressBar(this);
    pbTransfer_->setObjectName("pbTransfer");
    pbTransfer_->setRange(0, 100);
    btnCancel_ = new QPushButton(QString::fromUtf8("取消"), this);
    btnCancel_->setObjectName("btnCancel");
    layout->addWidget(lblCaption_);
    layout->addWidget(lblCount_);
    layout->addWidget(pbTransfer_);
    layout->addWidget(btnCancel_);
    connect(btnCancel_, &QPushButton::clicked, this, [this] {
        if (progress_)
            progress_->cancel();
        btnCancel_->setEnabled(false);
    });
}

void TfrmTransferProgress::follow(TransferProgress& progress) {
    progress_ = &progress;
    progress.onChange = [this](const TransferProgress& p) { show(p); };
}

void TfrmTransferProgress::show(const TransferProgress& p) {
    if (!p.running()) {
        hide();
        return;
    }
    // A single file is over before a window could be seen.
    if (p.total() < 2)
        return;
    setWindowTitle(QString::fromStdString(p.caption()));
    lblCaption_->setText(QString::fromStdString(p.caption()));
    lblCount_->setText(QString::fromStdString(p.countText()));
    pbTransfer_->setValue(p.percent());
    if (p.done() == 0)
        btnCancel_->setEnabled(true);
    if (!isVisible())
        QDialog::show();
    // Painting and the operator's click on the button, but no timer: nothing else of the
    // module runs in the middle of the transfer.
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

QString TfrmTransferProgress::text() const {
    return lblCount_->text();
}

}  // namespace kadrix::clinical
