/*
 * Late-bound calls: AutomationObject turns call, get and put into one invoke tagged with a
 * CallKind, and DispatchObject answers invoke from a list of named entries added through method
 * and property. invoke finds the entry by case-insensitive name, checks the call kind, that a
 * getter or setter exists, and the argument count, then runs the handler. Any std::exception the
 * handler throws comes back as an AutomationError naming the class and operation.
 */
#include "kadrix/platform/automation.h"

#include "kadrix/platform/text_codec.h"

namespace kadrix::platform {

bool sameName(std::string_view a, std::string_view b) {
    // Comparing sizes first rejects most mismatches before any lowercased copy is made.
    return a.size() == b.size() && asciiLower(a) == asciiLower(b);
}

AutomationError::AutomationError(std::string object, std::string operation,
                                 const std::string& message)
    : std::runtime_error(object + "." + operation + ": " + message),
      object_(std::move(object)),
      operation_(std::move(operation)),
      reason_(message) {}

AutomationObject::~AutomationObject() = default;

Variant AutomationObject::call(std::string_view method, std::vector<Variant> args) {
    return invoke(method, CallKind::Method, args);
}

Variant AutomationObject::get(std::string_view property, std::vector<Variant> index) {
    return invoke(property, CallKind::PropertyGet, index);
}

// The last element is the value to assign; any elements before it are indexes.
void AutomationObject::put(std::string_view property, std::vector<Variant> indexThenValue) {
    invoke(property, CallKind::PropertyPut, indexThenValue);
}

struct DispatchObject::Entry {
    std::string name;
    bool isProperty = false;
    int minArgs = 0, maxArgs = 0;
    Handler handler;  // method or getter
    Setter setter;
};

void DispatchObject::Arguments::setOut(size_t i, Variant value) {
    // i counts from 0 while the message counts from 1; only an argument passed by reference can
    // carry a result back.
    if (i >= args_.size() || !args_[i].isRef())
        throw std::invalid_argument("argument " + std::to_string(i + 1) +
                                    " must be passed by reference");
    args_[i].deref() = std::move(value);
}

DispatchObject::DispatchObject(std::string className) : className_(std::move(className)) {}

void DispatchObject::method(std::string name, int minArgs, Handler handler, int maxArgs) {
    auto e = std::make_shared<Entry>();
    e->name = std::move(name);
    e->minArgs = minArgs;
    // A negative maxArgs means exactly minArgs: method("Save", 1, h) takes one argument, while
    // method("Open", 1, h, 3) takes one to three.
    e->maxArgs = maxArgs < 0 ? minArgs : maxArgs;
    e->handler = std::move(handler);
    entries_.push_back(std::move(e));
}

void DispatchObject::property(std::string name, int indexCount, Handler getter, Setter setter) {
    auto e = std::make_shared<Entry>();
    e->name = std::move(name);
    e->isProperty = true;
    // A property's index count is both bounds, checked against the arguments without the put
    // value.
    e->minArgs = e->maxArgs = indexCount;
    e->handler = std::move(getter);
    e->setter = std::move(setter);
    entries_.push_back(std::move(e));
}

const DispatchObject::Entry* DispatchObject::find(std::string_view name) const {
    // The search is linear and the first match wins, so a name registered twice answers with its
    // earlier entry.
    for (const auto& e : entries_)
        if (sameName(e->name, name))
            return e.get();
    return nullptr;
}

Variant DispatchObject::invoke(std::string_view name, CallKind kind, std::vector<Variant>& args) {
    // Keep the object alive for the call even if the handler drops the last outside reference.
    auto self = weak_from_this().lock();
    const Entry* e = find(name);
    const std::string op(name);
    if (!e)
        throw AutomationError(className_, op, "no such operation");
    const bool put = kind == CallKind::PropertyPut;
    // A late-bound read does not tell a property from a method without arguments: both answer.
    if (put && !e->isProperty)
        throw AutomationError(className_, op, "is a method, not a property");
    if ((put && !e->setter) || (!put && !e->handler))
        throw AutomationError(className_, op, put ? "is read-only" : "is write-only");
    // For a put the trailing value is not counted: a put to a one-index property with [2, "x"]
    // gives 1.
    const int given = static_cast<int>(args.size()) - (put ? 1 : 0);
    if (given < e->minArgs || given > e->maxArgs) {
        const std::string expected =
            e->minArgs == e->maxArgs
                ? std::to_string(e->minArgs)
                : std::to_string(e->minArgs) + " to " + std::to_string(e->maxArgs);
        throw AutomationError(
            className_, op,
            "wrong number of arguments: expects " + expected + ", got " + std::to_string(given));
    }
    try {
        if (put) {
            // The value is copied out before pop_back, since deref may refer into the element
            // being removed.
            Variant value = args.back().deref();
            args.pop_back();
            Arguments a(args);
            e->setter(a, value);
            return {};
        }
        Arguments a(args);
        return e->handler(a);
    } catch (const AutomationError&) {
        throw;
    } catch (const std::exception& failure) {
        // Reports the registered spelling of the name, not the caller's.
        throw AutomationError(className_, e->name, failure.what());
    }
}

}  // namespace kadrix::platform
