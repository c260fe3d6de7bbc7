// The progress of a long transfer (an export, an import, a copy to the backup folder): how many
// files of how many are done, and the operator's wish to stop. A window shows it and paints at
// every step; the work asks `cancelled()` between whole files, so a stopped transfer leaves no
// half-written file behind.
#pragma once

#include <functional>
#include <string>

namespace kadrix::clinical {

class TransferProgress {
  public:
    // Runs at every change, so that a window can repaint while the work holds the thread.
    std::function<void(const TransferProgress&)> onChange;

    void begin(const std::string& caption, int total);
    // One more file done.
    void step();
    void finish();
    void cancel() { cancelled_ = true; }

    bool cancelled() const { return cancelled_; }
    bool running() const { return running_; }
    int done() const { return done_; }
    int total() const { return total_; }
    const std::string& caption() const { return caption_; }
    // "3/10", what the window writes below its caption.
    std::string countText() const;
    int percent() const;

  private:
    void changed();

    std::string caption_;
    int total_ = 0;
    int done_ = 0;
    bool running_ = false;
    bool cancelled_ = false;
};

// Begins a run of the progress (when there is one) and finishes it however the work ends, so a
// failure never leaves the window up.
class TransferRun {
  public:
    TransferRun(TransferProgress* progress, const std::string& caption, int total)
        : progress_(progress) {
        if (progress_)
            progress_->begin(caption, total);
    }
    ~TransferRun() {
        if (progress_)
            progress_->finish();
    }
    TransferRun(const TransferRun&) = delete;
    TransferRun& operator=(const TransferRun&) = delete;
    bool cancelled() const { return progress_ && progress_->cancelled(); }
    void step() {
        if (progress_)
            progress_->step();
    }

  private:
    TransferProgress* progress_;
};

}  // namespace kadrix::clinical
