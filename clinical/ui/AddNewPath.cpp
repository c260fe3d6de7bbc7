/*
 * Asks the operator for a new folder name, either typed or built from a row of the patient list
 * that the constructor opens through `data`. The constructor builds the controls and routes clicks
 * and Return through `reportingFailures`, so any failure becomes an alert. It then restores the
 * naming mode last saved in `store_`. Key releases in the search box refilter `patients_` and
 * refill the grid, and Down moves focus into it. `enter` validates the name, stores it and
 * accepts. `AskNewFolderName` shows the dialog modally and returns that name, which stays empty
 * unless `enter` accepted.
 */
#include "ui/AddNewPath.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "capture/NewFolderName.h"
#include "kadrix/platform/date_time.h"
#include "kadrix/platform/modal_seam.h"
#include "services/HostServices.h"
#include "storage/Statements.h"
#include "ui/ReportingFailures.h"

namespace kadrix::clinical {

namespace {

// `fromStdString` reads the bytes as UTF-8, so the Chinese captions and patient names keep their
// characters.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The grid's columns: the patient's name, then what the search looks in.
const char* const GridColumns[] = {"姓名", "ApplyNo", "PatNameSpell", "TechNo", "HospNo"};

}  // namespace

// `data` may be null; then `patients_` is never opened and the grid shows only its headers.
TfrmAddNewPath::TfrmAddNewPath(const CommonService& common, const DataService* data,
                               SettingsAccess& store, const std::string& sysCode,
                               const std::string& userId, QWidget* parent)
    : QDialog(parent), common_(common), store_(store) {
    setObjectName("frmAddNewPath");
    setWindowTitle("新增目录");
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(647, 447);

    RadioGroup1 = new QGroupBox("请选择添加目录的方式", this);
    RadioGroup1->setObjectName("RadioGroup1");
    btnManuAdd = new QRadioButton("输入用以生成新目录的文件名", RadioGroup1);
    btnManuAdd->setObjectName("btnManuAdd");
    edtNewPath = new QLineEdit(RadioGroup1);
    edtNewPath->setObjectName("edtNewPath");
    btnAutoAdd = new QRadioButton("从登记病人列表里面选择一个病人，以生成一个新目录", RadioGroup1);
    btnAutoAdd->setObjectName("btnAutoAdd");
    pnlFindPatNo = new QFrame(RadioGroup1);
    pnlFindPatNo->setObjectName("pnlFindPatNo");
    rbPatNameSpecll = new QRadioButton("姓  名", pnlFindPatNo);
    rbPatNameSpecll->setObjectName("rbPatNameSpecll");
    rbPatNameSpecll->setChecked(true);
    rbTechNo = new QRadioButton("影像号", pnlFindPatNo);
    rbTechNo->setObjectName("rbTechNo");
    rbHospNo = new QRadioButton("住院号", pnlFindPatNo);
    rbHospNo->setObjectName("rbHospNo");
    edtFindPatNo = new QLineEdit(pnlFindPatNo);
    edtFindPatNo->setObjectName("edtFindPatNo");
    dbgPatList = new QTableWidget(RadioGroup1);
    dbgPatList->setObjectName("dbgPatList");
    // One whole row at a time and no editing, so `currentRow` in `enter` always names a single
    // patient whose cells are as loaded.
    dbgPatList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPatList->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgPatList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgPatList->verticalHeader()->hide();
    btnEnter = new QPushButton("确定", this);
    btnEnter->setObjectName("btnEnter");
    btnCancel = new QPushButton("取消", this);
    btnCancel->setObjectName("btnCancel");

    auto* search = new QHBoxLayout(pnlFindPatNo);
    for (QWidget* w : {static_cast<QWidget*>(rbPatNameSpecll), static_cast<QWidget*>(rbTechNo),
                       static_cast<QWidget*>(rbHospNo), static_cast<QWidget*>(edtFindPatNo)})
        search->addWidget(w);
    auto* group = new QVBoxLayout(RadioGroup1);
    group->addWidget(btnManuAdd);
    group->addWidget(edtNewPath);
    group->addWidget(btnAutoAdd);
    group->addWidget(pnlFindPatNo);
    // Stretch factor 1 gives the grid all the spare height of the group.
    group->addWidget(dbgPatList, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnEnter);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1, 1);
    layout->addLayout(buttons);

    // Shared by every handler below; `reportingFailures` passes a failure's text here instead of
    // letting it escape the Qt slot.
    const auto alert = [this](const std::string& text) { common_.alert(text); };
    connect(btnManuAdd, &QRadioButton::clicked, this, [this, alert] {
        reportingFailures([&] { setMode(capture::NamingMode::Typed); }, alert);
    });
    connect(btnAutoAdd, &QRadioButton::clicked, this, [this, alert] {
        reportingFailures([&] { setMode(capture::NamingMode::Patient); }, alert);
    });
    connect(btnEnter, &QPushButton::clicked, this,
            [this, alert] { reportingFailures([&] { enter(); }, alert); });
    // Cancel leaves `resultName_` untouched, so `AskNewFolderName` returns an empty name.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the typed name box acts like the OK button.
    connect(edtNewPath, &QLineEdit::returnPressed, this,
            [this, alert] { reportingFailures([&] { enter(); }, alert); });
    // `eventFilter` sees this box's key releases to run the search and move into the grid.
    edtFindPatNo->installEventFilter(this);

    // Everything sits in one guarded block, so a failing `openSql` also skips `fillGrid` and the
    // grid then keeps no headers.
    reportingFailures(
        [&] {
            // `setMode` also writes the mode it was given back to the store, even when nothing
            // changed.
            setMode(capture::readNamingMode(store_));
            if (data)
                data->openSql(sql::patientList(platform::currentDateTime(), sysCode, userId),
                              patients_);
            fillGrid();
        },
        alert);
}

TfrmAddNewPath::~TfrmAddNewPath() = default;

// Checks the radio button of `mode`, enables only that mode's controls and focuses its edit box.
// It also saves the mode so the next dialog opens the same way.
void TfrmAddNewPath::setMode(capture::NamingMode mode) {
    mode_ = mode;
    const bool typed = mode == capture::NamingMode::Typed;
    btnManuAdd->setChecked(typed);
    btnAutoAdd->setChecked(!typed);
    edtNewPath->setEnabled(typed);
    pnlFindPatNo->setEnabled(!typed);
    dbgPatList->setEnabled(!typed);
    (typed ? edtNewPath : edtFindPatNo)->setFocus();
    capture::writeNamingMode(store_, mode);
}

// Acts on the release, so the box already holds the new text when `search` reads it. Down moves
// focus into the grid, and every other key reruns the search. The event is always passed on to
// `QDialog` and never consumed.
bool TfrmAddNewPath::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtFindPatNo && event->type() == QEvent::KeyRelease) {
        reportingFailures(
            [&] {
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down)
                    dbgPatList->setFocus();
                else
                    search();
            },
            [this](const std::string& text) { common_.alert(text); });
    }
    return QDialog::eventFilter(watched, event);
}

// Without an open dataset, for example when no `DataService` was given, the search does nothing.
void TfrmAddNewPath::search() {
    if (!patients_.active())
        return;
    // The old filter is dropped first, so each search starts from the whole list. When `setFilter`
    // refuses the new expression, the grid shows every patient.
    patients_.setFiltered(false);
    patients_.setFilter("");
    // Name is the fallback whenever neither of the other two radio buttons is checked.
    const auto column = rbTechNo->isChecked()   ? sql::PatientSearch::TechNo
                        : rbHospNo->isChecked() ? sql::PatientSearch::HospNo
                                                : sql::PatientSearch::Name;
    // Quotes in the text are doubled, so no search text can break the expression.
    const std::string filter = sql::patientSearchFilter(column, edtFindPatNo->text().toStdString());
    if (patients_.setFilter(filter))
        patients_.setFiltered(true);
    fillGrid();
}

// `clear` also removes the header labels, so they are set again on every fill before any early
// return.
void TfrmAddNewPath::fillGrid() {
    dbgPatList->clear();
    dbgPatList->setColumnCount(static_cast<int>(std::size(GridColumns)));
    QStringList headers;
    for (const char* name : GridColumns) headers << q(name);
    dbgPatList->setHorizontalHeaderLabels(headers);
    dbgPatList->setRowCount(0);
    if (!patients_.active())
        return;
    int row = 0;
    // The grid row advances together with the dataset cursor, so row n holds the n-th record.
    for (patients_.first(); !patients_.eof(); patients_.next(), ++row) {
        dbgPatList->insertRow(row);
        for (int c = 0; c < dbgPatList->columnCount(); ++c) {
            const char* name = GridColumns[c];
            // A column the query did not return shows as an empty cell instead of failing.
            const QString text =
                patients_.hasField(name) ? q(patients_.field(name).asString()) : QString();
            dbgPatList->setItem(row, c, new QTableWidgetItem(text));
        }
    }
    // Selects the first patient, so a fresh list has a selection without a click.
    if (row > 0)
        dbgPatList->selectRow(0);
}

// Exposed to Qt's meta-object system as the grid's current row count, filtered or not.
int TfrmAddNewPath::patientRows() const {
    return dbgPatList->rowCount();
}

// In typed mode a refusal from `typedFolderNameRefusal` is shown and the dialog stays open. In
// patient mode the current row must have cells in column 0 (姓名) and column 1 (ApplyNo), which
// `patientFolderName` combines.
void TfrmAddNewPath::enter() {
    std::string name;
    if (mode_ == capture::NamingMode::Typed) {
        name = edtNewPath->text().toStdString();
        if (const auto refusal = capture::typedFolderNameRefusal(name)) {
            common_.alert(*refusal);
            return;
        }
    } else {
        const int row = dbgPatList->currentRow();
        if (row < 0 || !dbgPatList->item(row, 0) || !dbgPatList->item(row, 1)) {
            common_.alert("没有选择病人");
            return;
        }
        name = capture::patientFolderName(dbgPatList->item(row, 0)->text().toStdString(),
                                          dbgPatList->item(row, 1)->text().toStdString());
    }
    // `resultName_` is set only here, on the accepted path, just before the dialog closes.
    resultName_ = name;
    accept();
}

// The dialog lives on this stack frame, so `resultName` is read after `askModal` returns and
// before the dialog is destroyed.
std::string AskNewFolderName(const CommonService& common, const DataService* data,
                             SettingsAccess& store, const std::string& sysCode,
                             const std::string& userId) {
    TfrmAddNewPath dialog(common, data, store, sysCode, userId);
    platform::ModalQuestion question;
    question.kind = platform::ModalQuestion::Kind::Window;
    question.window = &dialog;
    platform::askModal(question);
    return dialog.resultName();
}

}  // namespace kadrix::clinical
