// Runs the workstation from a script, for machines without a display, for tests and for a
// site's routines. Windows and controls are reached by their Qt object names; mouse and keys go
// to the real widgets through Qt's event system. One command a line ("#" starts a comment line);
// where a command ends in TEXT, VALUE, STATEMENT or FILE, that is the rest of the line after
// one blank, blanks included.
//
//   open APPLYNO             opens the examination (message 1100), its worklist row selected
//   select ROW               selects the worklist's row (0 is the first), which opens it
//   capture [FILE]           a generated picture, or the bytes of FILE, written under the name the
//                            plug-in hands out (a ".avi" FILE is a video: its name is handed to
//                            the plug-in with SetAviFileName), then message 1101. A relative
//                            FILE is found beside the script; files written (screenshots) go
//                            relative to the working folder.
//   lock / unlock            the report's lock (message 1108)
//   discard                  discards the unsaved images (message 1428)
//   setting KEY VALUE        one setting of the image manager, written as its settings dialog's
//                            OK writes them all ("Images\" + system code)
//   switch SECTION KEY VALUE a host switch (1 or 0) read through the settings service
//   reload                   frees the plug-in and creates it again (it starts from the store)
//   answer VALUE             the answer to the next question of any kind: 1/0 for a
//                            confirmation, 6/7/2 for yes/no/cancel, a path (several joined by
//                            "|"), a colour, a text, or "cancel". A question nobody answered
//                            fails the run naming its text; plain messages need no answer.
//   expect-prompt TEXT       the latest message or question of the host's common service
//   click NAME [right|double] [ctrl] [shift] [at X Y]
//                            clicks the shown widget NAME, or the action or menu item NAME
//   cell LIST INDEX click|ctrl|shift|double|right|print|save
//                            the thumbnail, or its print or save box, of a thumbnail list's cell
//   drag NAME X1 Y1 X2 Y2 [right]   press, move in steps, release, in NAME's coordinates
//   type NAME TEXT           types TEXT into NAME
//   key NAME KEY             a Qt key name (Return, Escape, Up, PageDown, Ctrl+A, ...)
//   set NAME VALUE           slider or spin value, combo text or #N, check box on/off, edit text
//   expect NAME PROPERTY VALUE   text, checked, enabled, visible, x, y, width, height, value,
//                            count (or any Qt property) of a widget, action or menu item
//   expect-cell LIST INDEX FIELD VALUE / expect-count LIST N   entries of a thumbnail list
//   sql STATEMENT            prints the rows of one read-only SELECT on the clinic database
//   expect-sql STATEMENT => VALUE   the first column of the first row as text ("none": no row)
//   screenshot FILE [NAME]   PNG of the workstation window, or of the window or widget NAME
//   expect-queue TEXT        the capture target the queue window shows
//   wait MS                  lets the program run for MS milliseconds
//   quit                     ends the run
//
// Each command runs from the event loop, scheduled as an event once the previous one returned
// or opened a modal window, so the script goes on inside dialogs, menus and the zoom window.
// A failing command ends the run with "line N (verb): why".
//
// THE THUMBNAIL LIST CONTRACT. The script reaches the cells of a thumbnail list (object names
// "frmImageList", "frmAllImageList") without linking the plug-in, through methods the list
// widget declares Q_INVOKABLE, found by Qt's meta-object system. Rectangles are in the list
// widget's own coordinates; an empty rectangle means the cell has no such part.
//
//   int entryCount() const                      the number of entries
//   QRect cellRect(int index) const             the cell's thumbnail
//   QRect printBoxRect(int index) const         its "打印" box
//   QRect saveBoxRect(int index) const          its "保存" box
//   QVariant entryField(int index, const QString& field) const
//                                               a field of the entry by its name (FileName,
//                                               IsPrint, IsSave, Saved, ImageID, PrintNo,
//                                               Caption, PosX, Selected, ...); an invalid
//                                               QVariant for a name the entry does not have
//   void scrollToCell(int index)                (optional) scrolls the cell into view
//
// The mouse goes to the widget under the rectangle's centre, so the cells' own widgets receive
// it as from an operator.
#pragma once

#include <QByteArray>
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ScriptAnswers.h"
#include "ScriptParser.h"
#include "kadrix/platform/status.h"

class QWidget;

namespace kadrix::workstation {

// What the script asks of the program around it.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    virtual QWidget* mainWindow() = 0;
    virtual std::filesystem::path databaseFile() const = 0;
    virtual platform::Status openExamination(int applyNo) = 0;
    virtual platform::Status selectRow(int row) = 0;
    // `picture` empty: a generated picture. Returns the file written.
    virtual platform::Result<std::string> capture(const QByteArray& picture,
                                                  const std::string& extension) = 0;
    virtual void setReportLocked(bool locked) = 0;
    virtual void discardUnsaved() = 0;
    virtual platform::Status changeSetting(const std::string& key, const std::string& value) = 0;
    virtual platform::Status changeSwitch(const std::string& section, const std::string& key,
                                          const std::string& value) = 0;
    virtual void reloadModule() = 0;
    virtual std::string queueText() const = 0;
};

class ScriptRunner : public QObject {
  public:
    // Installs its own modal handler for the run; `finished` gets the exit status (0 or 1).
    ScriptRunner(std::vector<ScriptCommand> commands, ScriptHost& host,
                 std::function<void(int status)> finished);
    ~ScriptRunner() override;

    // Where relative input files are found (the script's folder); the working folder when unset.
    void setInputFolder(std::filesystem::path folder) { inputFolder_ = std::move(folder); }
    // Schedules the first command; the commands then run from the event loop.
    void start();
    // Why the run failed ("line N (verb): why"), empty when it did not.
    const std::string& failure() const { return failure_; }
    const ScriptAnswers& answers() const { return *answers_; }

  private:
    void step();
    platform::Status run(const ScriptCommand& c);
    void finish(std::string failure);
    std::string verbAt(int line) const;

    std::vector<ScriptCommand> commands_;
    ScriptHost& host_;
    std::filesystem::path inputFolder_;
    std::function<void(int)> finished_;
    std::shared_ptr<ScriptAnswers> answers_;
    std::shared_ptr<platform::ModalHandler> previousHandler_;
    size_t next_ = 0;
    bool done_ = false;
    std::string failure_;
};

}  // namespace kadrix::workstation
