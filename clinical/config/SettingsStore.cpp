/*
 * Reads and writes the module's settings through a SettingsAccess. CommonSettingsAccess passes
 * each read and write to the common service's IniInfo, and SettingsStore chooses the section,
 * converts each key and applies its defaults. Load first picks the section with loadSection, then
 * reads key by key into ModuleSettings, calling the optional effect callbacks in between so each
 * takes effect as its value arrives. Save always writes to the module's own section.
 * prepareDefaultFolders supplies the fallbacks a load uses for the two path keys.
 */
#include "config/SettingsStore.h"

#include <QDir>
#include <QStandardPaths>

#include <exception>
#include <filesystem>

#include "services/HostServices.h"
#include "text/Texts.h"

namespace kadrix::clinical {
namespace fs = std::filesystem;

namespace {
// The shared section a load reads while this module's own section has not been written.
constexpr const char* DefaultSection = "Images\\Default";
// The paint program offered for editing sketch pictures when none was chosen.
constexpr const char* DefaultPaintProgram = "/usr/bin/kolourpaint";
}  // namespace

std::string CommonSettingsAccess::read(const std::string& section, const std::string& key) {
    return common_.iniInfo(section, key);
}

void CommonSettingsAccess::write(const std::string& section, const std::string& key,
                                 const std::string& value) {
    common_.setIniInfo(section, key, value);
}

DefaultFolders prepareDefaultFolders() {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty writable location falls back to the home folder as the base.
    if (data.isEmpty())
        data = QDir::homePath();
    const auto prepared = [&](const char* name) {
        const fs::path folder = fs::path(data.toStdString()) / "kadrix" / name;
        std::error_code ec;
        // Errors go to ec instead of throwing; an existing folder is not an error, and the
        // is_directory check decides which path is returned.
        fs::create_directories(folder, ec);
        // A folder that could not be made, or a path that is not a folder, yields the home folder
        // instead.
        return fs::is_directory(folder, ec) ? folder.string() : QDir::homePath().toStdString();
    };
    return {prepared("POOL"), prepared("DownImage")};
}

std::string SettingsStore::loadSection() {
    // A throw from the store is treated like an unwritten section, so a failed probe still loads
    // from the shared default.
    try {
        // Read with the default "3": absent (empty) or "3" means the section was never written.
        const std::string value = access_.read(moduleSection(), "UseFixWidth");
        if (value.empty() || value == "3")
            return DefaultSection;
        // Save writes UseFixWidth as "0" or "1", so either value marks the module section as
        // written.
        return moduleSection();
    } catch (const std::exception&) {
        return DefaultSection;
    }
}

std::string SettingsStore::load(ModuleSettings& v, const DefaultFolders& defaults,
                                const SettingsLoadEffects& effects) {
    const std::string section = loadSection();
    const auto text = [&](const char* key, const std::string& fallback) {
        const std::string value = access_.read(section, key);
        // An empty read counts as absent, so a stored empty string comes back as the fallback.
        return value.empty() ? fallback : value;
    };
    const auto integer = [&](const char* key, int fallback) {
        // The fallback is given both as the default text and to integerOr.
        return integerOr(text(key, std::to_string(fallback)), fallback);
    };
    // Any integer other than 0 is on; a missing key reads as the fallback 0 and is off.
    const auto flag = [&](const char* key) { return integer(key, 0) != 0; };
    try {
        v.defaultOpenSckMode = integer("DefaultOpenSckMode", 0);
        v.openSckProgame = text("OpenSckProgame", DefaultPaintProgram);
        // The program path is applied at once, before later keys, so a failure further on still
        // leaves it applied.
        if (effects.programPath)
            effects.programPath(v.openSckProgame);
        v.isShape = flag("IsShape");
        v.showScketchMap = flag("ShowScketchMap");
        v.showImageCaption = flag("ShowImageCaption");
        v.showDcm = flag("ShowDcm");
        v.tempPath = text("TempPath", defaults.tempPath);
        v.defaultDownImagePath = text("DefaultDownImagePath", defaults.downImagePath);
        v.tifToJpg = flag("TifToJpg");
        v.autoSave = flag("AutoSave");
        v.defaultSave = flag("DefaultSave");
        v.defaultPrint = flag("DefaultPrint");
        v.autoResfresh = flag("AutoResfresh");
        v.doubleBuff = flag("DoubleBuff");
        // The interval is kept as text; refreshIntervalMs later turns it into milliseconds or
        // nothing.
        v.timerAutoResfresh = std::to_string(integer("TimerAutoResfresh", 1));
        if (effects.refreshTimer) {
            const std::optional<int> interval = refreshIntervalMs(v.timerAutoResfresh);
            // The timer is enabled only when auto-refresh is on and the interval converts;
            // otherwise it gets interval 0.
            effects.refreshTimer(v.autoResfresh && interval, interval.value_or(0));
        }
        v.showScale = text("ShowScale", "0.75");
        v.fixWidth = std::to_string(integer("FixWidth", 150));
        v.useFixWidth = flag("UseFixWidth");
        v.useImgCache = flag("UseImgCache");
        const int drive = integer("CDWriter", 0);
        // A stored index not below driveCount leaves cdWriter and the drive selection as they
        // were.
        if (drive < effects.driveCount) {
            v.cdWriter = drive;
            if (effects.selectDrive)
                effects.selectDrive(drive);
        }
        // driveChanged runs whether or not the stored index was taken.
        if (effects.driveChanged)
            effects.driveChanged();
        v.onlyShowPrintImage = flag("OnlyShowPrintImage");
        if (effects.allImagesMenu)
            effects.allImagesMenu(v.onlyShowPrintImage);
        v.stayOnBottom = flag("StayOnBottom");
        // The value holds the choices the text ticks, as the dialog offers them; the main window
        // keeps the text itself.
        const std::string movieTypes = text("MovFileType", ".Avi");
        v.movFileType = movieTypesText(tickedMovieTypes(movieTypes));
        if (effects.movieTypes)
            effects.movieTypes(movieTypes);
    } catch (const std::exception& failure) {
        // Only std::exception is caught here; its text is returned, not rethrown.
        return failure.what();
    }
    // An empty string tells the caller the load finished.
    return {};
}

void SettingsStore::save(const ModuleSettings& v) {
    // Save never targets the shared default, so after one save loadSection picks the module
    // section.
    const std::string section = moduleSection();
    const auto put = [&](const char* key, const std::string& value) {
        access_.write(section, key, value);
    };
    // Booleans are written as "1" or "0", which load's flag reads back.
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    put("DefaultDownImagePath", v.defaultDownImagePath);
    put("TempPath", v.tempPath);
    put("AutoSave", flag(v.autoSave));
    // Saving automatically means every new image is marked for saving.
    put("DefaultSave", flag(v.autoSave || v.defaultSave));
    put("DefaultPrint", flag(v.defaultPrint));
    put("ShowDcm", flag(v.showDcm));
    put("AutoResfresh", flag(v.autoResfresh));
    put("DoubleBuff", flag(v.doubleBuff));
    put("TifToJpg", flag(v.tifToJpg));
    // Numeric texts are parsed again with the fallbacks load uses (1 and 150), so only an
    // integer's text is stored.
    put("TimerAutoResfresh", std::to_string(integerOr(v.timerAutoResfresh, 1)));
    put("ShowScale", v.showScale);
    put("FixWidth", std::to_string(integerOr(v.fixWidth, 150)));
    put("UseFixWidth", flag(v.useFixWidth));
    put("UseImgCache", flag(v.useImgCache));
    put("OnlyShowPrintImage", flag(v.onlyShowPrintImage));
    put("StayOnBottom", flag(v.stayOnBottom));
    put("DefaultOpenSckMode", std::to_string(v.defaultOpenSckMode));
    put("OpenSckProgame", v.openSckProgame);
    put("ShowScketchMap", flag(v.showScketchMap));
    put("IsShape", flag(v.isShape));
    put("ShowImageCaption", flag(v.showImageCaption));
    put("CDWriter", std::to_string(v.cdWriter));
    // The movie types are normalised as load does before writing.
    put("MovFileType", movieTypesText(tickedMovieTypes(v.movFileType)));
}

}  // namespace kadrix::clinical
