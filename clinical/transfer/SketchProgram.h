// The outside drawing program that edits a sketch image: its command line, split as the system
// splits one that nobody quoted, and its run, which keeps the user interface alive and reports
// only after the program ended.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace kadrix::clinical {

struct SketchCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// "<program> <file>", neither part quoted. The program is the shortest run of blank-separated
// words that names an existing file (so a program path with blanks still starts), else the first
// word; the rest is split at blanks and tabs, double quotes grouping words and removed. A file
// name with blanks thus reaches the program as several arguments.
SketchCommand splitSketchCommandLine(const std::string& program, const std::string& file);

// What `aSketch` does with the main list's current entry.
struct SketchEditPlan {
    enum class Kind { Nothing, ShowMark, Edit };
    Kind kind = Kind::Nothing;
    std::string file;  // the sketch image to edit
};
// Nothing without a current entry; a photograph only shows its mark; a sketch image ("S") is
// edited.
SketchEditPlan planSketchEdit(int count, int currentIndex, const std::string& extra2,
                              const std::string& fileName);

// One run of the drawing program. `start` answers false when the program cannot be started;
// otherwise `ended` runs once, on the user-interface thread, after the program ended (however it
// ended). A second start while one runs is refused.
class SketchProgramRun : public QObject {
  public:
    SketchProgramRun();
    ~SketchProgramRun() override;
    bool start(const SketchCommand& command, std::function<void()> ended);
    bool running() const;
    // Waits for the running program (tests and the window's end); true when none runs after.
    bool waitForEnd(int milliseconds);

  private:
    std::unique_ptr<QProcess> process_;
    std::function<void()> ended_;
};

}  // namespace kadrix::clinical
