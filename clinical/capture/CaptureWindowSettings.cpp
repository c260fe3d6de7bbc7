/*
 * Reads and writes the capture window's stored values through a SettingsAccess, which keeps every
 * value as text. Reading parses each text leniently and leaves the struct's default in place
 * whenever the text does not parse, so a missing or garbled entry never changes what the window
 * gets. Writing turns the numbers back into text with std::to_string and the box into "1" or "0",
 * both of which the reader accepts again.
 */
#include "capture/CaptureWindowSettings.h"

#include <QString>

#include <optional>

namespace kadrix::clinical::capture {

namespace {

// Surrounding blanks are trimmed first, so " 30 " gives 30; an empty text, a non-numeric one or
// one outside the int range gives nothing.
std::optional<int> integer(const std::string& text) {
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// "1"/"0" as written here; any other number, "true" and "false" as other writers may put them.
std::optional<bool> truthValue(const std::string& text) {
    // "TRUE" or "False" match in any case; otherwise a number decides, so "-1" is on, "0" is off
    // and "maybe" gives nothing.
    const QString t = QString::fromStdString(text).trimmed();
    if (t.compare("true", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("false", Qt::CaseInsensitive) == 0)
        return false;
    if (const auto number = integer(text))
        return *number != 0;
    return std::nullopt;
}

}  // namespace

std::string captureWindowSection(const std::string& sysCode) {
    return "CapturePathSetting\\" + sysCode;
}

CaptureWindowState readCaptureWindowState(SettingsAccess& store, const std::string& section) {
    CaptureWindowState state;
    // A key that does not parse keeps the default from CaptureWindowState: "wide" as the width
    // leaves 640.
    const auto read = [&](const char* key, int& value) {
        if (const auto number = integer(store.read(section, key)))
            value = *number;
    };
    read("ScreanTop", state.top);
    read("ScreanLeft", state.left);
    read("ScreanWidth", state.width);
    read("ScreanHeight", state.height);
    if (const auto on = truthValue(store.read(section, "DeleteDir")))
        state.deleteDir = *on;
    return state;
}

void writeCaptureWindowState(SettingsAccess& store, const std::string& section,
                             const CaptureWindowState& state) {
    store.write(section, "ScreanTop", std::to_string(state.top));
    store.write(section, "ScreanLeft", std::to_string(state.left));
    store.write(section, "ScreanWidth", std::to_string(state.width));
    store.write(section, "ScreanHeight", std::to_string(state.height));
    store.write(section, "DeleteDir", state.deleteDir ? "1" : "0");
}

NamingMode readNamingMode(SettingsAccess& store) {
    const auto mode = integer(store.read("AddNewPath", "OperMode"));
    // Only a stored 1 gives Patient; 0, 2, "x" or an absent key all give Typed.
    return mode && *mode == 1 ? NamingMode::Patient : NamingMode::Typed;
}

void writeNamingMode(SettingsAccess& store, NamingMode mode) {
    store.write("AddNewPath", "OperMode", std::to_string(static_cast<int>(mode)));
}

}  // namespace kadrix::clinical::capture
