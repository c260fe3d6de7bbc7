/*
 * Builds and drives the module's settings dialog. The constructor lays out fixed controls, names
 * each one and wires its signal to a handler method. setValues fills the controls from a
 * ModuleSettings value plus the burner's drive list, and values() reads them back into a fresh
 * value. Closing always passes through done: unless the cancel button or Escape set cancelled_,
 * the host receives values() after the dialog has closed, so OK and the frame's close both save.
 * Handlers that call into the host or a modal chooser run inside reporting, which turns a thrown
 * failure into the host's alert.
 */
#include "ui/ManagerSettingUnit.h"

#include "text/Texts.h"
#include "ui/ReportingFailures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "kadrix/platform/modal_seam.h"

namespace kadrix::clinical {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string s(const QString& text) {
    return text.toStdString();
}

// Every control carries its name, so that scripts and tests find it.
template <typename Control>
Control* named(Control* control, const char* name) {
    // Object names are the lookup keys for the dialog's controls, so renaming one changes what
    // finds it.
    control->setObjectName(name);
    return control;
}

// Digits only, and typing stops at `maxLength` characters. A longer value shown by the program
// (a stored period of 100) stays whole: the widget's own length limit would cut it.
void limitTyping(QLineEdit* edit, int maxLength) {
    // The pattern accepts the empty string, so a field can be cleared completely while typing.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    // Shared by both lambdas so it outlives this call; it always holds the last text the edit
    // actually displayed.
    auto previous = std::make_shared<QString>(edit->text());
    // What the edit shows, which after a refused key is not the text the signal carries.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, previous] { *previous = edit->text(); });
    // textEdited comes from typing only, before textChanged records the new text.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [edit, previous, maxLength](const QString& text) {
                         // For maxLength 2 with "12" shown, typing a third digit gives "123",
                         // longer than 2 and than "12", so "12" is put back. A stored "100" set by
                         // the program is left alone. Deleting from it gives "10", which is not
                         // longer than the previous text and is allowed. So is replacing one
                         // selected digit, because the length stays 3.
                         if (text.size() > maxLength && text.size() > previous->size())
                             edit->setText(*previous);
                     });
}

// A read-only path with its chooser button ("<name>Button").
QLineEdit* pathEdit(QWidget* parent, const char* name, QToolButton*& button) {
    auto* edit = named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    // The button's name is the edit's with "Button" appended, for example edtSketchFileNameButton;
    // the temporary string lives until setObjectName has copied it.
    button = named(new QToolButton(parent), (std::string(name) + "Button").c_str());
    button->setText("...");
    return edit;
}

}  // namespace

TfrmManagerSetting::TfrmManagerSetting(SettingsDialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host) {
    // The single dialog instance is found by this name.
    setObjectName("SettingsWindow");
    setWindowTitle(" 图像管理高级设置");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The layout works within this fixed size; the window cannot be resized by the user.
    setFixedSize(540, 457);

    auto* layout = new QVBoxLayout(this);

    rgSketchOpertion = named(new QGroupBox("外部导入示意图", this), "rgSketchOpertion");
    auto* sketchRow = new QHBoxLayout(rgSketchOpertion);
    sketchChoices = named(new QButtonGroup(this), "sketchChoices");
    // Each radio button's id is its position: 0 for the first caption and 1 for the second.
    // values() stores that id as defaultOpenSckMode, and sketchChoiceClicked tests it against 0
    // and 1.
    for (const char* caption : {"默认打开", "外部程序"}) {
        // Counted before addButton, so the first choice gets index 0 and name rgSketchOpertion0,
        // and the second gets 1 and rgSketchOpertion1.
        const int index = static_cast<int>(sketchChoices->buttons().size());
        auto* choice = named(new QRadioButton(caption, rgSketchOpertion),
                             ("rgSketchOpertion" + std::to_string(index)).c_str());
        sketchChoices->addButton(choice, index);
        sketchRow->addWidget(choice);
    }
    edtSketchFileName = pathEdit(rgSketchOpertion, "edtSketchFileName", edtSketchFileNameButton);
    sketchRow->addWidget(edtSketchFileName, 1);
    sketchRow->addWidget(edtSketchFileNameButton);
    layout->addWidget(rgSketchOpertion);

    auto* paths = new QGridLayout;
    sEdtTempPath = pathEdit(this, "sEdtTempPath", sEdtTempPathButton);
    tDownPath = pathEdit(this, "tDownPath", tDownPathButton);
    paths->addWidget(new QLabel("暂存路径", this), 0, 0);
    paths->addWidget(sEdtTempPath, 0, 1);
    paths->addWidget(sEdtTempPathButton, 0, 2);
    paths->addWidget(new QLabel("导出路径", this), 1, 0);
    paths->addWidget(tDownPath, 1, 1);
    paths->addWidget(tDownPathButton, 1, 2);
    layout->addLayout(paths);

    auto* options = new QGridLayout;
    const auto box = [&](const char* name, const char* caption, int row, int column) {
        auto* check = named(new QCheckBox(caption, this), name);
        options->addWidget(check, row, column);
        return check;
    };
    ckAutoSave = box("ckAutoSave", "自动保存图象", 0, 0);
    sChkDefaultPrint = box("sChkDefaultPrint", "默认选中打印", 0, 1);
    sChkDefaultSave = box("sChkDefaultSave", "默认选中保存", 0, 2);
    sckbAutoRefresh = box("sckbAutoRefresh", "自动刷新", 1, 0);
    edtRefrshTimer = named(new QLineEdit(this), "edtRefrshTimer");
    // The refresh period is limited to two typed digits. When editing finishes, refreshPeriodLeft
    // replaces the text with what raisedRefreshPeriod returns.
    limitTyping(edtRefrshTimer, 2);
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(edtRefrshTimer);
    periodRow->addWidget(new QLabel("秒(最小3秒)", this));
    options->addLayout(periodRow, 1, 1);
    edtShowScale = named(new QLineEdit(this), "edtShowScale");
    // Any number the double validator accepts, so unlike the two digit-only fields this one can
    // hold a decimal point.
    edtShowScale->setValidator(new QDoubleValidator(edtShowScale));
    edtShowScale->setToolTip("图像列表中的比例尺（高度/宽度）");
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel("显示比例", this));
    scaleRow->addWidget(edtShowScale);
    options->addLayout(scaleRow, 1, 2);
    cbFixedWidth = box("cbFixedWidth", "固定尺寸", 2, 0);
    edtFixWidth = named(new QLineEdit(this), "edtFixWidth");
    // The fixed width allows up to three typed digits.
    limitTyping(edtFixWidth, 3);
    options->addWidget(edtFixWidth, 2, 1);
    sChkIsShape = box("sChkIsShape", "示意图使用方块标识位置", 3, 0);
    ckShowScketchMap = box("ckShowScketchMap", "显示示意图", 3, 1);
    ckShowImageCaption = box("ckShowImageCaption", "显示图注", 3, 2);
    ckOnlyShowPrintImage = box("ckOnlyShowPrintImage", "图像列表中只显示打印图像", 4, 0);
    ckStayOnBottom = box("ckStayOnBottom", "图像列表中显示在底部", 4, 1);
    chkShowDcmFile = box("chkShowDcmFile", "显示Dcm图像", 4, 2);
    chkDoubleBuff = box("chkDoubleBuff", "静态刷新", 5, 0);
    chkTifToJPG = box("chkTifToJPG", "将TIF图像转化为JPG格式", 5, 1);
    chkUseImgCache = box("chkUseImgCache", "启用图像采集缓存功能", 5, 2);
    layout->addLayout(options);

    auto* lower = new QHBoxLayout;
    auto* movies = new QGroupBox("动态文件关联", this);
    auto* moviesLayout = new QVBoxLayout(movies);
    clbMovieFileType = named(new QListWidget(movies), "clbMovieFileType");
    // One checkable item per movie type, in the order movieTypeChoices gives them. values() and
    // setValues map items to the ticked vector by this same index.
    for (const std::string& type : movieTypeChoices()) {
        auto* item = new QListWidgetItem(q(type), clbMovieFileType);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    moviesLayout->addWidget(clbMovieFileType);
    lower->addWidget(movies);
    auto* disc = new QGroupBox("刻录光盘格式", this);
    auto* discLayout = new QGridLayout(disc);
    discLayout->addWidget(new QLabel("刻录光驱", disc), 0, 0);
    cboDiscPath = named(new QComboBox(disc), "cboDiscPath");
    discLayout->addWidget(cboDiscPath, 0, 1);
    radDVD = named(new QRadioButton("DVD", disc), "radDVD");
    radCD = named(new QRadioButton("CD", disc), "radCD");
    // CD starts checked.
    radCD->setChecked(true);
    discLayout->addWidget(radDVD, 1, 0);
    discLayout->addWidget(radCD, 1, 1);
    lblWarning = named(new QLabel("不可用，缺少DiscBurn.dll或者nero6.6", disc), "lblWarning");
    // Hidden until setBurnerAvailable(false) shows it in place of the drive list and the two disc
    // buttons.
    lblWarning->hide();
    discLayout->addWidget(lblWarning, 2, 0, 1, 2);
    lower->addWidget(disc);
    layout->addLayout(lower);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    sBtnOK = named(new QPushButton("确定", this), "sBtnOK");
    sBtnCancel = named(new QPushButton("取消", this), "sBtnCancel");
    buttons->addWidget(sBtnOK);
    buttons->addWidget(sBtnCancel);
    layout->addLayout(buttons);

    // idClicked comes only from a user click, so checking a button in setValues does not run this.
    // showEvent runs the handler once for that reason.
    connect(sketchChoices, &QButtonGroup::idClicked, this, [this] { sketchChoiceClicked(); });
    connect(edtSketchFileNameButton, &QToolButton::clicked, this, [this] { programPathClicked(); });
    // clicked, not toggled, so setValues's setChecked does not fire it; setValues sets the period
    // edit's enabled state itself.
    connect(sckbAutoRefresh, &QCheckBox::clicked, this, [this] { autoRefreshClicked(); });
    // Runs when Enter is pressed or focus leaves the edit, so the period is normalised once per
    // edit rather than on each key.
    connect(edtRefrshTimer, &QLineEdit::editingFinished, this, [this] { refreshPeriodLeft(); });
    connect(sEdtTempPathButton, &QToolButton::clicked, this, [this] { tempPathClicked(); });
    connect(tDownPathButton, &QToolButton::clicked, this, [this] { exportPathClicked(); });
    // Tells the host whether the newly chosen entry has non-empty text. setValues blocks this
    // signal while it refills the list.
    connect(cboDiscPath, &QComboBox::currentIndexChanged, this,
            [this] { reporting([this] { host_.driveChanged(!driveText().empty()); }); });
    connect(sBtnOK, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(sBtnCancel, &QPushButton::clicked, this, [this] { cancelClicked(); });
}

ModuleSettings TfrmManagerSetting::values() const {
    ModuleSettings v;
    // With no choice checked, checkedId is -1, which is saved as 0, the first choice.
    v.defaultOpenSckMode = sketchChoices->checkedId() < 0 ? 0 : sketchChoices->checkedId();
    v.openSckProgame = s(edtSketchFileName->text());
    v.isShape = sChkIsShape->isChecked();
    v.showScketchMap = ckShowScketchMap->isChecked();
    v.showImageCaption = ckShowImageCaption->isChecked();
    v.showDcm = chkShowDcmFile->isChecked();
    v.tempPath = s(sEdtTempPath->text());
    v.defaultDownImagePath = s(tDownPath->text());
    v.tifToJpg = chkTifToJPG->isChecked();
    v.autoSave = ckAutoSave->isChecked();
    v.defaultSave = sChkDefaultSave->isChecked();
    v.defaultPrint = sChkDefaultPrint->isChecked();
    v.autoResfresh = sckbAutoRefresh->isChecked();
    v.doubleBuff = chkDoubleBuff->isChecked();
    // The period, scale and fixed width are handed over as text, exactly as shown in their edits.
    v.timerAutoResfresh = s(edtRefrshTimer->text());
    v.showScale = s(edtShowScale->text());
    v.fixWidth = s(edtFixWidth->text());
    v.useFixWidth = cbFixedWidth->isChecked();
    v.useImgCache = chkUseImgCache->isChecked();
    // The drive is stored as its list index; -1 when nothing is selected.
    v.cdWriter = cboDiscPath->currentIndex();
    v.onlyShowPrintImage = ckOnlyShowPrintImage->isChecked();
    v.stayOnBottom = ckStayOnBottom->isChecked();
    // One flag per list item, in list order, for movieTypesText.
    std::vector<bool> ticked;
    for (int i = 0; i < clbMovieFileType->count(); ++i)
        ticked.push_back(clbMovieFileType->item(i)->checkState() == Qt::Checked);
    v.movFileType = movieTypesText(ticked);
    return v;
}

void TfrmManagerSetting::setValues(const ModuleSettings& v,
                                   const std::vector<std::string>& drives) {
    // An id with no button (for example 5, or -1) leaves whichever choice was checked before.
    if (auto* choice = sketchChoices->button(v.defaultOpenSckMode))
        choice->setChecked(true);
    edtSketchFileName->setText(q(v.openSckProgame));
    sChkIsShape->setChecked(v.isShape);
    ckShowScketchMap->setChecked(v.showScketchMap);
    ckShowImageCaption->setChecked(v.showImageCaption);
    chkShowDcmFile->setChecked(v.showDcm);
    sEdtTempPath->setText(q(v.tempPath));
    tDownPath->setText(q(v.defaultDownImagePath));
    chkTifToJPG->setChecked(v.tifToJpg);
    ckAutoSave->setChecked(v.autoSave);
    sChkDefaultSave->setChecked(v.defaultSave);
    sChkDefaultPrint->setChecked(v.defaultPrint);
    sckbAutoRefresh->setChecked(v.autoResfresh);
    chkDoubleBuff->setChecked(v.doubleBuff);
    edtRefrshTimer->setText(q(v.timerAutoResfresh));
    // The period edit is enabled only when auto refresh is on, matching what autoRefreshClicked
    // does after a click.
    edtRefrshTimer->setEnabled(v.autoResfresh);
    edtShowScale->setText(q(v.showScale));
    edtFixWidth->setText(q(v.fixWidth));
    cbFixedWidth->setChecked(v.useFixWidth);
    chkUseImgCache->setChecked(v.useImgCache);
    {
        const QSignalBlocker quiet(cboDiscPath);  // a load runs the drive handling itself
        // The blocker restores the combo's signals when this block ends, after the list and
        // selection are in place.
        cboDiscPath->clear();
        for (const std::string& d : drives) cboDiscPath->addItem(q(d));
        // An index past the list selects nothing: a cdWriter of 3 with two drives gives -1.
        cboDiscPath->setCurrentIndex(v.cdWriter < cboDiscPath->count() ? v.cdWriter : -1);
    }
    ckOnlyShowPrintImage->setChecked(v.onlyShowPrintImage);
    ckStayOnBottom->setChecked(v.stayOnBottom);
    // Indexed without a bounds check, so tickedMovieTypes must return at least one flag per list
    // item.
    const std::vector<bool> ticked = tickedMovieTypes(v.movFileType);
    for (int i = 0; i < clbMovieFileType->count(); ++i)
        clbMovieFileType->item(i)->setCheckState(ticked[static_cast<size_t>(i)] ? Qt::Checked
                                                                                : Qt::Unchecked);
}

void TfrmManagerSetting::setBurnerAvailable(bool available) {
    // The drive list and both disc buttons are shown together, and the warning only when they are
    // hidden.
    cboDiscPath->setVisible(available);
    radDVD->setVisible(available);
    radCD->setVisible(available);
    lblWarning->setVisible(!available);
}

std::string TfrmManagerSetting::driveText() const {
    return s(cboDiscPath->currentText());
}

void TfrmManagerSetting::showEvent(QShowEvent* event) {
    // Brings the enabled states in line with the checked sketch choice before the dialog appears,
    // since setValues checks it without any click signal.
    sketchChoiceClicked();
    QDialog::showEvent(event);
}

void TfrmManagerSetting::sketchChoiceClicked() {
    const int choice = sketchChoices->checkedId();
    // With no choice checked, the enabled states stay as they were.
    if (choice < 0)
        return;
    // Choice 0 enables only the shape box; choice 1 enables only the program path and its button.
    sChkIsShape->setEnabled(choice == 0);
    edtSketchFileName->setEnabled(choice == 1);
    edtSketchFileNameButton->setEnabled(choice == 1);
}

void TfrmManagerSetting::programPathClicked() {
    reporting([&] {
        platform::ModalQuestion question;
        question.kind = platform::ModalQuestion::Kind::OpenFile;
        question.text = "打开示意图的程序";
        question.filter = "打开示意图的程序 (*)";
        // The chooser opens at the program currently shown.
        question.initial = s(edtSketchFileName->text());
        const platform::ModalAnswer answer = platform::askModal(question);
        // A cancelled or empty answer leaves the path as it was.
        if (answer.accepted && !answer.text.empty())
            edtSketchFileName->setText(q(answer.text));
    });
}

void TfrmManagerSetting::autoRefreshClicked() {
    edtRefrshTimer->setEnabled(sckbAutoRefresh->isChecked());
}

void TfrmManagerSetting::refreshPeriodLeft() {
    // The shown text becomes what raisedRefreshPeriod makes of it, so a value the helper raises is
    // visible to the user before the dialog is saved.
    edtRefrshTimer->setText(q(raisedRefreshPeriod(s(edtRefrshTimer->text()))));
}

std::optional<std::string> TfrmManagerSetting::chosenFolder(const char* text,
                                                            const QLineEdit* current) {
    // When the host refuses, the user is told through prompt and no chooser opens.
    if (!host_.folderChoiceAllowed()) {
        host_.prompt("同步影像阶段，不能选择目录！");
        return std::nullopt;
    }
    platform::ModalQuestion question;
    question.kind = platform::ModalQuestion::Kind::ChooseFolder;
    question.text = text;
    // The chooser always opens at the desktop, whatever path the edit holds.
    question.initial = s(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    const platform::ModalAnswer answer = platform::askModal(question);
    // A cancel, an empty answer, or the folder already shown yields nullopt, so the caller neither
    // rewrites the edit nor notifies the host. Both sides are compared after trimmed().
    if (!answer.accepted || answer.text.empty() ||
        trimmed(answer.text) == trimmed(s(current->text())))
        return std::nullopt;
    return answer.text;
}

void TfrmManagerSetting::tempPathClicked() {
    reporting([&] {
        // Runs before chosenFolder asks folderChoiceAllowed, and runs whether or not a folder is
        // then chosen.
        host_.beforeTempFolderChoice();
        if (const auto folder = chosenFolder("请选择图像临时存储路径", sEdtTempPath)) {
            sEdtTempPath->setText(q(*folder));
            // The host hears of a change only when a different folder was actually put in the
            // edit.
            host_.tempFolderChanged();
        }
    });
}

void TfrmManagerSetting::exportPathClicked() {
    reporting([&] {
        if (const auto folder = chosenFolder("请选择图像导出存储路径", tDownPath))
            tDownPath->setText(q(*folder));
    });
}

void TfrmManagerSetting::okClicked() {
    // Cleared here because the one dialog instance is reused. An earlier cancel must not turn this
    // OK into a close without saving.
    cancelled_ = false;
    accept();
}

void TfrmManagerSetting::cancelClicked() {
    // The dialog closes even when the settings could not be loaded again.
    reporting([&] { host_.settingsCancelled(); });
    // Set before reject, because reject goes through done, which reads the flag.
    cancelled_ = true;
    reject();
}

void TfrmManagerSetting::keyPressEvent(QKeyEvent* event) {
    // Escape is the cancel button; the frame's close stays a close that saves.
    if (event->key() == Qt::Key_Escape) {
        // Escape goes through the same path as the cancel button, so the host reloads the settings
        // and done does not save.
        cancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmManagerSetting::done(int result) {
    // Only the cancel button sets the flag: closing by the frame saves, as OK does.
    const bool save = !cancelled_;
    // The base done closes the dialog first; the host gets the values afterwards, read from
    // controls that still exist.
    QDialog::done(result);
    if (save)
        reporting([&] { host_.settingsAccepted(values()); });
}

void TfrmManagerSetting::reporting(const std::function<void()>& work) {
    // Every handler failure ends in the host's alert; reportingFailures also swallows a failure
    // raised by alert itself.
    reportingFailures(work, [this](const std::string& text) { host_.alert(text); });
}

}  // namespace kadrix::clinical
