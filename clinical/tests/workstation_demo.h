// A small fixture for the module's tests: a registered patient.
#pragma once

#include <filesystem>
#include <string>

#include "kadrix/platform/date_time.h"
#include "kadrix/workstation/clinic_database.h"

namespace kadrix::testing {

// 张三, five months old, registered today on instrument 3; returns the application number.
inline int32_t registerDemoPatient(workstation::ClinicDatabase& db, int32_t applyNo = 1201) {
    db.addInstrument({3, "WJ01", "胃镜"});
    workstation::PatientRegistration p;
    p.applyNo = applyNo;
    p.reportId = 3;
    p.techNo = "CT0001";
    p.hospNo = "H-17";
    p.patName = "张三";
    p.patNameSpell = "zhangsan";
    p.modality = "CT";
    p.age = 5;
    p.ageUnit = "月";
    p.sex = 2;
    p.birthday = platform::encodeDateTime({2026, 7, 11});
    p.registered = platform::currentDateTime();
    p.sysCode = "RIS";
    p.userId = "1001";
    db.registerPatient(p);
    return applyNo;
}

// "A/B:C", whose name needs making safe for a folder, registered today as application 77.
inline bool registerSlashedPatient(workstation::ClinicDatabase& db) {
    workstation::PatientRegistration other;
    other.applyNo = 77;
    other.reportId = 3;
    other.patName = "A/B:C";
    other.sysCode = "RIS";
    other.registered = platform::currentDateTime();
    return db.registerPatient(other).ok();
}

}  // namespace kadrix::testing
