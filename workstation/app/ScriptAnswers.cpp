/*
 * Turns the script's queued answer words into the ModalAnswer each kind of question expects, and
 * hands one out per question as the program asks. answer() logs and prints every question. It
 * closes plain messages without touching the queue and passes modal windows to the Qt handler.
 * Every other question takes the next queued value through answerFor. A missing or unfitting
 * answer gets the refusing answer, and only the first such failure is recorded, charged to the
 * script line set last.
 */
#include "ScriptAnswers.h"

#include <cstdio>
#include <cstdlib>

#include <QWidget>

#include "ScriptParser.h"

namespace kadrix::workstation {
namespace {
using Kind = platform::ModalQuestion::Kind;
using platform::ModalAnswer;

// A value outside the listed kinds falls through to "question".
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Information:
            return "message";
        case Kind::Warning:
            return "warning";
        case Kind::Confirm:
            return "confirmation";
        case Kind::ConfirmEx:
            return "three-way confirmation";
        case Kind::ChooseFolder:
            return "folder chooser";
        case Kind::OpenFile:
            return "file chooser";
        case Kind::OpenFiles:
            return "files chooser";
        case Kind::SaveFile:
            return "save-as chooser";
        case Kind::ChooseColor:
            return "colour chooser";
        case Kind::Text:
            return "text dialog";
        case Kind::Window:
            return "window";
    }
    return "question";
}

std::optional<uint32_t> colourValue(const std::string& v) {
    // "#112233" reads as 0x112233 and is returned as 0x332211.
    if (v.size() == 7 && v[0] == '#') {
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(v.c_str() + 1, &end, 16);
        if (*end != '\0')
            return std::nullopt;
        // #RRGGBB as written on the web; stored with red in the low byte.
        return static_cast<uint32_t>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    }
    const bool hex = v.rfind("0x", 0) == 0 || v.rfind("0X", 0) == 0;
    // A minus sign is refused here because strtoull would accept it and negate the value; a bare
    // "0x" has no digits to read.
    if (v.empty() || v[0] == '-' || (hex && v.size() == 2))
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // Trailing characters and anything above three bytes (0xFFFFFF) are refused.
    if (*end != '\0' || n > 0xFFFFFF)
        return std::nullopt;
    return static_cast<uint32_t>(n);
}

}  // namespace

platform::Result<ModalAnswer> answerFor(Kind kind, const std::string& value) {
    ModalAnswer a;
    const bool cancel = value == "cancel";
    int code = 0;
    switch (kind) {
        case Kind::Confirm:
            // A cancelled confirmation returns the untouched default answer.
            if (cancel)
                return a;
            if (!readInt(value, code) || (code != 0 && code != 1))
                return platform::Status::failure("a confirmation takes 1 or 0");
            a.code = code;
            a.accepted = code == 1;
            return a;
        case Kind::ConfirmEx:
            if (cancel) {
                // Cancelling a three-way confirmation answers 2, the same code answer() uses for
                // refusing one.
                a.code = 2;
                return a;
            }
            if (!readInt(value, code) || (code != 6 && code != 7 && code != 2))
                return platform::Status::failure("a three-way confirmation takes 6, 7 or 2");
            a.code = code;
            a.accepted = code != 2;
            return a;
        case Kind::ChooseFolder:
        case Kind::OpenFile:
        case Kind::SaveFile:
        case Kind::Text:
            if (!cancel) {
                a.code = 1;
                a.accepted = true;
                a.text = value;
            }
            return a;
        case Kind::OpenFiles:
            if (!cancel) {
                size_t from = 0;
                // The value is split at every "|". "a|b" gives the paths a and b, with a as the
                // text; a value without "|" gives one path, and an empty piece stays an empty
                // path.
                for (size_t bar; (bar = value.find('|', from)) != std::string::npos; from = bar + 1)
                    a.paths.push_back(value.substr(from, bar - from));
                a.paths.push_back(value.substr(from));
                a.code = 1;
                a.accepted = true;
                a.text = a.paths.front();
            }
            return a;
        case Kind::ChooseColor:
            if (!cancel) {
                const auto colour = colourValue(value);
                if (!colour)
                    return platform::Status::failure(
                        "a colour chooser takes a colour (decimal, 0xBBGGRR or #RRGGBB)");
                a.code = 1;
                a.accepted = true;
                a.color = *colour;
            }
            return a;
        case Kind::Information:
        case Kind::Warning:
        case Kind::Window:
            break;
    }
    // Plain messages and windows reach here only through a direct call, since answer() handles
    // them without the queue.
    return platform::Status::failure(std::string("a ") + kindName(kind) + " takes no answer");
}

ModalAnswer ScriptAnswers::answer(const platform::ModalQuestion& question) {
    // A window is logged by its object name when the question carries one, any other question by
    // its text.
    const std::string what = question.kind == Kind::Window && question.window
                                 ? question.window->objectName().toStdString()
                                 : question.text;
    log_.push_back(std::string(kindName(question.kind)) + ": " + what);
    // The run's output shows what the program said and asked, in order.
    std::printf("%s\n", log_.back().c_str());
    switch (question.kind) {
        case Kind::Information:
        case Kind::Warning:
            latestPrompt_ = question.text;
            // Messages are closed as accepted without taking a queued answer, so a script never
            // answers them.
            return ModalAnswer{1, true, {}, 0, {}};
        case Kind::Window:
            // Not a question: its own loop runs, and the script's next commands drive it.
            return platform::QtModalHandler().answer(question);
        case Kind::Confirm:
        case Kind::ConfirmEx:
            latestPrompt_ = question.text;
            break;
        default:
            break;
    }
    // The refusing answer, given when the script cannot answer.
    ModalAnswer refused;
    // The refusing answer uses code 2 for the three-way confirmation, as its cancel does, and 0
    // for every other kind.
    refused.code = question.kind == Kind::ConfirmEx ? 2 : 0;
    if (answers_.empty()) {
        // Only the first failure is kept; later unanswered questions are still refused but not
        // recorded.
        if (!failure_)
            failure_ = Failure{line_, "unanswered " + std::string(kindName(question.kind)) + " '" +
                                          question.text + "'"};
        return refused;
    }
    const std::string value = answers_.front();
    // The value is used up even when it does not fit, so the next question gets the next queued
    // value.
    answers_.pop_front();
    auto fitted = answerFor(question.kind, value);
    if (!fitted) {
        if (!failure_)
            failure_ = Failure{line_, "the answer '" + value + "' does not fit the " +
                                          kindName(question.kind) + " '" + question.text +
                                          "': " + fitted.message()};
        return refused;
    }
    return *fitted;
}

}  // namespace kadrix::workstation
