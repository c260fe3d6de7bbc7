/*
 * Reads and writes the workstation's INI settings through QSettings. Loading fills defaults for
 * absent keys and turns relative storage paths into paths beside the INI file. It reads every key
 * of the Switches group as on only when its trimmed value is "1". Saving writes the whole
 * configuration to a temporary file beside the target and renames it over the target only once
 * that file is fully written.
 */
#include "kadrix/workstation/workstation_config.h"

#include <unistd.h>

#include <QFile>
#include <QSettings>
#include <QStringList>

namespace kadrix::workstation {
namespace fs = std::filesystem;
using platform::Result;
using platform::Status;

bool WorkstationConfig::readBool(const std::string& section, const std::string& key,
                                 bool fallback) const {
    // Switches are keyed "section/key"; a key that is absent yields the fallback.
    auto it = switches.find(section + "/" + key);
    return it == switches.end() ? fallback : it->second;
}

namespace {
// An empty value takes the fallback name, and a relative path is joined to base: "archive" with
// base /srv/ws gives /srv/ws/archive.
fs::path resolved(const fs::path& base, const QString& value, const char* fallback) {
    const fs::path p = value.isEmpty() ? fs::path(fallback) : fs::path(value.toStdString());
    return p.is_absolute() ? p : base / p;
}
// Appends '/' when it is missing, so "/srv/host" becomes "/srv/host/"; an empty folder stays
// empty.
std::string withSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}
}  // namespace

Result<WorkstationConfig> loadWorkstationConfig(const fs::path& file) {
    std::error_code ec;
    // A missing file is an error here; writing a fresh one is left to the caller.
    if (!fs::exists(file, ec))
        return Status::failure("no workstation configuration at " + file.string());
    QSettings ini(QString::fromStdString(file.string()), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return Status::failure("cannot read " + file.string());
    // Base is the folder holding the INI file, so relative storage paths follow the file, not the
    // working directory.
    const fs::path base = fs::absolute(file, ec).parent_path();
    WorkstationConfig c;
    c.sysCode = ini.value("Host/SysCode", "RIS").toString().toStdString();
    c.userId = ini.value("Host/UserID", "1001").toString().toStdString();
    // CurDir defaults to the INI file's folder and always ends in '/'.
    c.curDir = withSeparator(
        ini.value("Host/CurDir", QString::fromStdString(base.string())).toString().toStdString());
    c.displayStyle = ini.value("Host/DisplayStyle", 0).toInt();
    c.databaseFile = resolved(base, ini.value("Storage/Database").toString(), "clinic.db");
    c.archiveFolder = resolved(base, ini.value("Storage/Archive").toString(), "archive");
    c.cacheFolder = resolved(base, ini.value("Storage/Cache").toString(), "cache");
    ini.beginGroup("Switches");
    for (const QString& key : ini.allKeys())
        c.switches[key.toStdString()] = ini.value(key).toString().trimmed() == "1";
    ini.endGroup();
    return c;
}

Status saveWorkstationConfig(const WorkstationConfig& c, const fs::path& file) {
    const QString temp =
        QString::fromStdString(file.string() + ".tmp-" + std::to_string(::getpid()));
    {
        // Clears a leftover temporary file so that QSettings does not load its old keys into this
        // write.
        QFile::remove(temp);
        QSettings ini(temp, QSettings::IniFormat);
        ini.setValue("Host/SysCode", QString::fromStdString(c.sysCode));
        ini.setValue("Host/UserID", QString::fromStdString(c.userId));
        ini.setValue("Host/CurDir", QString::fromStdString(c.curDir));
        ini.setValue("Host/DisplayStyle", c.displayStyle);
        ini.setValue("Storage/Database", QString::fromStdString(c.databaseFile.string()));
        ini.setValue("Storage/Archive", QString::fromStdString(c.archiveFolder.string()));
        ini.setValue("Storage/Cache", QString::fromStdString(c.cacheFolder.string()));
        for (const auto& [key, on] : c.switches)
            ini.setValue("Switches/" + QString::fromStdString(key), on ? "1" : "0");
        // Forces the write to disk now, so the status check below covers it.
        ini.sync();
        if (ini.status() != QSettings::NoError) {
            QFile::remove(temp);
            return Status::failure("cannot write " + file.string());
        }
    }
    // The QSettings object has gone out of scope by here, so the temporary file is complete before
    // it is renamed.
    std::error_code ec;
    // Renaming over the target replaces the old configuration in one step; on failure the
    // temporary file is removed and the old one stays.
    fs::rename(temp.toStdString(), file, ec);
    if (ec) {
        fs::remove(temp.toStdString(), ec);
        return Status::failure("cannot write " + file.string());
    }
    return {};
}

}  // namespace kadrix::workstation
