// The registry store over any file: a file it reads is rewritten with everything it read plus
// the change; a file it refuses to write stays byte for byte as it was.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "kadrix/platform/registry_store.h"
#include "scratch_file.h"

using namespace kadrix::platform;

namespace {

// "key|name" -> data; paths without regard to ASCII case, as the store compares them.
using Tree = std::map<std::string, std::string>;

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Keys deeper than the walk goes are not compared.
void collect(const RegistryStore& store, const std::string& key, Tree& tree, int depth) {
    if (depth > 64)
        return;
    for (const std::string& name : store.valueNames(key)) {
        const auto data = store.value(key, name);
        if (!data)
            std::abort();  // a listed value that cannot be read
        tree[lower(key + "|" + name)] = *data;
    }
    for (const std::string& child : store.subKeys(key)) {
        tree[lower(key + "\\" + child + "|(key)")] = "";
        collect(store, key + "\\" + child, tree, depth + 1);
    }
}

Tree snapshot(const std::string& file) {
    RegistryStore store(file);
    Tree tree;
    for (const char* root : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"})
        collect(store, root, tree, 0);
    return tree;
}

std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const kadrix::fuzz::ScratchFile file(".json");
    file.write(data, size);
    const Tree before = snapshot(file.path());
    const Status written =
        RegistryStore(file.path()).setValue("HKEY_LOCAL_MACHINE\\KxFuzz", "n", "v");
    if (!written) {
        if (!before.empty() ||
            contents(file.path()) != std::string(reinterpret_cast<const char*>(data), size))
            std::abort();  // refused, yet read or changed
        return 0;
    }
    Tree expected = before;
    expected["hkey_local_machine\\kxfuzz|(key)"] = "";
    expected["hkey_local_machine\\kxfuzz|n"] = "v";
    Tree after = snapshot(file.path());
    if (after != expected)
        std::abort();  // the rewrite lost or changed something it had read
    return 0;
}
