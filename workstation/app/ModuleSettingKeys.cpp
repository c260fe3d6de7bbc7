/*
 * Lists the image manager's setting keys with their defaults and writes them into the clinic
 * database, in the section "Images\" followed by the system code. Both writers run their writes
 * through inTransaction, which commits when every write succeeded and otherwise rolls back.
 * seedModuleSettings only fills in keys that are absent. changeModuleSetting rewrites every key in
 * list order, with one of them replaced.
 */
#include "ModuleSettingKeys.h"

#include <QDir>
#include <QStandardPaths>

#include <filesystem>

namespace kadrix::workstation {
namespace {

// The module's default folders: in the user's data folder.
std::string defaultFolder(const char* name) {
    // Falls back to the home folder when Qt reports no data location, so a default is still a
    // path: name "POOL" becomes <data or home>/kadrix/POOL.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath();
    return (std::filesystem::path(data.toStdString()) / "kadrix" / name).string();
}

// Every key written, or none.
template <typename Write>
platform::Status inTransaction(ClinicDatabase& database, Write write) {
    // A failed begin returns at once without a rollback, since no transaction is open. The caller
    // gets the first failure, from the writes or from the commit; the rollback's own status is
    // dropped.
    if (platform::Status begun = database.beginTransaction(); !begun)
        return begun;
    platform::Status written = write();
    if (written)
        written = database.commitTransaction();
    if (!written)
        (void)database.rollbackTransaction();
    return written;
}

}  // namespace

std::vector<ModuleSettingKey> moduleSettingKeys() {
    return {
        {"DefaultDownImagePath", defaultFolder("DownImage")},
        {"TempPath", defaultFolder("POOL")},
        {"AutoSave", "0"},
        {"DefaultSave", "0"},
        {"DefaultPrint", "0"},
        {"ShowDcm", "0"},
        {"AutoResfresh", "0"},
        {"DoubleBuff", "0"},
        {"TifToJpg", "0"},
        {"TimerAutoResfresh", "1"},
        {"ShowScale", "0.75"},
        {"FixWidth", "150"},
        {"UseFixWidth", "0"},
        {"UseImgCache", "0"},
        {"OnlyShowPrintImage", "0"},
        {"StayOnBottom", "0"},
        {"DefaultOpenSckMode", "0"},
        {"OpenSckProgame", "/usr/bin/kolourpaint"},
        {"ShowScketchMap", "0"},
        {"IsShape", "0"},
        {"ShowImageCaption", "0"},
        {"CDWriter", "0"},
        {"MovFileType", ".Avi"},
    };
}

std::string moduleSettingsSection(const std::string& sysCode) {
    return "Images\\" + sysCode;
}

platform::Status seedModuleSettings(ClinicDatabase& database, const std::string& sysCode) {
    const std::string section = moduleSettingsSection(sysCode);
    return inTransaction(database, [&]() -> platform::Status {
        for (const ModuleSettingKey& k : moduleSettingKeys()) {
            auto stored = database.setting(section, k.key);
            if (!stored)
                return stored.status();
            // A stored empty value counts as absent, so it is replaced by the default as well.
            if (stored->empty())
                if (platform::Status put = database.setSetting(section, k.key, k.defaultValue);
                    !put)
                    return put;
        }
        return {};
    });
}

platform::Status changeModuleSetting(ClinicDatabase& database, const std::string& sysCode,
                                     const std::string& key, const std::string& value) {
    const std::vector<ModuleSettingKey> keys = moduleSettingKeys();
    bool known = false;
    // The key is checked before the transaction starts, so an unknown key opens no transaction and
    // writes nothing.
    for (const ModuleSettingKey& k : keys) known = known || k.key == key;
    if (!known)
        return platform::Status::failure("the image manager has no setting " + key);
    const std::string section = moduleSettingsSection(sysCode);
    return inTransaction(database, [&]() -> platform::Status {
        for (const ModuleSettingKey& k : keys) {
            std::string v = value;
            if (k.key != key) {
                auto stored = database.setting(section, k.key);
                if (!stored)
                    return stored.status();
                // Every other key is rewritten with its stored value, or with its default when the
                // stored value is empty, so this call also fills in a section that lacked keys.
                v = stored->empty() ? k.defaultValue : *stored;
            }
            if (platform::Status put = database.setSetting(section, k.key, v); !put)
                return put;
        }
        return {};
    });
}

}  // namespace kadrix::workstation
