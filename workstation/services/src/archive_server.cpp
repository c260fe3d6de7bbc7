/*
 * Exposes a PictureArchive as the automation object "Ferrolink.Server" with three methods,
 * StoreImage, DeleteImage and QueryImages. Each reports an archive_status code through its last
 * argument instead of failing the call. StoreImage hands the archive a copy of the caller's
 * description and writes that copy, now carrying the new id, back to the caller only on success.
 * QueryImages answers by mode with an array whose element 0 is a header. The file also writes and
 * reads the FerroLink.xml settings file, whose Storage section names the database, archive and
 * cache.
 */
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "kadrix/workstation/picture_archive.h"

namespace kadrix::workstation {
namespace fs = std::filesystem;
using platform::DispatchObject;
using platform::Result;
using platform::Status;
using platform::Variant;
using platform::VariantArray;

namespace {

// Element 0 of a query result: the text "1.0" and a number, 3 ahead of an examination's image list
// and 4 ahead of a single image.
VariantArray header(int value) {
    return VariantArray({Variant("1.0"), Variant(value)});
}

// The archive as the automation server: every method reports through its status argument.
class ArchiveServer : public DispatchObject {
  public:
    explicit ArchiveServer(std::shared_ptr<PictureArchive> archive)
        : DispatchObject("Ferrolink.Server"), archive_(std::move(archive)) {
        // Argument 1 is the description, both in and out; argument 2 receives the status.
        method("StoreImage", 3, [this](Arguments& a) {
            a.setOut(2, Variant(storeImage(a, 1)));
            return Variant();
        });
        // A non-integer id reports BadArguments without reaching the archive.
        method("DeleteImage", 3, [this](Arguments& a) {
            const auto id = a[1].tryInt();
            const int status = id ? archive_->remove(*id).status : archive_status::BadArguments;
            a.setOut(2, Variant(status));
            return Variant();
        });
        method("QueryImages", 4, [this](Arguments& a) {
            a.setOut(3, Variant(queryImages(a)));
            return Variant();
        });
    }

  private:
    // The archive works on a copy, so a failed store leaves the caller's description exactly as it
    // came in.
    int storeImage(Arguments& a, size_t descriptionArg) {
        const Variant& description = a[descriptionArg];
        if (!description.isArray())
            return archive_status::BadArguments;
        VariantArray copy = description.array();
        const ArchiveOutcome stored = archive_->store(copy);
        if (stored.ok())
            a.setOut(descriptionArg, Variant(std::move(copy)));
        return stored.status;
    }

    // Argument 0 is the mode and argument 1 the key: an examination number in mode 4, an image id
    // in mode 3. Argument 2 carries the template in and the result out. Any other mode gives
    // BadArguments.
    int queryImages(Arguments& a) {
        const auto mode = a[0].tryInt();
        const auto key = a[1].tryInt();
        if (!mode || !key)
            return archive_status::BadArguments;
        if (*mode == 4) {
            // The template filters by modality and leaves out DICOM files when asked.
            std::string modality, fileType;
            // Slots are read relative to the array's lower bound, so a template based at 0 or at 1
            // works alike. A missing or short template leaves both filters empty, taking every
            // modality and every file type. Only a file-type slot reading exactly "NODCM" leaves
            // DICOM files out.
            if (a[2].isArray() && static_cast<int>(a[2].array().size()) >= slot::MinimumCount) {
                const VariantArray& t = a[2].array();
                modality = t.at(t.bound(1).low + slot::Modality).toText();
                fileType = t.at(t.bound(1).low + slot::FileType).toText();
            }
            auto found = archive_->query(*key, modality, fileType == "NODCM");
            // Any failure of the archive's query reports StorageFailed.
            if (!found)
                return archive_status::StorageFailed;
            // Element 0 holds the header and elements 1 onward hold the descriptions in stored
            // order.
            VariantArray result =
                VariantArray::oneDimension(0, static_cast<int32_t>(found->size()) + 1);
            result.at(0) = Variant(header(3));
            for (size_t i = 0; i < found->size(); ++i)
                result.at(static_cast<int32_t>(i) + 1) = Variant((*found)[i]);
            a.setOut(2, Variant(std::move(result)));
            return archive_status::Ok;
        }
        if (*mode == 3) {
            auto found = archive_->find(*key);
            // Any failure of find reports NoSuchImage, not only a missing image.
            if (!found)
                return archive_status::NoSuchImage;
            // Element 0 holds the header and element 1 holds the image's description.
            VariantArray result = VariantArray::oneDimension(0, 3);
            result.at(0) = Variant(header(4));
            result.at(1) = Variant(std::move(found).value());
            a.setOut(2, Variant(std::move(result)));
            return archive_status::Ok;
        }
        return archive_status::BadArguments;
    }

    std::shared_ptr<PictureArchive> archive_;
};

}  // namespace

platform::ObjectRef makeArchiveServer(std::shared_ptr<PictureArchive> archive) {
    return std::make_shared<ArchiveServer>(std::move(archive));
}

// QSaveFile writes to a temporary file and replaces FerroLink.xml only on commit, so a failed
// write leaves an earlier file whole. A failure to create the folder is not reported by itself;
// the open below then fails.
Status writeArchiveSettingsFile(const fs::path& folder, const std::string& faultDate,
                                const ArchiveSettings& settings) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    QSaveFile file(QString::fromStdString((folder / "FerroLink.xml").string()));
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure("cannot write " + (folder / "FerroLink.xml").string());
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("FerroLink");
    // Each section becomes a settings element with its Section attribute, holding one item element
    // per pair, named by its name attribute with the value as text.
    const auto section = [&](const char* name,
                             std::initializer_list<std::pair<const char*, std::string>> items) {
        xml.writeStartElement("settings");
        xml.writeAttribute("Section", name);
        for (const auto& [key, value] : items) {
            xml.writeStartElement("item");
            xml.writeAttribute("name", key);
            xml.writeCharacters(QString::fromStdString(value));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    };
    section("Common", {{"FaultDate", faultDate}});
    section("Storage", {{"Database", settings.databaseFile.string()},
                        {"Archive", settings.archiveFolder.string()},
                        {"Cache", settings.cacheFolder.string()}});
    xml.writeEndElement();
    xml.writeEndDocument();
    if (!file.commit())
        return Status::failure("cannot write " + (folder / "FerroLink.xml").string());
    return {};
}

// Takes only the items under the Storage section. The section in force is the one named by the
// latest settings element, so the Common items are skipped. Unknown item names are ignored.
Result<ArchiveSettings> readArchiveSettingsFile(const fs::path& folder) {
    QFile file(QString::fromStdString((folder / "FerroLink.xml").string()));
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure("no FerroLink.xml in " + folder.string());
    QXmlStreamReader xml(&file);
    ArchiveSettings settings;
    QString section;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"settings") {
            section = xml.attributes().value("Section").toString();
        } else if (xml.name() == u"item" && section == "Storage") {
            const QString name = xml.attributes().value("name").toString();
            // readElementText consumes the item through its end element, so the loop resumes after
            // it.
            const std::string value = xml.readElementText().toStdString();
            if (name == "Database")
                settings.databaseFile = value;
            else if (name == "Archive")
                settings.archiveFolder = value;
            else if (name == "Cache")
                settings.cacheFolder = value;
        }
    }
    // A malformed document fails even when the storage items were already read.
    if (xml.hasError())
        return Status::failure("damaged FerroLink.xml in " + folder.string());
    // All three storage places must be named, with no fallback for any of them.
    if (settings.databaseFile.empty() || settings.archiveFolder.empty() ||
        settings.cacheFolder.empty())
        return Status::failure("FerroLink.xml in " + folder.string() +
                               " does not name the archive's storage");
    return settings;
}

}  // namespace kadrix::workstation
