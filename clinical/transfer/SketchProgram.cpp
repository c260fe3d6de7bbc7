/*
 * Splits the configured drawing program and a sketch file into a program and its arguments,
 * decides what the sketch action does with the current entry, and runs the program as a child
 * process. The splitter probes the file system to find where the program path ends.
 * SketchProgramRun owns one QProcess per run and holds the ended callback until that process's
 * finished signal fires.
 */
#include "transfer/SketchProgram.h"

#include <QProcess>

#include <filesystem>

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Blank-separated words, double quotes grouping and removed.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : text) {
        // A quote toggles grouping and marks the word as begun, so a lone pair of quotes gives an
        // empty word, and ab"c d"e gives the single word abc de.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (isBlank(c) && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

}  // namespace

SketchCommand splitSketchCommandLine(const std::string& program, const std::string& file) {
    // For program /opt/my paint/p and file /tmp/s.bmp, the run /opt/my is tested first, then
    // /opt/my paint/p. The second is a file, so it becomes the program and /tmp/s.bmp the one
    // argument.
    const std::string line = program + " " + file;
    SketchCommand command;
    size_t begin = 0;
    while (begin < line.size() && isBlank(line[begin])) ++begin;
    // Longer and longer runs of words are tried as the program's path.
    size_t end = begin;
    size_t firstEnd = std::string::npos;
    size_t chosenEnd = std::string::npos;
    while (end < line.size()) {
        while (end < line.size() && !isBlank(line[end])) ++end;
        if (firstEnd == std::string::npos)
            firstEnd = end;
        // With the error_code overload, an unreadable or malformed candidate does not throw; it
        // just counts as not a file.
        std::error_code ec;
        if (fs::is_regular_file(line.substr(begin, end - begin), ec)) {
            chosenEnd = end;
            break;
        }
        while (end < line.size() && isBlank(line[end])) ++end;
    }
    if (chosenEnd == std::string::npos) {
        if (firstEnd == std::string::npos)
            return command;
        // No run names a file, so the whole line goes through splitWords, and here quotes in the
        // program part are honoured, unlike in the probe above.
        const std::vector<std::string> words = splitWords(line);
        if (words.empty())
            return command;
        command.program = words.front();
        command.arguments.assign(words.begin() + 1, words.end());
        return command;
    }
    command.program = line.substr(begin, chosenEnd - begin);
    command.arguments = splitWords(line.substr(chosenEnd));
    return command;
}

SketchEditPlan planSketchEdit(int count, int currentIndex, const std::string& extra2,
                              const std::string& fileName) {
    if (count <= 0 || currentIndex < 0 || currentIndex >= count)
        return {};
    if (extra2 != "S")
        return {SketchEditPlan::Kind::ShowMark, {}};
    return {SketchEditPlan::Kind::Edit, fileName};
}

SketchProgramRun::SketchProgramRun() = default;

// Members are destroyed in reverse order, so ended_ is gone while process_ still exists; the
// disconnect keeps a late finished signal from reaching the lambda and the destroyed ended_.
SketchProgramRun::~SketchProgramRun() {
    // Nothing is stored for a program still running when the window goes.
    if (process_)
        process_->disconnect();
}

bool SketchProgramRun::running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

bool SketchProgramRun::start(const SketchCommand& command, std::function<void()> ended) {
    if (running() || command.program.empty())
        return false;
    process_ = std::make_unique<QProcess>();
    ended_ = std::move(ended);
    QStringList arguments;
    for (const std::string& a : command.arguments) arguments << QString::fromStdString(a);
    process_->setProgram(QString::fromStdString(command.program));
    process_->setArguments(arguments);
    // The child's output goes straight to this process's own stdout and stderr.
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process_.get(), &QProcess::finished, this, [this](int, QProcess::ExitStatus) {
        // ended_ is moved out and cleared before the call, so it runs once, and a start made from
        // inside ended keeps its new callback.
        if (auto ended = std::move(ended_)) {
            ended_ = nullptr;
            ended();
        }
    });
    process_->start();
    // On failure the callback is dropped and the process discarded, so running() answers false and
    // ended never runs.
    if (!process_->waitForStarted()) {
        ended_ = nullptr;
        process_.reset();
        return false;
    }
    return true;
}

bool SketchProgramRun::waitForEnd(int milliseconds) {
    if (!running())
        return true;
    return process_->waitForFinished(milliseconds);
}

}  // namespace kadrix::clinical
