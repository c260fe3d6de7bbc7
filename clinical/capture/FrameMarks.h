// Which thumbnails of the capture folder window are marked for an import: a plain click marks
// one, Ctrl toggles one, Shift marks a range from the first marked frame. Ranges reach every
// position, however many thumbnails the folder has.
#pragma once

#include <cstddef>
#include <vector>

namespace kadrix::clinical::capture {

enum class ClickKind { Plain, Ctrl, Shift };

class FrameMarks {
  public:
    // Every frame unmarked.
    void reset(size_t count) { marks_.assign(count, false); }
    size_t size() const { return marks_.size(); }
    bool marked(size_t index) const { return index < marks_.size() && marks_[index]; }
    bool anyMarked() const;
    // A left click on the frame at `index`; an index outside the frames changes nothing.
    void click(size_t index, ClickKind kind);

  private:
    std::vector<bool> marks_;
};

}  // namespace kadrix::clinical::capture
