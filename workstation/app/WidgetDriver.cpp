/*
 * Drives a running Qt interface by object name, the way an operator would. It finds the named
 * widget, action or menu item in any top-level window. It refuses one that is hidden, disabled or
 * behind a modal window, then sends synthetic mouse and key events through Qt Test instead of
 * calling slots. click, drag, typeText, pressKey and setValue act; property, entryCount and
 * entryField read back. Thumbnail lists are reached only through methods they declare to the
 * meta-object system (entryCount, entryField, cellRect and others), looked up by name at run time.
 * Failures come back as a Status naming the object.
 */
#include "WidgetDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

namespace kadrix::workstation::driver {
namespace {
using platform::Result;
using platform::Status;

std::string s(const QString& text) {
    return text.toStdString();
}

// Every object of that name in every top-level window: widgets, menus, actions.
QList<QObject*> objectsNamed(const QString& name) {
    // The seen set drops duplicates: a window with a parent is both a top-level widget and a
    // descendant of that parent, so its children would otherwise be found twice.
    QList<QObject*> found;
    QSet<QObject*> seen;
    const auto add = [&](QObject* o) {
        if (!seen.contains(o)) {
            seen.insert(o);
            found.push_back(o);
        }
    };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            add(top);
        for (QObject* o : top->findChildren<QObject*>(name)) add(o);
    }
    // Shown widgets first: the one an operator sees wins over a hidden namesake.
    std::stable_sort(found.begin(), found.end(), [](QObject* a, QObject* b) {
        // Rank 0 is a visible widget, 1 a hidden one, 2 anything that is not a widget, such as an
        // action; the stable sort keeps the order of discovery within a rank.
        const auto rank = [](QObject* o) {
            auto* w = qobject_cast<QWidget*>(o);
            return w ? (w->isVisible() ? 0 : 1) : 2;
        };
        return rank(a) < rank(b);
    });
    return found;
}

QWidget* firstWidget(const QList<QObject*>& objects) {
    for (QObject* o : objects)
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    return nullptr;
}

QAction* firstAction(const QList<QObject*>& objects) {
    for (QObject* o : objects)
        if (auto* a = qobject_cast<QAction*>(o))
            return a;
    return nullptr;
}

// The modal window that keeps an operator's mouse and keys from `w`, if any: everything outside
// the modal window on top, except open menus (a closed menu belongs where it opens from).
QWidget* blockingWindow(QWidget* w) {
    QWidget* modal = QApplication::activeModalWidget();
    // The popup test looks at the window holding `w`, so every widget inside an open menu passes.
    if (!modal || (w->window()->windowType() == Qt::Popup && w->window()->isVisible()))
        return nullptr;
    // `w` inside the modal window, or the modal window itself, is reachable.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p == modal)
            return nullptr;
    return modal;
}

Result<QWidget*> reachable(QWidget* w, const QString& name) {
    // The checks run in this order, so a hidden widget is reported hidden even when a modal window
    // also blocks it.
    if (!w->isVisible())
        return Status::failure(s(name) + " is hidden");
    if (!w->isEnabled())
        return Status::failure(s(name) + " is disabled");
    if (QWidget* modal = blockingWindow(w))
        return Status::failure(
            s(name) + " is behind the modal window " +
            s(modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName()));
    return w;
}

// Where a click lands by default: a check box or radio button on its box and label (a layout
// may stretch the widget beyond them), anything else in its middle.
QPoint defaultPoint(QWidget* w) {
    QStyleOptionButton option;
    // initFrom copies the widget's rect, state and font metrics; the text is added so the style
    // measures the label as well as the box.
    option.initFrom(w);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        option.text = box->text();
        return w->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, w).center();
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        option.text = radio->text();
        return w->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, w).center();
    }
    return w->rect().center();
}

// Press and release (twice for a double click, as the window system delivers it). The widget
// may go away on the way, closed by its own click.
void clickAt(QWidget* w, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
             bool twice) {
    QPointer<QWidget> target(w);
    // Each later event goes through the QPointer, so a widget deleted by an earlier event receives
    // no more.
    QTest::mousePress(w, button, modifiers, at);
    if (target)
        QTest::mouseRelease(target, button, modifiers, at);
    if (!twice)
        return;
    if (target)
        QTest::mouseDClick(target, button, modifiers, at);
    if (target)
        QTest::mouseRelease(target, button, modifiers, at);
}

Qt::KeyboardModifiers modifiersOf(const ClickOptions& o) {
    Qt::KeyboardModifiers m;
    if (o.ctrl)
        m |= Qt::ControlModifier;
    if (o.shift)
        m |= Qt::ShiftModifier;
    return m;
}

Status clickAction(QAction* action, const QString& name, const ClickOptions& o) {
    if (!action->isVisible())
        return Status::failure(s(name) + " is hidden");
    if (!action->isEnabled())
        return Status::failure(s(name) + " is disabled");
    // An action shown only outside the modal window on top cannot be reached either.
    bool reachableHolder = QApplication::activeModalWidget() == nullptr;
    for (QObject* holder : action->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(holder); w && !blockingWindow(w))
            reachableHolder = true;
    if (!reachableHolder)
        return Status::failure(s(name) + " is behind the modal window " +
                               s(QApplication::activeModalWidget()->objectName()));
    // Where the action is shown, it is clicked there: an open menu closes as after a user's click.
    for (QObject* holder : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(holder);
        if (menu && menu->isVisible()) {
            clickAt(menu, menu->actionGeometry(action).center(), Qt::LeftButton, modifiersOf(o),
                    false);
            return {};
        }
    }
    for (QObject* holder : action->associatedObjects()) {
        auto* bar = qobject_cast<QToolBar*>(holder);
        // widgetForAction gives the button that shows the action on the tool bar; a hidden or
        // disabled button is passed over.
        QWidget* button = bar && bar->isVisible() ? bar->widgetForAction(action) : nullptr;
        if (button && button->isVisible() && button->isEnabled()) {
            clickAt(button, button->rect().center(), Qt::LeftButton, modifiersOf(o), false);
            return {};
        }
    }
    // A menu item whose menu is not open: what choosing it does.
    action->trigger();
    return {};
}

bool parseOnOff(const QString& v, bool& on) {
    // Trimmed and lower-cased, so " ON " and "Yes" read as on; any other word fails.
    const QString t = v.trimmed().toLower();
    if (t == "on" || t == "1" || t == "true" || t == "yes")
        on = true;
    else if (t == "off" || t == "0" || t == "false" || t == "no")
        on = false;
    else
        return false;
    return true;
}

std::string boolText(bool b) {
    return b ? "true" : "false";
}

void typeInto(QWidget* w, const QString& text) {
    QPointer<QWidget> target(w);
    // Typing stops once the widget is gone. Printable ASCII goes through keyClick; everything
    // else, tabs and newlines included, goes as a key event with an unknown key code and the
    // character as its text.
    for (const QChar c : text) {
        if (!target)
            break;
        // Qt Test's own typing knows Latin-1 only; other characters arrive as the text of a
        // key event, as an input method delivers them.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void selectAllAndType(QWidget* w, const QString& text) {
    // Ctrl+A first selects the current content, so the typed text replaces it instead of adding to
    // it.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    typeInto(w, text);
}

// Leaving a field finishes its editing, as tabbing away does.
void leave(QWidget* w) {
    // Sent straight to the widget: focus stays where it is, and only the widget's own focus-out
    // handling runs.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

Status setCombo(QComboBox* combo, const QString& name, const QString& value) {
    int target = -1;
    // "#N" picks an item by index: with 3 items "#2" is the last and "#3" fails. A value starting
    // with "#" is never matched as text.
    if (value.startsWith('#')) {
        bool number = false;
        target = value.mid(1).toInt(&number);
        if (!number || target < 0 || target >= combo->count())
            return Status::failure(s(name) + " has " + std::to_string(combo->count()) +
                                   " items; no item " + s(value));
    } else {
        target = combo->findText(value, Qt::MatchExactly);
    }
    if (target < 0) {
        // An editable combo gets the text typed in and succeeds when it then shows exactly that
        // text; a combo that is not editable fails.
        if (!combo->isEditable())
            return Status::failure(s(name) + " has no item " + s(value));
        selectAllAndType(combo, value);
        leave(combo);
        return combo->currentText() == value
                   ? Status()
                   : Status::failure(s(name) + " shows '" + s(combo->currentText()) + "'");
    }
    // The arrow keys choose items as a user does, running the combo's own change handling.
    for (int guard = combo->count(); combo->currentIndex() != target && guard > 0; --guard) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, before < target ? Qt::Key_Down : Qt::Key_Up);
        if (combo->currentIndex() == before)
            break;
    }
    if (combo->currentIndex() != target)
        return Status::failure(s(name) + ": item " + s(value) + " cannot be chosen");
    return {};
}

Result<QWidget*> list(const QString& name, bool usable) {
    auto w = usable ? usableWidget(name) : anyWidget(name);
    if (!w)
        return w;
    // The list must declare entryCount() to the meta-object system; `usable` adds the visible,
    // enabled and modal checks.
    if ((*w)->metaObject()->indexOfMethod("entryCount()") < 0)
        return Status::failure(s(name) + " is no thumbnail list (it offers no entryCount())");
    return w;
}

}  // namespace

Result<QWidget*> anyWidget(const QString& name) {
    const QList<QObject*> objects = objectsNamed(name);
    // A widget of that name wins; a name held only by an action gets its own message.
    if (QWidget* w = firstWidget(objects))
        return w;
    if (firstAction(objects))
        return Status::failure(s(name) + " is an action, not a widget");
    return Status::failure("no widget named " + s(name));
}

Result<QWidget*> usableWidget(const QString& name) {
    auto w = anyWidget(name);
    if (!w)
        return w;
    return reachable(*w, name);
}

Status click(const QString& name, const ClickOptions& o) {
    const QList<QObject*> objects = objectsNamed(name);
    if (objects.isEmpty())
        return Status::failure("no widget, action or menu item named " + s(name));
    QWidget* w = firstWidget(objects);
    // The action is used when no widget has the name or the first widget is hidden; since
    // objectsNamed puts shown widgets first, a visible widget wins over an action of the same
    // name.
    if (QAction* action = firstAction(objects); action && (!w || !w->isVisible()))
        return clickAction(action, name, o);
    auto usable = reachable(w, name);
    if (!usable)
        return usable.status();
    const QPoint at = o.at ? QPoint(o.x, o.y) : defaultPoint(w);
    // The point is in widget coordinates: a widget 100 wide spans x 0 to 99, so "at 100 5" lies
    // outside.
    if (!w->rect().contains(at))
        return Status::failure(std::to_string(at.x()) + " " + std::to_string(at.y()) +
                               " lies outside " + s(name) + " (" + std::to_string(w->width()) +
                               " x " + std::to_string(w->height()) + ")");
    clickAt(w, at, o.right ? Qt::RightButton : Qt::LeftButton, modifiersOf(o), o.twice);
    return {};
}

Status drag(const QString& name, QPoint from, QPoint to, bool right) {
    auto w = usableWidget(name);
    if (!w)
        return w.status();
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    // Both ends are fixed in global coordinates before the press; each move maps the global point
    // back into the widget wherever it is at that moment.
    QPointer<QWidget> target(*w);
    // The mouse goes the way a hand moves it on the screen: a widget that moves under it (a
    // frame dragged by its handle, a picture panned) gets the points where the mouse really is.
    const QPoint start = target->mapToGlobal(from);
    const QPoint end = target->mapToGlobal(to);
    QTest::mousePress(target, button, {}, from);
    // Eight equal steps: a drag from (0,0) to (80,40) passes (10,5), (20,10) and so on to the end.
    constexpr int Steps = 8;
    for (int i = 1; i <= Steps && target; ++i)
        QTest::mouseMove(target, target->mapFromGlobal(start + (end - start) * i / Steps));
    // Moves and the release stop once the widget is gone, and the drag still reports success.
    if (target)
        QTest::mouseRelease(target, button, {}, target->mapFromGlobal(end));
    return {};
}

Status typeText(const QString& name, const QString& text) {
    auto w = usableWidget(name);
    if (!w)
        return w.status();
    typeInto(*w, text);
    return {};
}

Status pressKey(const QString& name, const QString& key) {
    auto w = usableWidget(name);
    if (!w)
        return w.status();
    // "Ctrl+Shift+S" gives the modifiers Ctrl and Shift and the key S, looked up as Qt's Key_S;
    // modifier names must match with their case.
    QStringList parts = key.split('+');
    const QString base = parts.takeLast();
    Qt::KeyboardModifiers modifiers;
    for (const QString& m : parts) {
        if (m == "Ctrl")
            modifiers |= Qt::ControlModifier;
        else if (m == "Shift")
            modifiers |= Qt::ShiftModifier;
        else if (m == "Alt")
            modifiers |= Qt::AltModifier;
        else
            return Status::failure("unknown modifier " + s(m));
    }
    bool known = false;
    const int code =
        QMetaEnum::fromType<Qt::Key>().keyToValue(("Key_" + base).toLatin1().constData(), &known);
    // An empty last part, as in "Ctrl+", is refused.
    if (!known || base.isEmpty())
        return Status::failure("unknown key " + s(key));
    QTest::keyClick(*w, static_cast<Qt::Key>(code), modifiers);
    return {};
}

Status setValue(const QString& name, const QString& value) {
    auto found = usableWidget(name);
    if (!found)
        return found.status();
    QWidget* w = *found;
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        bool on = false;
        if (!parseOnOff(value, on))
            return Status::failure(s(name) + " is set on or off");
        // The button is clicked only when its state differs, then read again, so a button that
        // ignores the click is reported.
        if (button->isChecked() != on)
            clickAt(button, defaultPoint(button), Qt::LeftButton, {}, false);
        if (button->isChecked() != on)
            return Status::failure(s(name) + " stays " + (on ? "off" : "on"));
        return {};
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        bool number = false;
        const int v = value.toInt(&number);
        // A slider of 0..100 refuses 101 or "ten" before anything moves.
        if (!number || v < slider->minimum() || v > slider->maximum())
            return Status::failure(s(name) + " takes " + std::to_string(slider->minimum()) + ".." +
                                   std::to_string(slider->maximum()) + ", not " + s(value));
        // Pressed, moved and released, so the slider reports what a drag of its handle does.
        slider->setSliderDown(true);
        slider->setSliderPosition(v);
        slider->setSliderDown(false);
        return {};
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        selectAllAndType(spin, value);
        leave(spin);
        bool number = false;
        // QSpinBox and QDoubleSpinBox values are read back and compared; other spin boxes are
        // taken as typed, without a check.
        if (auto* ints = qobject_cast<QSpinBox*>(spin)) {
            if (ints->value() != value.toInt(&number) || !number)
                return Status::failure(s(name) + " did not take " + s(value) + " (shows " +
                                       std::to_string(ints->value()) + ")");
        } else if (auto* reals = qobject_cast<QDoubleSpinBox*>(spin)) {
            const double wanted = value.toDouble(&number);
            // The double is compared within 1e-9 of the number typed.
            if (!number || std::abs(reals->value() - wanted) > 1e-9)
                return Status::failure(s(name) + " did not take " + s(value));
        }
        return {};
    }
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return setCombo(combo, name, value);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w)) {
        // Text fields are not read back after typing.
        selectAllAndType(w, value);
        leave(w);
        return {};
    }
    return Status::failure(s(name) + " (" + w->metaObject()->className() + ") takes no value");
}

Result<std::string> property(const QString& name, const QString& p) {
    const QList<QObject*> objects = objectsNamed(name);
    if (objects.isEmpty())
        return Status::failure("no widget, action or menu item named " + s(name));
    // The first object is a visible widget when there is one, as objectsNamed sorts.
    QObject* o = objects.front();
    auto* w = qobject_cast<QWidget*>(o);
    auto* action = qobject_cast<QAction*>(o);
    // An object that is neither widget nor action reads as false.
    if (p == "enabled")
        return boolText(w ? w->isEnabled() : action && action->isEnabled());
    if (p == "visible")
        return boolText(w ? w->isVisible() : action && action->isVisible());
    // "checked" on any other object falls through to the object's own property of that name at the
    // end.
    if (p == "checked") {
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            return boolText(b->isChecked());
        if (auto* g = qobject_cast<QGroupBox*>(o))
            return boolText(g->isChecked());
        if (action)
            return boolText(action->isChecked());
    }
    if (w && (p == "x" || p == "y" || p == "width" || p == "height")) {
        // geometry() is relative to the parent widget, or to the screen for a window.
        const QRect g = w->geometry();
        return std::to_string(p == "x"       ? g.x()
                              : p == "y"     ? g.y()
                              : p == "width" ? g.width()
                                             : g.height());
    }
    if (p == "text") {
        if (auto* l = qobject_cast<QLabel*>(o))
            return s(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            return s(b->text());
        if (auto* e = qobject_cast<QLineEdit*>(o))
            return s(e->text());
        if (auto* c = qobject_cast<QComboBox*>(o))
            return s(c->currentText());
        if (auto* t = qobject_cast<QTextEdit*>(o))
            return s(t->toPlainText());
        if (auto* t = qobject_cast<QPlainTextEdit*>(o))
            return s(t->toPlainText());
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(o))
            return s(spin->text());
        if (auto* g = qobject_cast<QGroupBox*>(o))
            return s(g->title());
        if (action)
            return s(action->text());
        if (w && w->isWindow())
            return s(w->windowTitle());
    }
    if (p == "value") {
        if (auto* slider = qobject_cast<QAbstractSlider*>(o))
            return std::to_string(slider->value());
        if (auto* spin = qobject_cast<QSpinBox*>(o))
            return std::to_string(spin->value());
        if (auto* reals = qobject_cast<QDoubleSpinBox*>(o))
            return s(QString::number(reals->value()));
        if (auto* bar = qobject_cast<QProgressBar*>(o))
            return std::to_string(bar->value());
    }
    if (p == "count") {
        if (auto* c = qobject_cast<QComboBox*>(o))
            return std::to_string(c->count());
        if (auto* t = qobject_cast<QTabWidget*>(o))
            return std::to_string(t->count());
        // A view counts the rows under its root index, not every row of the model.
        if (auto* view = qobject_cast<QAbstractItemView*>(o); view && view->model())
            return std::to_string(view->model()->rowCount(view->rootIndex()));
    }
    // Any other name is read as a Qt property of the object: a bool reads "true" or "false",
    // anything else its string form.
    const QVariant v = o->property(p.toLatin1().constData());
    if (!v.isValid())
        return Status::failure(s(name) + " (" + o->metaObject()->className() + ") has no " + s(p));
    if (v.typeId() == QMetaType::Bool)
        return boolText(v.toBool());
    return s(v.toString());
}

Status cellAction(const QString& listName, int index, const QString& action) {
    // The list must be usable for a click, while entryCount only needs it to exist.
    auto found = list(listName, true);
    if (!found)
        return found.status();
    QWidget* strip = *found;
    auto count = entryCount(listName);
    if (!count)
        return count.status();
    if (index < 0 || index >= *count)
        return Status::failure(s(listName) + " has " + std::to_string(*count) +
                               " entries; no cell " + std::to_string(index));
    // A list that can bring a cell into view does so, as the user scrolls to it.
    if (strip->metaObject()->indexOfMethod("scrollToCell(int)") >= 0)
        QMetaObject::invokeMethod(strip, "scrollToCell", Qt::DirectConnection, Q_ARG(int, index));
    // print and save click their own boxes; every other action clicks the cell's picture. The box
    // is asked for after any scrolling, so it is where the cell now is.
    const char* method = action == "print"  ? "printBoxRect"
                         : action == "save" ? "saveBoxRect"
                                            : "cellRect";
    QRect box;
    if (!QMetaObject::invokeMethod(strip, method, Qt::DirectConnection, Q_RETURN_ARG(QRect, box),
                                   Q_ARG(int, index)))
        return Status::failure(s(listName) + " offers no " + method + "(int)");
    if (box.isEmpty())
        return Status::failure(
            "cell " + std::to_string(index) + " of " + s(listName) + " has no " +
            (action == "print" || action == "save" ? s(action) + " box" : std::string("picture")));
    const QPoint point = box.center();
    // A centre outside the list's own rect means the cell is still not in view.
    if (!strip->rect().contains(point))
        return Status::failure("cell " + std::to_string(index) + " of " + s(listName) +
                               " is out of view");
    // The click goes to the child widget under the point, if any, with the point mapped into that
    // child's coordinates, where a real click would land.
    QWidget* child = strip->childAt(point);
    QWidget* target = child ? child : strip;
    const QPoint local = target->mapFrom(strip, point);
    const Qt::KeyboardModifiers modifiers = action == "ctrl"    ? Qt::ControlModifier
                                            : action == "shift" ? Qt::ShiftModifier
                                                                : Qt::NoModifier;
    clickAt(target, local, action == "right" ? Qt::RightButton : Qt::LeftButton, modifiers,
            action == "double");
    return {};
}

Result<int> entryCount(const QString& listName) {
    auto found = list(listName, false);
    if (!found)
        return found.status();
    int count = 0;
    // list() has already confirmed that entryCount() is declared before it is invoked.
    QMetaObject::invokeMethod(*found, "entryCount", Qt::DirectConnection, Q_RETURN_ARG(int, count));
    return count;
}

Result<std::string> entryField(const QString& listName, int index, const QString& field) {
    auto count = entryCount(listName);
    if (!count)
        return count.status();
    if (index < 0 || index >= *count)
        return Status::failure(s(listName) + " has " + std::to_string(*count) +
                               " entries; no entry " + std::to_string(index));
    QVariant value;
    // anyWidget is looked up again; entryCount has just found a widget of the same name.
    if (!QMetaObject::invokeMethod(*anyWidget(listName), "entryField", Qt::DirectConnection,
                                   Q_RETURN_ARG(QVariant, value), Q_ARG(int, index),
                                   Q_ARG(QString, field)))
        return Status::failure(s(listName) + " offers no entryField(int, QString)");
    // An invalid QVariant from the list means it has no such field; a bool reads "true" or
    // "false".
    if (!value.isValid())
        return Status::failure(s(listName) + " entries have no field " + s(field));
    if (value.typeId() == QMetaType::Bool)
        return boolText(value.toBool());
    return s(value.toString());
}

}  // namespace kadrix::workstation::driver
