/*
 * Loads one examination's patient details into a PatientData from the patientData statement,
 * trimming text and writing the birthday with formatYmd; returns false when the query yields no
 * row.
 */
#include "storage/PatientData.h"

#include "text/Texts.h"

#include <QString>

#include "kadrix/platform/date_time.h"
#include "services/HostServices.h"
#include "storage/Statements.h"

namespace kadrix::clinical {

bool readPatientData(const DataService& data, int32_t applyNo, PatientData& patient) {
    platform::ClientDataset rows;
    data.openSql(sql::patientData(applyNo), rows);
    data.closeSql();
    // On a closed or empty result the record keeps its earlier values, because no field is
    // assigned before this check.
    if (!rows.active() || rows.isEmpty())
        return false;
    patient.techNo = trimmed(rows.field("TechNo").asString());
    patient.hospNo = trimmed(rows.field("HospNo").asString());
    patient.patName = trimmed(rows.field("PatName").asString());
    patient.ageUnit = trimmed(rows.field("AgeUnit").asString());
    patient.modality = trimmed(rows.field("Modality").asString());
    patient.age = rows.field("Age").asInteger();
    patient.birthday = platform::formatYmd(rows.field("Birthday").asDateTime());
    // Sex arrives as 'M' or 'F' text, which the statement derives from codes 1 and 2.
    patient.sex = trimmed(rows.field("Sex").asString());
    patient.reportId = rows.field("ReportID").asInteger();
    return true;
}

}  // namespace kadrix::clinical
