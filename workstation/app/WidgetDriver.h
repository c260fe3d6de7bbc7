// Driving the program's windows by their control names, the way an operator does: mouse and
// keys go to the real widgets through Qt's event system (Qt Test's mouse and key functions),
// actions and menu items are clicked where they are shown or triggered as a click would.
// Names are Qt object names, looked up in every top-level window of the process.
#pragma once

#include <QString>
#include <QVariant>

#include <string>

#include "kadrix/platform/status.h"

class QObject;
class QWidget;

namespace kadrix::workstation::driver {

struct ClickOptions {
    bool right = false;
    bool twice = false;  // a double click
    bool ctrl = false;
    bool shift = false;
    bool at = false;  // at x, y of the widget; its centre otherwise
    int x = 0;
    int y = 0;
};

// A widget an operator can reach: shown and enabled.
platform::Result<QWidget*> usableWidget(const QString& name);
// A widget in a shown or hidden window.
platform::Result<QWidget*> anyWidget(const QString& name);

platform::Status click(const QString& name, const ClickOptions& options);
platform::Status drag(const QString& name, QPoint from, QPoint to, bool right);
platform::Status typeText(const QString& name, const QString& text);
// KEY is a Qt key name without "Key_" (Return, Escape, PageDown, F5, A), optionally after
// "Ctrl+", "Shift+", "Alt+".
platform::Status pressKey(const QString& name, const QString& key);
// Slider or spin value, combo text or "#N", check box or radio button on/off, edit text.
platform::Status setValue(const QString& name, const QString& value);
// text, checked, enabled, visible, x, y, width, height, value, count, or any Qt property;
// booleans as "true"/"false".
platform::Result<std::string> property(const QString& name, const QString& property);

// The thumbnail lists, through the contract in WorkstationScript.h.
platform::Status cellAction(const QString& list, int index, const QString& action);
platform::Result<int> entryCount(const QString& list);
platform::Result<std::string> entryField(const QString& list, int index, const QString& field);

}  // namespace kadrix::workstation::driver
