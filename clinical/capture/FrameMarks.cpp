/*
 * Keeps one flag per thumbnail in a vector<bool> sized by reset, and changes the flags on each
 * click according to the key that is held.
 */
#include "capture/FrameMarks.h"

#include <algorithm>

namespace kadrix::clinical::capture {

bool FrameMarks::anyMarked() const {
    return std::find(marks_.begin(), marks_.end(), true) != marks_.end();
}

void FrameMarks::click(size_t index, ClickKind kind) {
    if (index >= marks_.size())
        return;
    switch (kind) {
        case ClickKind::Plain:
            // Every other mark is cleared first, so a plain click leaves exactly one frame marked.
            std::fill(marks_.begin(), marks_.end(), false);
            marks_[index] = true;
            break;
        case ClickKind::Ctrl:
            marks_[index] = !marks_[index];
            break;
        case ClickKind::Shift: {
            // On a marked frame Shift unmarks it and every frame after it.
            if (marks_[index]) {
                std::fill(marks_.begin() + static_cast<std::ptrdiff_t>(index), marks_.end(), false);
                break;
            }
            // The anchor is the lowest marked frame, not the last one clicked: with 1 and 3
            // Ctrl-marked, Shift on 5 marks 1 to 5.
            const auto first = std::find(marks_.begin(), marks_.end(), true);
            if (first == marks_.end())
                break;  // nothing to range from
            const size_t anchor = static_cast<size_t>(first - marks_.begin());
            const size_t from = std::min(anchor, index);
            const size_t to = std::max(anchor, index);
            // Frames outside from..to are cleared, so earlier marks beyond the range are dropped.
            for (size_t i = 0; i < marks_.size(); ++i) marks_[i] = i >= from && i <= to;
            break;
        }
    }
}

}  // namespace kadrix::clinical::capture
