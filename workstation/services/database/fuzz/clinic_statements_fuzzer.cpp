// Fuzz target of the clinic database's statements: any bytes as a batch of the data service. The
// dialect layer either refuses the batch or translates it; a translated batch then runs against an
// in-memory clinic database inside a transaction that is rolled back, so every input starts
// from the same rows. Beyond the sanitizers' findings, it stops on a broken promise: a failure
// message that is not text, a translation that is not text, or a batch that changed the
// schema version.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialect_translator.h"
#include "sql_tokenizer.h"
#include "sqlite_clinic_database.h"

namespace {

using kadrix::workstation::SqliteClinicDatabase;
namespace sql = kadrix::workstation::sql;

bool isText(std::string_view text) {
    return sql::invalidTextAt(text) == std::string_view::npos;
}

void require(bool promise) {
    if (!promise)
        std::abort();
}

SqliteClinicDatabase& database() {
    static SqliteClinicDatabase* db = [] {
        auto opened = SqliteClinicDatabase::open(":memory:");
        require(opened.ok());
        SqliteClinicDatabase* made = std::move(opened).value().release();
        // Small budgets keep each run short; runaway statements are stopped either way.
        kadrix::workstation::sqlite::StatementBudget budget;
        budget.time = std::chrono::milliseconds(200);
        budget.steps = 2'000'000;
        budget.valueBytes = 1 << 20;
        budget.result = {1000, 1 << 20};
        made->setStatementBudget(budget);
        require(made->addInstrument({12, "WJ01", "胃镜室"}).ok());
        require(made->addCaption(12, "胃体").ok());
        kadrix::workstation::PatientRegistration p;
        p.applyNo = 501;
        p.reportId = 12;
        p.patName = "张三";
        p.sysCode = "RIS";
        p.registered = 45000;
        require(made->registerPatient(p).ok());
        require(made->execSql("Exec rsp_SaveImgSketchMap 501,9,10,20,30,40,255,\"胃体\",1,1 "
                              "Exec rsp_GrabPrintImages 501,9,0,'0005'")
                    .ok());
        return made;
    }();
    return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view batch(reinterpret_cast<const char*>(data), size);
    auto statements = sql::translateBatch(batch);
    if (!statements) {
        require(isText(statements.message()));
    } else {
        for (const sql::DialectStatement& s : *statements) {
            require(isText(s.sql) && isText(s.describe()));
            for (const std::string& value : s.textValues) require(isText(value));
        }
    }

    SqliteClinicDatabase& db = database();
    require(db.beginTransaction().ok());
    auto rows = db.openSql(batch);
    if (!rows)
        require(isText(rows.message()));
    // A write stopped by its budget has already rolled the transaction back, and the database
    // refuses batches until it is ended.
    auto version = db.openSql("Select Version From Kx_SchemaVersion");
    if (!version) {
        require(db.rollbackTransaction().ok());
        version = db.openSql("Select Version From Kx_SchemaVersion");
    } else {
        require(db.rollbackTransaction().ok());
    }
    require(version.ok() && version->rows.size() == 1 && version->rows[0][0].toInt() == 1);
    return 0;
}
