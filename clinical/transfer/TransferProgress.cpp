/*
 * Keeps the counts of a transfer and calls onChange after every begin, step and finish.
 */
#include "transfer/TransferProgress.h"

#include <algorithm>
#include <cstdint>

namespace kadrix::clinical {

void TransferProgress::begin(const std::string& caption, int total) {
    caption_ = caption;
    total_ = std::max(total, 0);
    done_ = 0;
    running_ = true;
    cancelled_ = false;
    changed();
}

void TransferProgress::step() {
    // done_ stops at total_, so percent() never passes 100.
    if (done_ < total_)
        ++done_;
    changed();
}

void TransferProgress::finish() {
    running_ = false;
    changed();
}

std::string TransferProgress::countText() const {
    return std::to_string(done_) + "/" + std::to_string(total_);
}

int TransferProgress::percent() const {
    // An empty run reads as 100; the 64-bit product keeps done*100 from overflowing, and 4 of 10
    // gives 40.
    return total_ == 0 ? 100 : static_cast<int>(int64_t{done_} * 100 / total_);
}

void TransferProgress::changed() {
    if (onChange)
        onChange(*this);
}

}  // namespace kadrix::clinical
