// The runner against a small window of real widgets and a fake thumbnail list that keeps the
// list contract, run from the event loop as the program runs it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <gtest/gtest.h>

#include "WorkstationScript.h"
#include "kadrix/platform/modal_seam.h"

namespace kadrix::workstation {
namespace {
using platform::ModalQuestion;

// Three cells side by side, each with a print and a save box; it records what the mouse did.
class FakeList : public QWidget {
    Q_OBJECT
  public:
    // The object name is how scripts find this widget. The fixed 320x110 size holds all three
    // cells (x up to 290) and the boxes below them (y 85 to 100), so each rectangle the contract
    // reports lies inside the widget.
    explicit FakeList(QWidget* parent) : QWidget(parent) {
        setObjectName("frmImageList");
        setFixedSize(320, 110);
    }
    // These Q_INVOKABLE methods form the list contract: the runner calls them by name, and a
    // widget without entryCount() is refused, as the lblResult failure case shows.
    Q_INVOKABLE int entryCount() const { return 3; }
    // Cells sit on a 100-pixel pitch and are 90 wide. Cell 1, for example, spans x 100 to 189 and
    // y 0 to 79, so a point like (250,10) falls in the gap after cell 2's start only if x is past
    // 289.
    Q_INVOKABLE QRect cellRect(int i) const { return {i * 100, 0, 90, 80}; }
    // Each print box sits under its cell. For cell 1 it is 20x15 at (105,85).
    Q_INVOKABLE QRect printBoxRect(int i) const { return {i * 100 + 5, 85, 20, 15}; }
    Q_INVOKABLE QRect saveBoxRect(int i) const {
        // Cell 2 reports an empty rectangle, which stands for "no save box"; the failure case
        // "cell frmImageList 2 save" depends on it.
        return i == 2 ? QRect() : QRect(i * 100 + 50, 85, 20, 15);
    }
    // FileName is numbered from 1, so entry 0 gives "1.jpg". IsPrint reads the flag that presses
    // toggle, and any other field gives an invalid QVariant.
    Q_INVOKABLE QVariant entryField(int i, const QString& field) const {
        if (field == "FileName")
            return QString("%1.jpg").arg(i + 1);
        if (field == "IsPrint")
            return print[i];
        return {};
    }

    // The print flags change only through presses on print boxes. events is the ordered log that
    // the thumbnail test compares against.
    bool print[3] = {false, false, false};
    std::vector<std::string> events;

  protected:
    // Save boxes are not hit-tested, so a press on one is logged as "outside".
    std::string where(QPoint p) const {
        for (int i = 0; i < 3; ++i) {
            if (cellRect(i).contains(p))
                return "cell " + std::to_string(i);
            if (printBoxRect(i).contains(p))
                return "print " + std::to_string(i);
        }
        return "outside";
    }
    void mousePressEvent(QMouseEvent* e) override {
        std::string what = where(e->position().toPoint());
        // The index is taken from the last character, which works because there are only cells 0
        // to 2.
        if (what.rfind("print ", 0) == 0) {
            const int i = what.back() - '0';
            // A press on a print box flips its flag, so a second press would clear it again.
            print[i] = !print[i];
        }
        // The suffixes go on in this order, giving e.g. "press cell 2 ctrl" or "press cell 0
        // right".
        if (e->button() == Qt::RightButton)
            what += " right";
        if (e->modifiers() & Qt::ControlModifier)
            what += " ctrl";
        events.push_back("press " + what);
        // The counter restarts at each press, so a drag counts only the moves since its own press.
        dragMoves = 0;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton)
            ++dragMoves;
    }
    // A release logs a drag only if a move came between it and its press, so a plain click leaves
    // just its press in the log. The expected "drag to 250,8 moves" shows the runner sending eight
    // moves between (10,10) and (250,10).
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (dragMoves > 0)
            events.push_back("drag to " + std::to_string(e->position().toPoint().x()) + "," +
                             std::to_string(dragMoves) + " moves");
    }
    // In the expected log a double click appears as one press followed by one "double" entry for
    // the same cell.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        events.push_back("double " + where(e->position().toPoint()));
    }

  private:
    int dragMoves = 0;
};

// Every host call except mainWindow, databaseFile and capture does nothing and reports success.
class FakeHost : public ScriptHost {
  public:
    FakeHost() {
        window.setObjectName("frmTest");
        auto* layout = new QVBoxLayout(&window);
        list = new FakeList(&window);
        layout->addWidget(list);
        // lblResult is where every button's outcome is written, so scripts check outcomes with
        // "expect lblResult text".
        result = new QLabel(&window);
        result->setObjectName("lblResult");
        layout->addWidget(result);

        auto* ask = new QPushButton("删除", &window);
        ask->setObjectName("btnAsk");
        layout->addWidget(ask);
        // The confirmation goes through platform::askModal. Code 1 writes "yes" and any other code
        // writes "no"; the script's "answer" line supplies the code, and without one the runner
        // fails with "unanswered confirmation".
        QObject::connect(ask, &QPushButton::clicked, [this] {
            ModalQuestion q;
            q.kind = ModalQuestion::Kind::Confirm;
            q.text = "删除吗?";
            result->setText(platform::askModal(q).code == 1 ? "yes" : "no");
        });
        auto* disabled = new QPushButton("保存", &window);
        disabled->setObjectName("btnDisabled");
        // This button exists only to be refused with "is disabled".
        disabled->setEnabled(false);
        layout->addWidget(disabled);

        // A button that runs a dialog modally through the seam; the script drives the dialog.
        auto* open = new QPushButton("设置", &window);
        open->setObjectName("btnOpen");
        layout->addWidget(open);
        // The dialog lives on this lambda's stack while askModal runs it modally, so the click
        // handler stays blocked while the script drives the dialog's widgets. The label is written
        // only on acceptance, joining the name, the check state as 1 or 0, the combo text and the
        // spin value, e.g. "张 三/1/JPG/7".
        QObject::connect(open, &QPushButton::clicked, [this] {
            QDialog dialog(&window);
            dialog.setObjectName("dlgSettings");
            auto* form = new QVBoxLayout(&dialog);
            auto* name = new QLineEdit(&dialog);
            name->setObjectName("edtName");
            auto* flag = new QCheckBox("标记", &dialog);
            flag->setObjectName("ckFlag");
            auto* kind = new QComboBox(&dialog);
            kind->setObjectName("cmbKind");
            kind->addItems({"BMP", "JPG", "DCM"});
            auto* count = new QSpinBox(&dialog);
            count->setObjectName("spnCount");
            auto* ok = new QPushButton("确定", &dialog);
            ok->setObjectName("sBtnOK");
            for (QWidget* w : std::initializer_list<QWidget*>{name, flag, kind, count, ok})
                form->addWidget(w);
            // Accepting the dialog is what ends the modal run with accepted set.
            QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
            ModalQuestion q;
            q.kind = ModalQuestion::Kind::Window;
            q.window = &dialog;
            if (platform::askModal(q).accepted)
                result->setText(QString("%1/%2/%3/%4")
                                    .arg(name->text())
                                    .arg(flag->isChecked())
                                    .arg(kind->currentText())
                                    .arg(count->value()));
        });

        // A menu item reached by its name while its menu is closed.
        auto* menu = new QMenu(&window);
        // The menu is never popped up. Scripts reach N8 by its object name, and N10 is hidden so
        // that clicking it fails with "is hidden".
        menu->setObjectName("popmAdvance");
        QAction* refresh = menu->addAction("刷新列表");
        refresh->setObjectName("N8");
        QObject::connect(refresh, &QAction::triggered, [this] { result->setText("refreshed"); });
        QAction* hidden = menu->addAction("导入示意图");
        hidden->setObjectName("N10");
        hidden->setVisible(false);

        // An empty file is an empty SQLite database.
        QFile(QString::fromStdString(database.string())).open(QIODevice::WriteOnly);
        window.show();
    }

    // Only these three host methods have effects the tests observe; every other override is a
    // no-op.
    QWidget* mainWindow() override { return &window; }
    std::filesystem::path databaseFile() const override { return database; }
    platform::Status openExamination(int) override { return {}; }
    platform::Status selectRow(int) override { return {}; }
    // Each capture records the byte count followed by the extension. The 12-byte clip.AVI gives
    // "12.AVI", and a bare "capture" gives "0.jpg", meaning the runner passed an empty picture
    // with ".jpg".
    platform::Result<std::string> capture(const QByteArray& picture,
                                          const std::string& extension) override {
        captured.push_back(std::to_string(picture.size()) + extension);
        return std::string("/tmp/1") + extension;
    }
    void setReportLocked(bool) override {}
    void discardUnsaved() override {}
    platform::Status changeSetting(const std::string&, const std::string&) override { return {}; }
    platform::Status changeSwitch(const std::string&, const std::string&,
                                  const std::string&) override {
        return {};
    }
    void reloadModule() override {}
    std::string queueText() const override { return {}; }

    // Declaration order matters. folder is built before database, whose initializer uses it. list
    // and result are children of window and are deleted with it, before folder removes the
    // directory.
    QTemporaryDir folder;
    std::filesystem::path database = folder.filePath("clinic.db").toStdString();
    QWidget window;
    FakeList* list = nullptr;
    QLabel* result = nullptr;
    std::vector<std::string> captured;
};

// Runs the script from the event loop as the program does; the failure text, "" on success.
std::string run(FakeHost& host, const std::string& script) {
    // A script that does not parse returns its message before any event loop starts.
    auto commands = parseScript(script);
    if (!commands)
        return commands.message();
    // Without this, a script dialog closing as the last visible window could end exec() before the
    // runner finishes.
    QApplication::setQuitOnLastWindowClosed(false);
    // The runner ends the event loop through this callback, and its code becomes exec()'s return
    // value.
    ScriptRunner runner(std::move(*commands), host, [](int code) { QCoreApplication::exit(code); });
    runner.setInputFolder(host.folder.path().toStdString());  // where "capture FILE" looks
    runner.start();
    // If the run hangs for 20 seconds, exit code 99 fails the check below, because only 0 or 1 is
    // ever expected.
    QTimer hung;  // a run that hangs fails
    hung.setSingleShot(true);
    QObject::connect(&hung, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    hung.start(20000);
    const int status = QApplication::exec();
    // The exit code must be 0 exactly when there is no failure text, and 1 otherwise.
    EXPECT_EQ(status, runner.failure().empty() ? 0 : 1);
    return runner.failure();
}

// "type" keeps the rest of its line, spaces included. cmbKind is first set by index (#2) and then
// by text, so JPG is the value that ends up shown, and the checkbox reads back as 1.
TEST(ScriptRunner, DrivesAModalDialogFromInsideItsLoop) {
    FakeHost host;
    EXPECT_EQ(run(host,
                  "click btnOpen\n"
                  "type edtName 张 三\n"
                  "set ckFlag on\n"
                  "set cmbKind #2\n"
                  "set cmbKind JPG\n"
                  "set spnCount 7\n"
                  "expect edtName text 张 三\n"
                  "expect ckFlag checked 1\n"
                  "click sBtnOK\n"
                  "expect lblResult text 张 三/1/JPG/7\n"),
              "");
}

// The answer is queued before the click that asks the question. expect-prompt then checks the text
// of the question that was asked.
TEST(ScriptRunner, AnswersQuestionsAndClicksMenuItems) {
    FakeHost host;
    EXPECT_EQ(run(host,
                  "answer 1\n"
                  "click btnAsk\n"
                  "expect-prompt 删除吗?\n"
                  "expect lblResult text yes\n"
                  "click N8\n"
                  "expect lblResult text refreshed\n"),
              "");
}

// The print click on cell 1 toggles its IsPrint flag to true. The drag starts at (10,10), which
// lies inside cell 0, so its press is logged as "press cell 0".
TEST(ScriptRunner, ReachesThumbnailCellsThroughTheListContract) {
    FakeHost host;
    EXPECT_EQ(run(host,
                  "cell frmImageList 1 print\n"
                  "expect-cell frmImageList 1 IsPrint true\n"
                  "expect-cell frmImageList 0 FileName 1.jpg\n"
                  "cell frmImageList 2 ctrl\n"
                  "cell frmImageList 0 right\n"
                  "cell frmImageList 1 double\n"
                  "drag frmImageList 10 10 250 10\n"
                  "expect-count frmImageList 3\n"),
              "");
    // The log follows the script's order. Only presses, double clicks and drags are recorded here;
    // the expect lines add nothing.
    EXPECT_EQ(host.list->events,
              (std::vector<std::string>{"press print 1", "press cell 2 ctrl", "press cell 0 right",
                                        "press cell 1", "double cell 1", "press cell 0",
                                        "drag to 250,8 moves"}));
}

TEST(ScriptRunner, AFailureNamesItsLineAndWhy) {
    const struct {
        const char* script;
        const char* failure;
    } cases[] = {
        {"wait 1\nclick btnNowhere",
         "line 2 (click): no widget, action or menu item named btnNowhere"},
        {"click btnDisabled", "line 1 (click): btnDisabled is disabled"},
        {"click btnOpen\nclick btnAsk",
         "line 2 (click): btnAsk is behind the modal window dlgSettings"},
        {"click btnOpen\nclick N8", "line 2 (click): N8 is behind the modal window dlgSettings"},
        {"click N10", "line 1 (click): N10 is hidden"},
        {"click btnAsk", "line 1 (click): unanswered confirmation '删除吗?'"},
        {"answer 6\nclick btnAsk",
         "line 2 (click): the answer '6' does not fit the confirmation '删除吗?': a confirmation "
         "takes 1 or 0"},
        {"# checks\n\nexpect lblResult text yes",
         "line 3 (expect): lblResult's text is '', not 'yes'"},
        {"expect-cell frmImageList 3 FileName 4.jpg",
         "line 1 (expect-cell): frmImageList has 3 entries; no entry 3"},
        {"cell frmImageList 2 save", "line 1 (cell): cell 2 of frmImageList has no save box"},
        {"cell lblResult 0 click",
         "line 1 (cell): lblResult is no thumbnail list (it offers no entryCount())"},
        {"expect-count frmImageList 2", "line 1 (expect-count): frmImageList has 3 entries, not 2"},
        {"sql DELETE FROM Kx_Setting", "line 1 (sql): only a SELECT is run"},
        {"sql SELECT 1; DROP TABLE x", "line 1 (sql): only one statement is run"},
        {"expect-sql SELECT 2 => 1", "line 1 (expect-sql): the statement gives '2', not '1'"},
        {"capture /nonexistent/picture.jpg",
         "line 1 (capture): cannot read /nonexistent/picture.jpg"},
        {"key lblResult Blorp", "line 1 (key): unknown key Blorp"},
        {"set lblResult 3", "line 1 (set): lblResult (QLabel) takes no value"},
        {"screenshot /nonexistent/x.png", "line 1 (screenshot): cannot write /nonexistent/x.png"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh host, so no window or state carries over from the case before.
        FakeHost host;
        EXPECT_EQ(run(host, c.script), c.failure) << c.script;
        // No case may reach the host's capture, not even the capture of an unreadable file.
        EXPECT_TRUE(host.captured.empty());
    }
}

TEST(ScriptRunner, ReadsTheDatabaseAndCapturesFiles) {
    FakeHost host;
    QFile file(host.folder.filePath("clip.AVI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These 12 bytes are why the capture below is recorded as "12.AVI".
    file.write("RIFF....AVI ");
    file.close();
    // In expect-sql, "none" means no row and an empty value after "=>" matches NULL. A bare
    // "capture" and a file name that is resolved within the input folder are both accepted.
    EXPECT_EQ(run(host,
                  "expect-sql SELECT 1 WHERE 0 => none\n"
                  "expect-sql SELECT NULL => \n"
                  "expect-sql WITH t(v) AS (SELECT 'a b') SELECT v FROM t => a b\n"
                  "capture\n"
                  "capture clip.AVI\n"),
              "");
    EXPECT_EQ(host.captured, (std::vector<std::string>{"0.jpg", "12.AVI"}));
}

}  // namespace
}  // namespace kadrix::workstation

#include "script_runner_test.moc"
