/*
 * Routes each modal question (message boxes, confirmations, file, folder, text and colour prompts,
 * and running a dialog) through one replaceable handler. askModal copies the current handler under
 * a mutex and calls it outside the lock. When no handler is set, it falls back to QtModalHandler,
 * which shows the matching Qt dialog. ScriptedModalHandler answers from a queue of prepared
 * answers and records each question with the answer it gave, so answers can be driven and checked
 * without showing anything.
 */
#include "kadrix/platform/modal_seam.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace kadrix::platform {
namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<ModalHandler>& currentHandler() {
    // Held by shared_ptr, so a handler replaced while one of its questions is open stays alive
    // until that answer returns.
    static std::shared_ptr<ModalHandler> h;
    return h;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

ModalHandler::~ModalHandler() = default;

ModalAnswer askModal(const ModalQuestion& question) {
    std::shared_ptr<ModalHandler> handler;
    {
        std::lock_guard lock(handlerMutex());
        // Only the copy is taken under the lock. The handler runs outside it, so it may itself
        // call askModal or setModalHandler without blocking on the mutex.
        handler = currentHandler();
    }
    if (!handler) {
        // Built on first use, the first time no handler is installed.
        static QtModalHandler qt;
        return qt.answer(question);
    }
    return handler->answer(question);
}

std::shared_ptr<ModalHandler> setModalHandler(std::shared_ptr<ModalHandler> handler) {
    std::lock_guard lock(handlerMutex());
    // The previous handler goes back to the caller, who can reinstall it later; passing null
    // brings back the Qt dialogs.
    std::swap(currentHandler(), handler);
    return handler;
}

ModalAnswer QtModalHandler::answer(const ModalQuestion& question) {
    using K = ModalQuestion::Kind;
    ModalAnswer a;
    switch (question.kind) {
        case K::Information:
            QMessageBox::information(nullptr, QString(), q(question.text));
            // Answers 1 whichever way the box is closed.
            a.code = 1;
            break;
        case K::Warning:
            QMessageBox::warning(nullptr, QString(), q(question.text));
            a.code = 1;
            break;
        case K::Confirm:
            // Yes gives 1; No or closing the box gives 0.
            a.code = QMessageBox::question(nullptr, QString(), q(question.text)) == QMessageBox::Yes
                         ? 1
                         : 0;
            break;
        case K::ConfirmEx: {
            const auto b =
                QMessageBox::question(nullptr, QString(), q(question.text),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Cancel or closing the box gives 2, the same code the scripted handler gives when
            // nothing is queued.
            a.code = b == QMessageBox::Yes ? 6 : b == QMessageBox::No ? 7 : 2;
            break;
        }
        case K::ChooseFolder:
            a.text =
                QFileDialog::getExistingDirectory(nullptr, q(question.text), q(question.initial))
                    .toStdString();
            break;
        case K::OpenFile:
            a.text = QFileDialog::getOpenFileName(nullptr, q(question.text), q(question.initial),
                                                  q(question.filter))
                         .toStdString();
            break;
        case K::OpenFiles: {
            const QStringList files = QFileDialog::getOpenFileNames(
                nullptr, q(question.text), q(question.initial), q(question.filter));
            // The first chosen path also goes into text, so a caller that reads only text still
            // gets one file.
            for (const QString& f : files) a.paths.push_back(f.toStdString());
            a.accepted = !a.paths.empty();
            if (a.accepted)
                a.text = a.paths.front();
            // Returns here so the accepted rule for single-path dialogs at the end does not apply.
            return a;
        }
        case K::Text: {
            bool ok = false;
            const QString typed = QInputDialog::getText(
                nullptr, QString(), q(question.text), QLineEdit::Normal, q(question.initial), &ok);
            a.accepted = ok;
            // Text is left empty on cancel, so what was typed before cancelling is not returned.
            a.text = ok ? typed.toStdString() : std::string();
            return a;
        }
        case K::SaveFile:
            a.text = QFileDialog::getSaveFileName(nullptr, q(question.text), q(question.initial),
                                                  q(question.filter))
                         .toStdString();
            break;
        case K::ChooseColor: {
            const uint32_t c = question.color;
            const QColor chosen =
                QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            if (chosen.isValid()) {
                a.accepted = true;
                a.color = static_cast<uint32_t>(chosen.red()) |
                          static_cast<uint32_t>(chosen.green()) << 8 |
                          static_cast<uint32_t>(chosen.blue()) << 16;
            }
            return a;
        }
        case K::Window: {
            auto* dialog = qobject_cast<QDialog*>(question.window);
            // exec runs the dialog's own event loop until it closes; a window that is not a
            // QDialog answers 0 and is not accepted.
            a.code = dialog ? dialog->exec() : 0;
            a.accepted = a.code == QDialog::Accepted;
            return a;
        }
    }
    if (question.kind == K::ChooseFolder || question.kind == K::OpenFile ||
        question.kind == K::SaveFile)
        a.accepted = !a.text.empty();
    return a;
}

void ScriptedModalHandler::push(ModalAnswer answer) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(answer));
}

ModalAnswer ScriptedModalHandler::answer(const ModalQuestion& question) {
    std::lock_guard lock(mutex_);
    ModalAnswer a;
    if (!script_.empty()) {
        // Queued answers are used in the order pushed, whatever kind of question is asked.
        a = std::move(script_.front());
        script_.pop_front();
    } else if (question.kind == ModalQuestion::Kind::ConfirmEx) {
        a.code = 2;  // cancel
    } else if (question.kind == ModalQuestion::Kind::Information ||
               question.kind == ModalQuestion::Kind::Warning) {
        a.code = 1;  // a message box only has its OK button
    }
    // Records the answer actually given, default answers included.
    asked_.push_back({question.kind, question.text, a});
    return a;
}

std::vector<ScriptedModalHandler::Exchange> ScriptedModalHandler::asked() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can inspect it while other threads keep asking.
    return asked_;
}

std::vector<std::string> ScriptedModalHandler::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> t;
    for (const auto& e : asked_) t.push_back(e.text);
    return t;
}

void ScriptedModalHandler::clear() {
    std::lock_guard lock(mutex_);
    script_.clear();
    asked_.clear();
}

}  // namespace kadrix::platform
