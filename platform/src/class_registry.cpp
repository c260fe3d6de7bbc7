/*
 * Maps class identifiers, either a class id of hex digits or a name, to new objects. createObject
 * first tries factories registered in-process under the folded canonical id. Failing that, it
 * resolves a name to a class id through the registry store's HKEY_CLASSES_ROOT keys, loads the
 * InprocServer32 library and calls its entry function. Loaded libraries stay in the providers map
 * until the process ends.
 */
#include "kadrix/platform/class_registry.h"

#include <map>
#include <mutex>
#include <vector>

#include "kadrix/platform/library.h"
#include "kadrix/platform/registry_store.h"
#include "kadrix/platform/text_codec.h"

namespace kadrix::platform {
namespace {

std::string folded(std::string_view s) {
    return asciiLower(s);
}

struct Classes {
    std::mutex mutex;
    std::map<std::string, ObjectFactory> factories;  // by folded identifier
    std::map<std::string, SharedLibrary> providers;  // by file, kept loaded for the process
};

// Never destroyed: objects made by a provider may outlive every static of this library.
Classes& classes() {
    static auto* c = new Classes;
    return *c;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Accepts 36 characters with dashes at positions 8, 13, 18 and 23 and hex digits elsewhere,
// optionally wrapped in braces.
bool looksLikeClassId(std::string_view s) {
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !isHexDigit(s[i]))
            return false;
    }
    return true;
}

}  // namespace

// A class id is braced and its hex letters uppercased, so 12345678-abcd-... becomes
// {12345678-ABCD-...}; anything else, names included, comes back unchanged.
std::string canonicalClassId(std::string_view classId) {
    if (!looksLikeClassId(classId))
        return std::string(classId);
    std::string s(classId);
    if (s.front() != '{')
        s = "{" + s + "}";
    for (char& c : s)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 32);
    return s;
}

void registerClass(std::string_view id, ObjectFactory factory) {
    std::lock_guard lock(classes().mutex);
    // Registering an id again replaces its factory; ids that differ only in case or braces share
    // one slot.
    classes().factories[folded(canonicalClassId(id))] = std::move(factory);
}

void unregisterClass(std::string_view id) {
    std::lock_guard lock(classes().mutex);
    classes().factories.erase(folded(canonicalClassId(id)));
}

Result<ObjectRef> createObject(std::string_view id) {
    const std::string wanted = canonicalClassId(id);
    // Only an empty id canonicalizes to an empty string.
    if (wanted.empty())
        return Status::failure("no class identifier given");
    ObjectFactory factory;
    {
        std::lock_guard lock(classes().mutex);
        auto it = classes().factories.find(folded(wanted));
        if (it != classes().factories.end())
            factory = it->second;
    }
    // The factory runs after the lock is released, so a factory that itself registers or creates
    // objects does not deadlock on the non-recursive mutex.
    if (factory) {
        ObjectRef object = factory();
        if (!object)
            return Status::failure("class " + wanted + " made no object");
        return object;
    }

    RegistryStore& registry = RegistryStore::instance();
    std::string classId = wanted;
    if (!looksLikeClassId(wanted)) {
        auto found = registry.value("HKEY_CLASSES_ROOT\\" + wanted + "\\CLSID");
        if (!found)
            return Status::failure("invalid class string: " + wanted + " is not registered");
        classId = canonicalClassId(*found);
    }
    const std::string server = "HKEY_CLASSES_ROOT\\CLSID\\" + classId + "\\InprocServer32";
    auto file = registry.value(server);
    if (!file || file->empty())
        return Status::failure("class " + classId + " is not registered");
    // The entry name comes from the Factory value under the server key and defaults to
    // KxCreateObject.
    const std::string entryName = registry.value(server, "Factory").value_or("KxCreateObject");

    auto library = SharedLibrary::load(*file);
    if (!library)
        return Status::failure("class " + classId + ": " + library.message());
    auto entry = library->function<int(const char*, ObjectRef*)>(entryName);
    if (!entry)
        return Status::failure("class " + classId + ": " + entry.message());
    ObjectRef object;
    const int rc = (*entry)(classId.c_str(), &object);
    {
        std::lock_guard lock(classes().mutex);
        const std::string path = library->path();
        // The library is kept even when the entry fails; try_emplace keeps the first handle stored
        // for a path.
        classes().providers.try_emplace(path, std::move(library).value());
    }
    if (rc != 0 || !object)
        return Status::failure("class " + classId + " is not provided by " + *file);
    return object;
}

}  // namespace kadrix::platform
