/*
 * Sets up a workstation folder and the objects that hosts create by class name. open makes the
 * folder, writes a fresh workstation.ini only when none exists, loads it, opens the clinic
 * database and the picture archive, and writes the archive server's settings file. It can also
 * seed demo content and sketch templates before registering the classes. The registered factories
 * capture the database and archive handles, a copy of the configuration and a frame that forwards
 * to the site's current frame, so objects made from them can outlive the site. The destructor
 * unregisters the classes only if registration ran.
 */
#include "kadrix/workstation/workstation_site.h"

#include "kadrix/platform/class_registry.h"
#include "kadrix/platform/date_time.h"
#include "kadrix/platform/file_services.h"
#include "kadrix/platform/registry_store.h"
#include "kadrix/workstation/demo_content.h"
#include "kadrix/workstation/sketch_templates.h"

namespace kadrix::workstation {
namespace fs = std::filesystem;
using platform::Result;
using platform::Status;

namespace {
// The class names registered besides ArchiveClassId; the destructor unregisters these and
// ArchiveClassId.
constexpr const char* HostClasses[] = {"Zudi.DataCtrl", "Zudi.Common", "Zudi.BaseInfo",
                                       "Zudi.Settings"};

// Forwards to whatever frame the site holds now, so objects made earlier follow a change; it
// shares the site's frame cell, not the site, since objects may outlive it.
class ForwardingFrame : public HostFrame {
  public:
    // The cell is the same one the site's frame_ points to, so setFrame on the site changes what
    // every forwarding frame reaches.
    explicit ForwardingFrame(std::shared_ptr<std::shared_ptr<HostFrame>> cell)
        : cell_(std::move(cell)) {}
    void dockWindow(KxHwnd window, const std::string& frame, int index, int position) override {
        // Takes a copy of the current frame pointer, which keeps it alive for the call even if it
        // is replaced meanwhile; with no frame set the call does nothing.
        if (auto f = *cell_)
            f->dockWindow(window, frame, index, position);
    }
    void setUserParam(const std::string& name, const std::string& value) override {
        if (auto f = *cell_)
            f->setUserParam(name, value);
    }

  private:
    std::shared_ptr<std::shared_ptr<HostFrame>> cell_;
};
}  // namespace

Result<std::unique_ptr<WorkstationSite>> WorkstationSite::open(const fs::path& folder,
                                                               const SiteOptions& options) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        return Status::failure("cannot create the workstation folder " + folder.string());
    std::unique_ptr<WorkstationSite> site(new WorkstationSite);
    // Stored as an absolute path, so the configuration file and the discs folder do not depend on
    // the working directory.
    site->folder_ = fs::absolute(folder, ec);
    if (ec)
        return Status::failure("cannot find the workstation folder " + folder.string());
    const fs::path configFile = site->folder_ / "workstation.ini";
    // A configuration that cannot be looked at is never replaced by a fresh one.
    const bool configured = fs::exists(configFile, ec);
    // An error means the file's existence is unknown, not that it is absent, so open stops instead
    // of writing a fresh configuration.
    if (ec)
        return Status::failure("cannot read " + configFile.string() + ": " + ec.message());
    if (!configured) {
        WorkstationConfig fresh;
        // Fresh paths all lie inside the site folder; curDir ends in '/', as the loader would make
        // it.
        fresh.curDir = (site->folder_ / "host").string() + "/";
        fresh.databaseFile = site->folder_ / "clinic.db";
        fresh.archiveFolder = site->folder_ / "archive";
        fresh.cacheFolder = site->folder_ / "cache";
        if (Status saved = saveWorkstationConfig(fresh, configFile); !saved)
            return saved;
    }
    auto config = loadWorkstationConfig(configFile);
    if (!config)
        return config.status();
    site->config_ = *config;
    // Errors are ignored here; only the database and archive below must open for the site to open.
    fs::create_directories(site->config_.curDir, ec);

    auto database = openClinicDatabase(site->config_.databaseFile);
    if (!database)
        return database.status();
    site->database_ = std::move(database).value();

    // The archive index uses the same database file as the clinic database.
    const ArchiveSettings storage{site->config_.databaseFile, site->config_.archiveFolder,
                                  site->config_.cacheFolder};
    auto archive = openPictureArchive(storage);
    if (!archive)
        return archive.status();
    site->archive_ = *archive;
    // The settings file is rewritten on every open, carrying options.faultDate.
    if (Status written =
            writeArchiveSettingsFile(site->archiveServerFolder(), options.faultDate, storage);
        !written)
        return written;

    if (options.demoContent) {
        if (Status seeded = seedDemoContent(*site->database_, site->config_.sysCode,
                                            site->config_.userId, platform::currentDateTime());
            !seeded)
            return seeded;
        // Templates are written only when listing the instruments succeeds, and they go into the
        // host program folder, not the site folder.
        if (auto instruments = site->database_->instruments())
            writeSketchTemplates(platform::hostProgramFolder(), *instruments);
    }

    *site->frame_ = std::make_shared<RecordingFrame>();
    // A RecordingFrame is already in the cell by this point, so objects created before any
    // setFrame still have a frame to forward to.
    if (Status registered = site->registerClasses(); !registered)
        return registered;
    return site;
}

Status WorkstationSite::registerClasses() {
    // Shares the cell, not the site, so objects from "Zudi.Common" follow later setFrame calls and
    // do not keep the site alive.
    auto frame = std::make_shared<ForwardingFrame>(frame_);
    auto db = database_;
    // A copy taken now, so BaseInfo and Settings objects see the configuration as it was at
    // registration.
    auto config = config_;
    platform::registerClass("Zudi.DataCtrl", [db] { return makeDataService(db); });
    platform::registerClass("Zudi.Common", [db, frame] { return makeCommonService(db, frame); });
    platform::registerClass("Zudi.BaseInfo", [config] { return makeBaseInfoService(config); });
    platform::registerClass("Zudi.Settings", [config] { return makeSettingsService(config); });
    auto archive = archive_;
    platform::registerClass(ArchiveClassId, [archive] { return makeArchiveServer(archive); });
    // Set before the registry writes below, so the destructor still unregisters the classes if one
    // of those writes fails.
    registered_ = true;

    // The provider library beside its settings file, for hosts that create the server through
    // the registry rather than in-process.
    std::error_code ec;
    const fs::path provider = fs::path(platform::hostProgramFolder()) / "Ferrolink.dll";
    const fs::path link = archiveServerFolder() / "Ferrolink.dll";
    // symlink_status also sees a dangling link, so a link that is already there, valid or not, is
    // never replaced.
    if (fs::exists(provider, ec) && !fs::exists(fs::symlink_status(link, ec)))
        fs::create_symlink(provider, link, ec);

    // Where a plug-in looks for the archive server's settings file.
    const std::string key =
        std::string("HKEY_CLASSES_ROOT\\CLSID\\") + ArchiveClassId + "\\InprocServer32";
    platform::RegistryStore& registry = platform::RegistryStore::instance();
    // The key's default value names the link inside the archive server folder, not the library in
    // the program folder.
    if (Status s = registry.setValue(key, "", (archiveServerFolder() / "Ferrolink.dll").string());
        !s)
        return s;
    if (Status s = registry.setValue(key, "Factory", "KxCreateObject"); !s)
        return s;
    // The disc burner's image drive writes its ISO files into the site's discs/ folder.
    return registry.setValue("HKEY_LOCAL_MACHINE\\Software\\Kadrix\\DiscBurn", "ImageFolder",
                             (folder_ / "discs").string());
}

// Objects that already exist reach the new frame through the shared cell.
void WorkstationSite::setFrame(std::shared_ptr<HostFrame> frame) {
    *frame_ = std::move(frame);
}

// A site whose open failed before registration has nothing to unregister.
WorkstationSite::~WorkstationSite() {
    if (!registered_)
        return;
    for (const char* id : HostClasses) platform::unregisterClass(id);
    platform::unregisterClass(ArchiveClassId);
}

}  // namespace kadrix::workstation
