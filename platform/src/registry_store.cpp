/*
 * Keeps a tree of registry keys and string values in one JSON file that several processes may
 * write at once. Key and value names match without regard to ASCII case, while each name keeps a
 * stored spelling. Each read first re-reads the file if its stat stamp changed. Each write takes
 * an in-process mutex and an flock on a side lock file, re-reads the file, applies the change, and
 * replaces the file through a temporary file and rename. A file that does not read back exactly as
 * the store writes it is marked damaged: reads then see empty roots and writes are refused,
 * leaving the file as it is.
 */
#include "kadrix/platform/registry_store.h"
#include "json_member_names.h"
#include "kadrix/platform/text_codec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

namespace kadrix::platform {
namespace fs = std::filesystem;
namespace {

// The only roots there are; every path must start with one of them or its short alias.
constexpr const char* Roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
constexpr const char* FormatName = "kadrix-registry";
// readTop refuses a file that gives any other version.
constexpr int FormatVersion = 1;

std::string folded(std::string_view s) {
    return asciiLower(s);
}

struct Key {
    std::string name;
    // Keyed by the folded name, so lookups ignore ASCII case; the spelling is kept alongside, in
    // the pair for values and in name for keys.
    std::map<std::string, std::pair<std::string, std::string>> values;  // folded -> (name, data)
    std::map<std::string, Key> keys;                                    // folded -> key
};

// Splits "HKEY_CLASSES_ROOT\CLSID\{...}" into the root's canonical name and the parts below it.
Result<std::vector<std::string>> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        // Both separators are accepted and empty parts are dropped, so "HKCU//Software/" splits
        // into HKEY_CURRENT_USER and Software.
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    if (parts.empty())
        return Status::failure("empty registry key");
    const std::string root = folded(parts[0]);
    static const std::map<std::string, std::string> aliases = {
        {"hkey_classes_root", Roots[0]},  {"hkcr", Roots[0]},
        {"hkey_current_user", Roots[1]},  {"hkcu", Roots[1]},
        {"hkey_local_machine", Roots[2]}, {"hklm", Roots[2]}};
    auto it = aliases.find(root);
    if (it == aliases.end())
        return Status::failure("unknown registry root " + parts[0]);
    // The root is stored under its canonical name, so "hkcu" and "HKEY_CURRENT_USER" reach the
    // same key.
    parts[0] = it->second;
    return parts;
}

QJsonObject toJson(const Key& key) {
    QJsonObject values, keys;
    for (const auto& [_, v] : key.values)
        values.insert(QString::fromStdString(v.first), QString::fromStdString(v.second));
    for (const auto& [_, k] : key.keys) keys.insert(QString::fromStdString(k.name), toJson(k));
    QJsonObject o;
    o.insert("values", values);
    o.insert("keys", keys);
    return o;
}

// Names and data must be text: a lone surrogate would come back changed from a rewrite.
bool isText(const QString& s) {
    return QStringView(s).isValidUtf16();
}

// Reads a key exactly as the store writes it: "values" an object of texts, "keys" an object of
// keys, nothing else, and no two names of one kind equal without regard to case. Anything else
// would be read as something the file does not say, or be lost when the file is rewritten.
bool fromJson(const QJsonObject& o, Key& key) {
    // Unknown members are refused rather than skipped, because a rewrite would drop them.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key() != "values" && it.key() != "keys")
            return false;
    const QJsonValue values = o.value("values");
    // A missing member reads as empty, since toObject of an undefined value gives an empty object.
    if (!values.isUndefined() && !values.isObject())
        return false;
    const QJsonObject valueObject = values.toObject();
    for (auto it = valueObject.begin(); it != valueObject.end(); ++it) {
        if (!isText(it.key()) || !it.value().isString() || !isText(it.value().toString()))
            return false;
        const std::string name = it.key().toStdString();
        // try_emplace fails when the folded name is already present, for example "Path" and "PATH"
        // in one key, which the map could not keep apart.
        if (!key.values.try_emplace(folded(name), name, it.value().toString().toStdString()).second)
            return false;
    }
    const QJsonValue keys = o.value("keys");
    if (!keys.isUndefined() && !keys.isObject())
        return false;
    const QJsonObject keyObject = keys.toObject();
    for (auto it = keyObject.begin(); it != keyObject.end(); ++it) {
        if (!isText(it.key()) || !it.value().isObject())
            return false;
        const std::string name = it.key().toStdString();
        auto [child, added] = key.keys.try_emplace(folded(name));
        if (!added)
            return false;
        child->second.name = name;
        if (!fromJson(it.value().toObject(), child->second))
            return false;
    }
    return true;
}

// The top of the file: the format's name and version and the roots, nothing else. The roots are
// the three the store knows, each at most once.
bool readTop(const QJsonObject& top, Key& root) {
    for (auto it = top.begin(); it != top.end(); ++it)
        if (it.key() != "format" && it.key() != "version" && it.key() != "roots")
            return false;
    // version must be a JSON number equal to 1, so a string "1" or the number 1.5 is refused.
    if (top.value("format").toString() != FormatName || !top.value("version").isDouble() ||
        top.value("version").toDouble() != FormatVersion)
        return false;
    const QJsonValue roots = top.value("roots");
    if (!roots.isUndefined() && !roots.isObject())
        return false;
    std::set<std::string> seen;
    const QJsonObject rootObject = roots.toObject();
    for (auto it = rootObject.begin(); it != rootObject.end(); ++it) {
        // Only canonical root names, in any case, are found here; an alias such as "HKCU" is not a
        // root in the file.
        const std::string name = folded(it.key().toStdString());
        auto known = root.keys.find(name);
        // seen catches a root given twice under different case, which the JSON object keeps as two
        // members.
        if (known == root.keys.end() || !seen.insert(name).second || !it.value().isObject() ||
            !fromJson(it.value().toObject(), known->second))
            return false;
    }
    return true;
}

// Stat fields that together tell whether the file changed since it was read; the rename in save
// gives a new inode even when size and time match.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec mtime {};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && inode == o.inode && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// What is written must come back as it was: bytes that are not UTF-8 would be stored as
// replacement characters (and two such names as one).
Status checkText(const std::vector<std::string>& parts,
                 std::initializer_list<std::string_view> more) {
    bool text = true;
    // Each part is checked as UTF-8; once text is false, && skips the remaining conversions.
    for (const std::string& p : parts) text = text && utf8ToUtf16(p).ok();
    for (std::string_view m : more) text = text && utf8ToUtf16(m).ok();
    if (!text)
        return Status::failure(
            "a registry key, name or value that is not UTF-8 text is not stored");
    return {};
}

FileStamp stampOf(const fs::path& file) {
    struct stat st {};
    FileStamp s;
    if (::stat(file.c_str(), &st) == 0) {
        s.exists = true;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtim;
    }
    return s;
}

}  // namespace

struct RegistryStore::Impl {
    fs::path file;
    mutable std::mutex mutex;
    // Mutable because the const readers refresh this cache.
    mutable Key root;  // holds the three roots as its keys
    mutable FileStamp loaded;
    mutable bool damaged = false;
    mutable bool everLoaded = false;

    // Reads the file again when another writer changed it since the last read.
    void refresh() const {
        const FileStamp now = stampOf(file);
        // The first call always reads; later calls skip the read while the stamp is unchanged.
        if (everLoaded && now == loaded)
            return;
        everLoaded = true;
        loaded = now;
        root = Key{};
        damaged = false;
        // The roots exist even without a file, so a path to a root is found before anything is
        // written.
        for (const char* r : Roots) root.keys[folded(r)].name = r;
        if (!now.exists)
            return;
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) {
            damaged = true;
            return;
        }
        QByteArray bytes;
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(n));
        std::fclose(f);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        // The repeat check runs on the raw bytes because QJsonDocument would already have merged
        // repeated names, keeping only the last.
        if (error.error != QJsonParseError::NoError || !doc.isObject() ||
            hasRepeatedMemberNames(bytes) || !readTop(doc.object(), root)) {
            // Drops whatever readTop filled in before it failed, so a damaged file reads as empty
            // roots.
            root = Key{};
            for (const char* r : Roots) root.keys[folded(r)].name = r;
            damaged = true;
        }
    }

    const Key* find(const std::vector<std::string>& parts) const {
        const Key* k = &root;
        for (const std::string& p : parts) {
            auto it = k->keys.find(folded(p));
            if (it == k->keys.end())
                return nullptr;
            k = &it->second;
        }
        return k;
    }

    Key& make(const std::vector<std::string>& parts) {
        Key* k = &root;
        for (const std::string& p : parts) {
            // operator[] creates each missing key on the way down; a key that already exists keeps
            // the spelling it was created with.
            Key& child = k->keys[folded(p)];
            if (child.name.empty())
                child.name = p;
            k = &child;
        }
        return *k;
    }

    Status save() {
        QJsonObject roots;
        for (const auto& [_, r] : root.keys)
            roots.insert(QString::fromStdString(r.name), toJson(r));
        QJsonObject top;
        top.insert("format", FormatName);
        top.insert("version", FormatVersion);
        top.insert("roots", roots);
        const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);

        // The temporary file sits beside the target, so the rename stays within one file system;
        // the pid keeps two processes' temporary files apart.
        const std::string temp = file.string() + ".tmp-" + std::to_string(::getpid());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return Status::failure("cannot write the registry file " + temp);
        bool good =
            ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
        // fsync comes before the rename, so the new name never points at data not yet on disk.
        // Each step runs even after an earlier failure, and good keeps any failure.
        good = ::fsync(fd) == 0 && good;
        good = ::close(fd) == 0 && good;
        if (!good || ::rename(temp.c_str(), file.c_str()) != 0) {
            ::unlink(temp.c_str());
            return Status::failure("cannot write the registry file " + file.string());
        }
        // Records the stamp of the file just written, so the next read does not parse it again.
        loaded = stampOf(file);
        return {};
    }

    // Runs one change under the writers' lock, on the file's latest state.
    template <typename Change>
    Status write(Change change) {
        std::lock_guard guard(mutex);
        std::error_code ec;
        // The folder may not exist before the first write; if it cannot be made, the open below
        // fails.
        fs::create_directories(file.parent_path(), ec);
        const std::string lockName = file.string() + ".lock";
        const int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // The lock is taken on a separate file because the rename in save replaces the data file's
        // inode, and a lock on the old inode would not hold the next writer back.
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            if (lock >= 0)
                ::close(lock);
            return Status::failure("cannot lock the registry file " + file.string());
        }
        // Forces a full read, so the change applies to the file's contents as they are now rather
        // than to a cache whose stamp happens to match.
        everLoaded = false;
        refresh();
        Status result;
        if (damaged) {
            result = Status::failure("the registry file " + file.string() +
                                     " is damaged; it was left as it is");
        } else if (Status changed = change(); !changed) {
            result = changed;
            everLoaded = false;  // drop the partial change, read the file again next time
        } else {
            result = save();
        }
        ::close(lock);
        return result;
    }
};

RegistryStore& RegistryStore::instance() {
    // One store per file, never destroyed: a reference handed out stays valid when the
    // environment later names another file, and at exit.
    static std::mutex mutex;
    static auto* stores = new std::map<fs::path, std::unique_ptr<RegistryStore>>;
    std::lock_guard lock(mutex);
    // Looked up by defaultFile() on each call, so a changed KADRIX_REGISTRY gives the store for
    // the new file.
    auto& store = (*stores)[defaultFile()];
    if (!store)
        store = std::make_unique<RegistryStore>(defaultFile());
    return *store;
}

fs::path RegistryStore::defaultFile() {
    // KADRIX_REGISTRY comes first, then XDG_CONFIG_HOME, then HOME; an empty variable counts as
    // unset.
    if (const char* f = std::getenv("KADRIX_REGISTRY"); f && *f)
        return f;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
        return fs::path(c) / "kadrix/registry.json";
    const char* home = std::getenv("HOME");
    // Falls back to /tmp when HOME is unset or empty.
    return fs::path(home && *home ? home : "/tmp") / ".config/kadrix/registry.json";
}

RegistryStore::RegistryStore(fs::path file) : impl_(std::make_unique<Impl>()) {
    impl_->file = std::move(file);
}
RegistryStore::~RegistryStore() = default;

const fs::path& RegistryStore::file() const {
    return impl_->file;
}

std::optional<std::string> RegistryStore::value(std::string_view key, std::string_view name) const {
    auto parts = splitPath(key);
    if (!parts)
        return std::nullopt;
    std::lock_guard guard(impl_->mutex);
    impl_->refresh();
    const Key* k = impl_->find(*parts);
    if (!k)
        return std::nullopt;
    // The value name is folded too, so "path" finds a value stored as "Path".
    auto it = k->values.find(folded(name));
    if (it == k->values.end())
        return std::nullopt;
    return it->second.second;
}

bool RegistryStore::keyExists(std::string_view key) const {
    auto parts = splitPath(key);
    if (!parts)
        return false;
    std::lock_guard guard(impl_->mutex);
    impl_->refresh();
    return impl_->find(*parts) != nullptr;
}

std::vector<std::string> RegistryStore::subKeys(std::string_view key) const {
    std::vector<std::string> names;
    auto parts = splitPath(key);
    if (!parts)
        return names;
    std::lock_guard guard(impl_->mutex);
    impl_->refresh();
    if (const Key* k = impl_->find(*parts))
        for (const auto& [_, child] : k->keys) names.push_back(child.name);
    return names;
}

std::vector<std::string> RegistryStore::valueNames(std::string_view key) const {
    std::vector<std::string> names;
    auto parts = splitPath(key);
    if (!parts)
        return names;
    std::lock_guard guard(impl_->mutex);
    impl_->refresh();
    if (const Key* k = impl_->find(*parts))
        for (const auto& [_, v] : k->values) names.push_back(v.first);
    return names;
}

Status RegistryStore::createKey(std::string_view key) {
    auto parts = splitPath(key);
    if (!parts)
        return parts.status();
    if (Status text = checkText(*parts, {}); !text)
        return text;
    return impl_->write([&] {
        // Creating a key that already exists still rewrites the file.
        impl_->make(*parts);
        return Status();
    });
}

Status RegistryStore::setValue(std::string_view key, std::string_view name,
                               std::string_view value) {
    auto parts = splitPath(key);
    if (!parts)
        return parts.status();
    if (Status text = checkText(*parts, {name, value}); !text)
        return text;
    return impl_->write([&] {
        // Replaces both the data and the stored spelling, so setting "Path" and then "PATH" leaves
        // one value named "PATH".
        impl_->make(*parts).values[folded(name)] = {std::string(name), std::string(value)};
        return Status();
    });
}

Status RegistryStore::deleteValue(std::string_view key, std::string_view name) {
    auto parts = splitPath(key);
    if (!parts)
        return parts.status();
    return impl_->write([&] {
        // root is a mutable member, so changing the key found through the const find is allowed.
        Key* k = const_cast<Key*>(impl_->find(*parts));
        // A missing key or value is a failure, which makes write re-read the file and skip the
        // save.
        if (!k || k->values.erase(folded(name)) == 0)
            return Status::failure("no registry value " + std::string(name) + " in " +
                                   std::string(key));
        return Status();
    });
}

Status RegistryStore::deleteKey(std::string_view key) {
    auto parts = splitPath(key);
    if (!parts)
        return parts.status();
    // A path of one part names a root, and the roots always exist.
    if (parts->size() == 1)
        return Status::failure("a registry root cannot be deleted");
    return impl_->write([&] {
        std::vector<std::string> parent(parts->begin(), parts->end() - 1);
        Key* k = const_cast<Key*>(impl_->find(parent));
        // Erasing the entry removes the key together with all of its subkeys and values.
        if (!k || k->keys.erase(folded(parts->back())) == 0)
            return Status::failure("no registry key " + std::string(key));
        return Status();
    });
}

}  // namespace kadrix::platform
