/*
 * Runs parsed script commands one per event-loop turn. `step` takes the next command and schedules
 * its own next call on a single-shot timer before running it. `run` then hands the command to the
 * `ScriptHost`, the widget driver, a read-only database query or the shared `ScriptAnswers`. The
 * constructor installs `ScriptAnswers` as the modal handler, and the destructor puts the previous
 * handler back. `ScriptAnswers` queues answers and records the failure of a question nobody
 * answered; `step` checks for such a failure before and after each command. `finish`, guarded by
 * `done_`, reports leftovers, closes modal windows and menus, and passes 0 or 1 to the callback.
 */
#include "WorkstationScript.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "ReadOnlyQuery.h"
#include "WidgetDriver.h"

namespace kadrix::workstation {
namespace {
using platform::Status;

// Time for what a command set going (layouts, posted messages, idle-time updates) before the
// next one looks at the windows.
constexpr int SettleMs = 10;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string lineOf(int line, const std::string& verb) {
    return "line " + std::to_string(line) + " (" + verb + "): ";
}

// A true/false value compares with 1/0, on/off and yes/no too.
bool sameValue(const std::string& actual, const std::string& expected) {
    // Only an actual "true" or "false" gets the looser comparison; any other property must match
    // exactly. For example, actual "true" with expected "Yes" lowers to "yes" and counts as on.
    if (actual == expected)
        return true;
    if (actual != "true" && actual != "false")
        return false;
    const QString e = q(expected).toLower();
    const bool on = e == "1" || e == "true" || e == "on" || e == "yes";
    const bool off = e == "0" || e == "false" || e == "off" || e == "no";
    return (actual == "true" && on) || (actual == "false" && off);
}

// Word 0 is the widget name, so options start at word 1, and unknown words are ignored. Scanning
// stops after "at X Y", so "click list at 10 20 right" makes no right click.
void parseClick(const ScriptCommand& c, driver::ClickOptions& o) {
    for (size_t i = 1; i < c.words.size(); ++i) {
        const std::string& w = c.words[i];
        if (w == "right")
            o.right = true;
        else if (w == "double")
            o.twice = true;
        else if (w == "ctrl")
            o.ctrl = true;
        else if (w == "shift")
            o.shift = true;
        else if (w == "at" && i + 2 < c.words.size()) {
            // If either coordinate fails to parse, `at` stays false and the click goes to the
            // widget's centre.
            o.at = readInt(c.words[i + 1], o.x) && readInt(c.words[i + 2], o.y);
            break;
        }
    }
}

// Joins the columns with '|', and a null column becomes empty text: {"7", null, "a"} gives "7||a".
std::string rowText(const QueryRow& row) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            line += '|';
        line += row[i].value_or("");
    }
    return line;
}

// Every modal window and open menu is closed, so the loops they run end with the script.
void closeModalWindows() {
    // Each round closes one popup or one modal window, popups first. The 32-round guard ends the
    // loop if a window refuses to go away.
    for (int guard = 0; guard < 32; ++guard) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            continue;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        // `reject` or `close` may leave the window in place (a refused close); hiding it lets the
        // next round reach the window underneath.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, ScriptHost& host,
                           std::function<void(int)> finished)
    : commands_(std::move(commands)),
      host_(host),
      finished_(std::move(finished)),
      answers_(std::make_shared<ScriptAnswers>()) {
    // The handler in force before the run is kept so the destructor can reinstate it.
    previousHandler_ = platform::setModalHandler(answers_);
}

ScriptRunner::~ScriptRunner() {
    platform::setModalHandler(previousHandler_);
}

void ScriptRunner::start() {
    // Bound to `this` as context, so the timer is dropped if the runner is destroyed before it
    // fires.
    QTimer::singleShot(SettleMs, this, [this] { step(); });
}

void ScriptRunner::step() {
    if (done_)
        return;
    // A question left unanswered while the previous command waited is reported first, at the line
    // that was current when it was asked.
    if (const auto& asked = answers_->failure()) {
        finish(lineOf(asked->line, verbAt(asked->line)) + asked->why);
        return;
    }
    if (next_ == commands_.size()) {
        finish({});
        return;
    }
    const ScriptCommand& c = commands_[next_++];
    // Questions raised while this command runs are attributed to its line.
    answers_->setLine(c.line);
    // No timer is scheduled, so the commands after "quit" never run.
    if (c.verb == "quit") {
        finish({});
        return;
    }
    int delay = SettleMs;
    // "wait 500" delays the next step by 500 ms. An unreadable number keeps `SettleMs`, and a
    // negative one is clamped to 0 below.
    if (c.verb == "wait")
        readInt(c.words[0], delay);
    // Scheduled before the command runs: a command that opens a modal window returns only when
    // that window closes, and the next commands are the ones that drive it.
    QTimer::singleShot(std::max(delay, 0), this, [this] { step(); });
    Status ran;
    try {
        // Exceptions become failures so none escapes into the event loop.
        ran = run(c);
    } catch (const std::exception& e) {
        ran = Status::failure(e.what());
    } catch (...) {
        ran = Status::failure("unexpected failure");
    }
    // While a modal window opened by this command ran its own loop, later steps may already have
    // ended the run, so this command's result is dropped.
    if (done_)
        return;
    if (!ran)
        finish(lineOf(c.line, c.verb) + ran.message());
    else if (const auto& asked = answers_->failure())
        finish(lineOf(asked->line, verbAt(asked->line)) + asked->why);
}

std::string ScriptRunner::verbAt(int line) const {
    // Returns the verb of the first command on that line, or empty text if no command has it.
    for (const ScriptCommand& c : commands_)
        if (c.line == line)
            return c.verb;
    return {};
}

void ScriptRunner::finish(std::string failure) {
    if (done_)
        return;
    done_ = true;
    failure_ = std::move(failure);
    // `stdout` is flushed first so the warnings on `stderr` appear after the command output
    // already printed.
    std::fflush(stdout);
    if (!answers_->unused().empty()) {
        std::string left;
        for (const std::string& a : answers_->unused())
            left += (left.empty() ? "'" : ", '") + a + "'";
        std::fprintf(stderr, "warning: answers left unused: %s\n", left.c_str());
    }
    if (QWidget* modal = QApplication::activeModalWidget())
        std::fprintf(stderr, "warning: the script ended with %s open\n",
                     modal->objectName().toStdString().c_str());
    // Closing them lets the nested loops of the open windows return.
    closeModalWindows();
    if (finished_)
        finished_(failure_.empty() ? 0 : 1);
}

Status ScriptRunner::run(const ScriptCommand& c) {
    const auto& w = c.words;
    int n = 0;
    if (c.verb == "select" || c.verb == "open") {
        // An unreadable number leaves `n` at 0, the first row.
        readInt(w[0], n);
        return c.verb == "select" ? host_.selectRow(n) : host_.openExamination(n);
    }
    if (c.verb == "capture") {
        QByteArray picture;
        std::string extension = ".jpg";
        // Without FILE the picture stays empty and the extension stays ".jpg", so the host
        // generates the picture.
        if (!c.rest.empty()) {
            const std::filesystem::path named(c.rest);
            // A relative FILE is joined to `inputFolder_`; while that is unset, it resolves
            // against the working folder.
            const std::string path = (named.is_relative() ? inputFolder_ / named : named).string();
            QFile source(q(path));
            if (!source.open(QIODevice::ReadOnly))
                return Status::failure("cannot read " + path);
            picture = source.readAll();
            const QString suffix = QFileInfo(q(c.rest)).suffix();
            if (picture.isEmpty() || suffix.isEmpty())
                return Status::failure(
                    c.rest + (picture.isEmpty() ? " is empty" : " has no file extension"));
            // The extension comes from FILE's suffix: "clip.avi" gives ".avi".
            extension = "." + suffix.toStdString();
        }
        auto file = host_.capture(picture, extension);
        if (!file)
            return file.status();
        std::printf("captured %s\n", file->c_str());
        return {};
    }
    if (c.verb == "lock" || c.verb == "unlock") {
        host_.setReportLocked(c.verb == "lock");
        return {};
    }
    if (c.verb == "discard") {
        host_.discardUnsaved();
        return {};
    }
    if (c.verb == "setting")
        return host_.changeSetting(w[0], c.rest);
    if (c.verb == "switch")
        return host_.changeSwitch(w[0], w[1], c.rest);
    if (c.verb == "reload") {
        host_.reloadModule();
        return {};
    }
    if (c.verb == "answer") {
        answers_->queue(c.rest);
        return {};
    }
    if (c.verb == "expect-prompt") {
        const auto& latest = answers_->latestPrompt();
        if (!latest)
            return Status::failure("no message or question was shown");
        if (*latest != c.rest)
            return Status::failure("the latest message was '" + *latest + "'");
        return {};
    }
    if (c.verb == "click") {
        driver::ClickOptions options;
        parseClick(c, options);
        return driver::click(q(w[0]), options);
    }
    if (c.verb == "cell") {
        readInt(w[1], n);
        return driver::cellAction(q(w[0]), n, q(w[2]));
    }
    if (c.verb == "drag") {
        int v[4] = {};
        // Coordinates come from words 1 to 4 and stay 0 if unreadable. Any sixth word makes it a
        // right-button drag; its text is not checked.
        for (int i = 0; i < 4; ++i) readInt(w[static_cast<size_t>(i) + 1], v[i]);
        return driver::drag(q(w[0]), QPoint(v[0], v[1]), QPoint(v[2], v[3]), w.size() == 6);
    }
    if (c.verb == "type")
        return driver::typeText(q(w[0]), q(c.rest));
    if (c.verb == "key")
        return driver::pressKey(q(w[0]), q(w[1]));
    if (c.verb == "set")
        return driver::setValue(q(w[0]), q(c.rest));
    if (c.verb == "expect") {
        auto actual = driver::property(q(w[0]), q(w[1]));
        if (!actual)
            return actual.status();
        // `sameValue` lets "expect box checked on" pass for a checked box.
        if (!sameValue(*actual, c.rest))
            return Status::failure(w[0] + "'s " + w[1] + " is '" + *actual + "', not '" + c.rest +
                                   "'");
        return {};
    }
    if (c.verb == "expect-cell") {
        readInt(w[1], n);
        auto actual = driver::entryField(q(w[0]), n, q(w[2]));
        if (!actual)
            return actual.status();
        if (!sameValue(*actual, c.rest))
            return Status::failure(w[2] + " of entry " + w[1] + " is '" + *actual + "', not '" +
                                   c.rest + "'");
        return {};
    }
    if (c.verb == "expect-count") {
        readInt(w[1], n);
        auto count = driver::entryCount(q(w[0]));
        if (!count)
            return count.status();
        if (*count != n)
            return Status::failure(w[0] + " has " + std::to_string(*count) + " entries, not " +
                                   w[1]);
        return {};
    }
    if (c.verb == "sql") {
        auto rows = readOnlyQuery(host_.databaseFile(), c.rest);
        if (!rows)
            return rows.status();
        for (const QueryRow& row : *rows) std::printf("%s\n", rowText(row).c_str());
        // An empty result still prints a line, so the output always shows that the query ran.
        if (rows->empty())
            std::printf("(no row)\n");
        return {};
    }
    if (c.verb == "expect-sql") {
        std::string statement, expected;
        // The rest of the line is split into the statement and the expected text after "=>".
        splitExpectedValue(c.rest, statement, expected);
        auto rows = readOnlyQuery(host_.databaseFile(), statement);
        if (!rows)
            return rows.status();
        // No row gives "none", a first row without columns gives "", and a null first column also
        // gives "". The comparison below is exact, without `sameValue`.
        const std::string actual = rows->empty()           ? "none"
                                   : rows->front().empty() ? ""
                                                           : rows->front()[0].value_or("");
        if (actual != expected)
            return Status::failure("the statement gives '" + actual + "', not '" + expected + "'");
        return {};
    }
    if (c.verb == "screenshot") {
        QWidget* target = host_.mainWindow();
        // A second word names the target; `anyWidget` also finds widgets in hidden windows.
        if (w.size() == 2) {
            auto named = driver::anyWidget(q(w[1]));
            if (!named)
                return named.status();
            target = *named;
        }
        // A window never shown has its size from its layout, as showing it would give.
        target->ensurePolished();
        // Only a window never resized explicitly is sized from its layout, so a size set by the
        // program is kept.
        if (!target->isVisible() && !target->testAttribute(Qt::WA_Resized))
            target->adjustSize();
        QSaveFile out(q(w[0]));
        // `QSaveFile` replaces the file only on `commit`, so a failed grab or save leaves any
        // earlier file untouched. A relative FILE is written under the working folder.
        if (!out.open(QIODevice::WriteOnly) || !target->grab().save(&out, "PNG") || !out.commit())
            return Status::failure("cannot write " + w[0]);
        std::printf("screenshot written to %s\n", w[0].c_str());
        return {};
    }
    if (c.verb == "expect-queue") {
        // The queue text must match exactly.
        if (host_.queueText() != c.rest)
            return Status::failure("the queue shows '" + host_.queueText() + "'");
        return {};
    }
    if (c.verb == "wait")
        return {};
    return Status::failure("unknown command");
}

}  // namespace kadrix::workstation
