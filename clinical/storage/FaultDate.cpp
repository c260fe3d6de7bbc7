/*
 * Finds the fault date in the archive settings XML. It reads the root's `settings` element whose
 * `Section` is `Common`, then that element's `item` named `FaultDate`, and returns the item's
 * trimmed text. `DefaultFaultDate` is used when the file does not open or parse, or when the item
 * is missing or blank. `faultDate()` reads the file once, on its first call, and returns that
 * cached date for the rest of the run.
 */
#include "storage/FaultDate.h"

#include <QDomDocument>
#include <QFile>

#include "services/HostServices.h"

namespace kadrix::clinical {

namespace {

QDomElement firstChild(const QDomElement& parent, const QString& tag, const QString& attribute,
                       const QString& value) {
    // Only direct children are searched and the first match wins. A null parent yields a null
    // result, so a missing section leads to the default date.
    for (QDomElement e = parent.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        if (e.attribute(attribute) == value)
            return e;
    return {};
}

}  // namespace

std::string readFaultDate(const std::string& settingsFile) {
    QFile file(QString::fromStdString(settingsFile));
    if (!file.open(QIODevice::ReadOnly))
        return DefaultFaultDate;
    QDomDocument document;
    if (!document.setContent(&file))
        return DefaultFaultDate;
    const QDomElement common =
        firstChild(document.documentElement(), "settings", "Section", "Common");
    const QDomElement item = firstChild(common, "item", "name", "FaultDate");
    const QString text = item.text().trimmed();
    return text.isEmpty() ? std::string(DefaultFaultDate) : text.toStdString();
}

const std::string& faultDate() {
    static const std::string date = readFaultDate(ArchiveServer::settingsFile());
    return date;
}

}  // namespace kadrix::clinical
