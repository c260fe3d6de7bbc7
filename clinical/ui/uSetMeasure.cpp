/*
 * A small modal dialog that asks for the standard line's length in millimetres. The constructor
 * lays out one row holding a caption, the entry field and a unit label, with OK and Cancel
 * beneath. OK hands the text to the editor's `checkStandardEntry`. When the check yields a length,
 * the dialog stores it and accepts. Otherwise the dialog stays open, returns focus to the field
 * and shows the check's prompt through the host services. Callers read `GetMeasureLength` only
 * after the dialog was accepted.
 */
#include "ui/uSetMeasure.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

#include "editor/Measurement.h"
#include "services/HostServices.h"

namespace kadrix::clinical {

TfrmSetMeasure::TfrmSetMeasure(QWidget* owner) : QDialog(owner) {
    setObjectName("TfrmSetMeasure");
    setWindowTitle(QString::fromUtf8("自定义标尺长度"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("标尺设置"), this), 0, 0);
    MeasureLen_ = new QLineEdit(this);
    MeasureLen_->setObjectName("MeasureLen");
    layout->addWidget(MeasureLen_, 0, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("毫米"), this), 0, 2);
    auto* btnEnter = new QPushButton(QString::fromUtf8("确定(&O)"), this);
    btnEnter->setObjectName("btnEnter");
    // Being the default button, OK is the one that Return in the line edit presses.
    btnEnter->setDefault(true);
    auto* btnCancel = new QPushButton(QString::fromUtf8("取消(&C)"), this);
    btnCancel->setObjectName("btnCancel");
    // Without this, focusing Cancel would make it the auto-default, and Return would then cancel
    // instead of running the check.
    btnCancel->setAutoDefault(false);
    layout->addWidget(btnEnter, 1, 1);
    layout->addWidget(btnCancel, 1, 2);
    // The exception is caught here because a throw from `enterClicked` (the prompt) must not leave
    // a Qt slot.
    connect(btnEnter, &QPushButton::clicked, this, [this] {
        try {
            enterClicked();
        } catch (const std::exception&) {
            // The prompt could not be shown; the dialog stays open for another try.
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetMeasure::enterClicked() {
    const editor::EntryCheck check = editor::checkStandardEntry(MeasureLen_->text());
    if (check.millimetres) {
        // The length is stored before `accept()`, so it is already set when `exec()` returns to
        // the caller.
        length_ = *check.millimetres;
        accept();
        return;
    }
    // Focus goes back first, and the selection follows, so the operator can retype at once after
    // dismissing the prompt.
    MeasureLen_->setFocus();
    if (check.selectAll)
        MeasureLen_->selectAll();
    moduleServices().common().prompt(check.prompt.toStdString());
}

}  // namespace kadrix::clinical
