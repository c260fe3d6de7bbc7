// The modal handler of a scripted run. Questions (confirmations, choosers, text dialogs) take
// the answers the script queued with "answer", in order; a question with no answer queued is
// refused and noted, so the run fails naming its text. Plain messages need no answer: they are
// recorded and closed at once. Modal windows that are no questions run their own event loop,
// inside which the script goes on driving them.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "kadrix/platform/modal_seam.h"
#include "kadrix/platform/status.h"

namespace kadrix::workstation {

// The answer VALUE as the question's kind takes it: 1/0 for a confirmation, 6/7/2 for the
// three-way one, a path (several joined by "|" for the chooser of several files), a colour
// (decimal or 0x with red in the low byte, or #RRGGBB), a text; "cancel" refuses any question.
// Failure names what the kind takes.
platform::Result<platform::ModalAnswer> answerFor(platform::ModalQuestion::Kind kind,
                                                  const std::string& value);

class ScriptAnswers : public platform::ModalHandler {
  public:
    void queue(std::string value) { answers_.push_back(std::move(value)); }
    // The script line running now: a failing question is charged to it.
    void setLine(int line) { line_ = line; }

    platform::ModalAnswer answer(const platform::ModalQuestion& question) override;

    // The latest text of a message or question shown through the host's common service.
    const std::optional<std::string>& latestPrompt() const { return latestPrompt_; }
    // The first question that could not be answered: its line and why.
    struct Failure {
        int line = 0;
        std::string why;
    };
    const std::optional<Failure>& failure() const { return failure_; }
    const std::deque<std::string>& unused() const { return answers_; }
    // Every message and question in order, as "kind: text".
    const std::vector<std::string>& log() const { return log_; }

  private:
    std::deque<std::string> answers_;
    std::optional<std::string> latestPrompt_;
    std::optional<Failure> failure_;
    std::vector<std::string> log_;
    int line_ = 0;
};

}  // namespace kadrix::workstation
