/*
 * The SQLite implementation of ClinicDatabase. runBatch is the path for dialect batches: it
 * translates them, checks procedure calls, and prepares and binds every statement before running
 * any. It then runs each step in its own AtomicScope unless the step is read-only, and returns the
 * last row set produced. A StatementGuard built from budget_ limits preparation and execution.
 * transactionLost_ records that a failure inside the caller's transaction made SQLite abandon it.
 * After that, runBatch and beginTransaction refuse to work until commitTransaction or
 * rollbackTransaction clears the flag. The typed helpers below use fixed statements with bound
 * parameters. The helpers that make several dependent changes wrap them in AtomicScope, so their
 * read and write happen under the write lock.
 */
#include "sqlite_clinic_database.h"

#include <cmath>
#include <limits>
#include <variant>

#include "dialect_translator.h"
#include "kadrix/platform/date_time.h"
#include "procedures.h"
#include "schema.h"
#include "sqlite_statement.h"

namespace kadrix::workstation {
namespace {

using sqlite::AtomicScope;
using sqlite::Statement;

// Backs the SQL function kx_now, which is registered in open with zero arguments. It returns the
// platform's current date and time as a double, the same number registerPatient stores when no
// registration time is given.
void localNow(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_double(context, platform::currentDateTime());
}

Result<Statement> prepare(sqlite3* db, const char* sql) {
    return Statement::prepare(db, sql);
}

std::string withContext(const std::string& what, const std::string& why) {
    return what + ": " + why;
}

// Exactly one of statement and call is filled, depending on isProcedure. source points into the
// translated vector, which lives in runBatch as long as the steps do.
struct PreparedStep {
    const sql::DialectStatement* source = nullptr;
    std::optional<Statement> statement;
    std::optional<procedures::CheckedCall> call;
};

}  // namespace

Result<std::unique_ptr<ClinicDatabase>> openClinicDatabase(const std::filesystem::path& file) {
    auto db = SqliteClinicDatabase::open(file);
    if (!db)
        return db.status();
    return std::unique_ptr<ClinicDatabase>(std::move(db).value());
}

Result<std::unique_ptr<SqliteClinicDatabase>> SqliteClinicDatabase::open(
    const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const std::string name = file.string();
    const int rc =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle is given to its owner before rc is checked, so the destructor closes it on the
    // failure path as well. errorOf still needs that handle for the message.
    std::unique_ptr<SqliteClinicDatabase> owner(new SqliteClinicDatabase(db));
    if (rc != SQLITE_OK)
        return Status::failure("cannot open the clinic database " + name + ": " +
                               sqlite::errorOf(db));
    // Waits up to BusyTimeoutMs for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // Double quotes name columns; a misspelt name must not quietly become a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Registered before schema::ensure, so the function exists by the time any statement on this
    // connection can name it.
    sqlite3_create_function(db, "kx_now", 0, SQLITE_UTF8, nullptr, localNow, nullptr, nullptr);
    // Creates or migrates the tables. A newer or damaged schema makes open fail, and the owner
    // then closes the handle.
    if (Status s = schema::ensure(db); !s)
        return Status::failure("cannot open the clinic database " + name + ": " + s.message());
    return owner;
}

SqliteClinicDatabase::~SqliteClinicDatabase() {
    if (db_)
        sqlite3_close_v2(db_);
}

Result<std::optional<DataPacket>> SqliteClinicDatabase::runBatch(std::string_view batch) {
    // Once the caller's transaction has been lost, later statements would otherwise run in
    // autocommit mode outside it, so they are refused until the caller ends it.
    if (transactionLost_)
        return Status::failure(
            "the transaction was rolled back after a statement failed; end it before running "
            "more statements");
    auto statements = sql::translateBatch(batch);
    if (!statements)
        return statements.status();

    // One guard covers the whole batch, and startStatement is called before each preparation and
    // each run.
    sqlite::StatementGuard guard(db_, budget_, BusyTimeoutMs);
    // Everything is read, checked and compiled before the first statement runs, so a batch with
    // a malformed statement anywhere changes nothing.
    std::vector<PreparedStep> steps;
    for (const sql::DialectStatement& s : *statements) {
        PreparedStep step;
        step.source = &s;
        if (s.isProcedure) {
            // Procedure arguments are checked here, in the first pass, so a bad call later in the
            // batch stops it before any earlier statement has run.
            auto call = procedures::check(s.call);
            if (!call)
                return Status::failure(withContext(s.describe(), call.message()));
            step.call = std::move(call).value();
        } else {
            guard.startStatement();
            auto st = [&] {
                sqlite::Restricted restricted(guard);
                return Statement::prepare(db_, s.sql);
            }();
            // The failure message starts with the statement's own description, for example
            // "statement 2 (Delete From ...)".
            if (!st)
                return Status::failure(withContext(s.describe(), guard.explain(st.message())));
            // Text values are bound to ?1, ?2 and so on in order. For example, textValues {"胃体"}
            // fills ?1 of that statement's SQL.
            for (size_t i = 0; i < s.textValues.size(); ++i)
                st.value().bind(static_cast<int>(i + 1), std::string_view(s.textValues[i]));
            step.statement = std::move(st).value();
        }
        steps.push_back(std::move(step));
    }

    // Autocommit being off means a transaction was already open before the batch started, for
    // example one begun through beginTransaction.
    const bool inCallersTransaction = sqlite3_get_autocommit(db_) == 0;
    std::optional<DataPacket> last;
    for (PreparedStep& step : steps) {
        // Procedure calls have no prepared statement, so they never count as read-only and always
        // run inside a scope.
        const bool readOnly = step.statement && sqlite3_stmt_readonly(step.statement->handle());
        std::optional<AtomicScope> scope;
        if (!readOnly) {
            auto begun = AtomicScope::begin(db_);
            if (!begun)
                return Status::failure(withContext(step.source->describe(), begun.message()));
            scope.emplace(std::move(begun).value());
        }
        guard.startStatement();
        Status ran;
        if (step.call) {
            auto rows = procedures::run(db_, *step.call);
            if (rows && rows.value())
                last = std::move(rows.value());
            ran = rows ? Status() : Status::failure(guard.explain(rows.message()));
        } else {
            sqlite::Restricted restricted(guard);
            // A statement that returns columns is read into a packet, limited by budget_.result.
            // Each later result replaces the earlier one, so only the batch's last row set is
            // returned.
            if (sqlite3_column_count(step.statement->handle()) > 0) {
                auto rows = sqlite::readPacket(*step.statement, budget_.result);
                if (rows)
                    last = std::move(rows).value();
                ran = rows ? Status() : Status::failure(guard.explain(rows.message()));
            } else if (Status s = step.statement->run(); !s) {
                ran = Status::failure(guard.explain(s.message()));
            }
        }
        // A step counts as done only after its scope commits, and a failing commit is reported
        // like a failing statement.
        if (ran && scope)
            if (Status committed = scope->commit(); !committed)
                ran = Status::failure(guard.explain(committed.message()));
        if (!ran) {
            // The scope is dropped before autocommit is read below. The check then sees the
            // connection's state after the failed step.
            scope.reset();
            std::string why = ran.message();
            // The caller had a transaction open and autocommit is back on. SQLite has therefore
            // ended it, and everything since beginTransaction is gone, not just this batch's
            // changes.
            if (inCallersTransaction && sqlite3_get_autocommit(db_) != 0) {
                transactionLost_ = true;
                why += "; the whole transaction was rolled back";
            }
            return Status::failure(withContext(step.source->describe(), why));
        }
    }
    // Empty when no step in the batch produced a row set.
    return last;
}

Result<DataPacket> SqliteClinicDatabase::openSql(std::string_view batch) {
    auto rows = runBatch(batch);
    if (!rows)
        return rows.status();
    // A batch with no row set gives an empty packet here, not an error.
    return rows.value() ? std::move(*rows.value()) : DataPacket{};
}

Status SqliteClinicDatabase::execSql(std::string_view batch) {
    auto rows = runBatch(batch);
    return rows ? Status() : rows.status();
}

Status SqliteClinicDatabase::beginTransaction() {
    // A lost transaction also counts as open, so the caller has to end it first.
    if (sqlite3_get_autocommit(db_) == 0 || transactionLost_)
        return Status::failure("a transaction is already open");
    return sqlite::execute(db_, "BEGIN IMMEDIATE");
}

Status SqliteClinicDatabase::commitTransaction() {
    // The flag is cleared and the commit reported as failed, so the caller learns that nothing
    // from its transaction was kept.
    if (transactionLost_) {
        transactionLost_ = false;
        return Status::failure("the transaction was rolled back after a statement failed");
    }
    if (sqlite3_get_autocommit(db_) != 0)
        return Status::failure("no transaction is open");
    return sqlite::execute(db_, "COMMIT");
}

Status SqliteClinicDatabase::rollbackTransaction() {
    // Already undone: the caller's rollback only ends it.
    if (transactionLost_) {
        transactionLost_ = false;
        return {};
    }
    if (sqlite3_get_autocommit(db_) != 0)
        return Status::failure("no transaction is open");
    return sqlite::execute(db_, "ROLLBACK");
}

// Reserves count consecutive values and returns the first one, storing first + count as the next
// value. Example: with no row, first is 1, so for count 3 it returns 1 and stores 4, and the next
// call starts at 4.
Result<int32_t> SqliteClinicDatabase::nextSerial(std::string_view counter, int32_t count) {
    if (counter.empty())
        return Status::failure("a serial counter needs a name");
    if (count < 1)
        return Status::failure("a serial counter reserves at least one value, not " +
                               std::to_string(count));
    // The write lock is held from the read to the update, so no other program sees the same value.
    auto scope = AtomicScope::begin(db_);
    if (!scope)
        return scope.status();
    auto read = prepare(db_, "SELECT NextValue FROM Kx_SerialCounter WHERE Name = ?1");
    if (!read)
        return read.status();
    read.value().bind(1, counter);
    auto row = read.value().step();
    if (!row)
        return row.status();
    const int64_t first = *row ? read.value().integer(0) : 1;
    // Compared before adding: a damaged file may hold any 64-bit value.
    if (first > int64_t{std::numeric_limits<int32_t>::max()} - count + 1)
        return Status::failure("serial counter " + std::string(counter) + " is exhausted");
    if (first < std::numeric_limits<int32_t>::min())
        return Status::failure("serial counter " + std::string(counter) + " holds " +
                               std::to_string(first) + ", no serial number");
    const int64_t next = first + count;
    auto write = prepare(db_,
                         "INSERT INTO Kx_SerialCounter (Name, NextValue) VALUES (?1, ?2) "
                         "ON CONFLICT (Name) DO UPDATE SET NextValue = excluded.NextValue");
    if (!write)
        return write.status();
    // next is bound as a 64-bit value, so 2^31 can be stored without wrapping.
    write.value().bind(1, counter).bind(2, next);
    if (Status s = write.value().run(); !s)
        return s;
    if (Status s = scope.value().commit(); !s)
        return s;
    return static_cast<int32_t>(first);
}

// A missing entry and a stored empty value both come back as an empty string.
Result<std::string> SqliteClinicDatabase::setting(std::string_view section, std::string_view key) {
    auto st = prepare(db_, "SELECT Value FROM Kx_Setting WHERE Section = ?1 AND Key = ?2");
    if (!st)
        return st.status();
    st.value().bind(1, section).bind(2, key);
    auto row = st.value().step();
    if (!row)
        return row.status();
    return *row ? st.value().text(0) : std::string();
}

// Inserts the value, or replaces it when the Section and Key pair already exists. Matching ignores
// case because both columns are NOCASE.
Status SqliteClinicDatabase::setSetting(std::string_view section, std::string_view key,
                                        std::string_view value) {
    auto st = prepare(db_,
                      "INSERT INTO Kx_Setting (Section, Key, Value) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT (Section, Key) DO UPDATE SET Value = excluded.Value");
    if (!st)
        return st.status();
    st.value().bind(1, section).bind(2, key).bind(3, value);
    return st.value().run();
}

// Gives 0 when no right is recorded for this combination of keys.
Result<int32_t> SqliteClinicDatabase::right(std::string_view sysCode, std::string_view module,
                                            std::string_view userId, std::string_view rightName) {
    auto st = prepare(
        db_,
        "SELECT Value FROM Kx_UserRight WHERE SysCode = ?1 AND Module = ?2 AND UserID = ?3 AND "
        "RightName = ?4");
    if (!st)
        return st.status();
    st.value().bind(1, sysCode).bind(2, module).bind(3, userId).bind(4, rightName);
    auto row = st.value().step();
    if (!row)
        return row.status();
    return *row ? static_cast<int32_t>(st.value().integer(0)) : 0;
}

Status SqliteClinicDatabase::grantRight(std::string_view sysCode, std::string_view module,
                                        std::string_view userId, std::string_view rightName,
                                        int32_t value) {
    auto st = prepare(
        db_,
        "INSERT INTO Kx_UserRight (SysCode, Module, UserID, RightName, Value) VALUES (?1, ?2, ?3, "
        "?4, ?5) "
        "ON CONFLICT (SysCode, Module, UserID, RightName) DO UPDATE SET Value = excluded.Value");
    if (!st)
        return st.status();
    st.value()
        .bind(1, sysCode)
        .bind(2, module)
        .bind(3, userId)
        .bind(4, rightName)
        .bind(5, static_cast<int64_t>(value));
    return st.value().run();
}

// ApplyNo is the table's INTEGER PRIMARY KEY, so registering the same number twice fails at run
// and the message names it.
Status SqliteClinicDatabase::registerPatient(const PatientRegistration& r) {
    if (r.applyNo <= 0)
        return Status::failure("a registration needs an application number above 0");
    auto st = prepare(db_,
                      "INSERT INTO RIS_List (ApplyNo, ReportID, TechNo, HospNo, PatName, "
                      "PatNameSpell, Age, AgeUnit, "
                      "Sex, Birthday, Modality, RegisterTime, SysCode, UserID) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    if (!st)
        return st.status();
    Statement& s = st.value();
    s.bind(1, static_cast<int64_t>(r.applyNo)).bind(2, static_cast<int64_t>(r.reportId));
    s.bind(3, std::string_view(r.techNo)).bind(4, std::string_view(r.hospNo));
    s.bind(5, std::string_view(r.patName)).bind(6, std::string_view(r.patNameSpell));
    // Age and sex are always bound as integers, so an unset 0 is stored as 0, not NULL.
    s.bind(7, static_cast<int64_t>(r.age))
        .bind(8, std::string_view(r.ageUnit))
        .bind(9, static_cast<int64_t>(r.sex));
    // 0 is the platform's "no date".
    if (r.birthday != 0)
        s.bind(10, r.birthday);
    else
        s.bindNull(10);
    s.bind(11, std::string_view(r.modality));
    // A registration time of 0 is replaced by the current time, so RegisterTime is never left as
    // the "no date" value.
    s.bind(12, r.registered != 0 ? r.registered : platform::currentDateTime());
    s.bind(13, std::string_view(r.sysCode)).bind(14, std::string_view(r.userId));
    if (Status run = s.run(); !run)
        return Status::failure("cannot register application " + std::to_string(r.applyNo) + ": " +
                               run.message());
    return {};
}

Status SqliteClinicDatabase::addInstrument(const Instrument& instrument) {
    // InstID is the primary key, so a duplicate id fails at the insert, after these checks have
    // passed.
    if (instrument.instId <= 0)
        return Status::failure("an instrument needs an id above 0");
    if (instrument.instCode.empty())
        return Status::failure("an instrument needs a code");
    auto st =
        prepare(db_, "INSERT INTO Instrument (InstID, InstCode, InstName) VALUES (?1, ?2, ?3)");
    if (!st)
        return st.status();
    st.value()
        .bind(1, static_cast<int64_t>(instrument.instId))
        .bind(2, std::string_view(instrument.instCode));
    st.value().bind(3, std::string_view(instrument.instName));
    if (Status run = st.value().run(); !run)
        return Status::failure("cannot add instrument " + std::to_string(instrument.instId) + ": " +
                               run.message());
    return {};
}

// The dictionary tree of the captions: a node per instrument (ItemCode its id), below it the
// legend node "图注", below that one node per caption. Legend and caption nodes keep an empty
// ItemCode so they are never taken for an instrument's node.
Status SqliteClinicDatabase::addCaption(int32_t reportId, std::string_view caption) {
    // The lock is held across all three lookups and inserts, so two programs cannot both create
    // the same instrument or legend node.
    auto scope = AtomicScope::begin(db_);
    if (!scope)
        return scope.status();
    // Returns the lowest matching ItemID, or inserts a node and returns its new rowid. bindKeys is
    // applied to both statements, so find and add must use the same parameter numbers.
    auto findOrAdd = [this](const char* find, const char* add, auto bindKeys) -> Result<int64_t> {
        auto st = prepare(db_, find);
        if (!st)
            return st.status();
        bindKeys(st.value());
        auto row = st.value().step();
        if (!row)
            return row.status();
        if (*row)
            return st.value().integer(0);
        auto insert = prepare(db_, add);
        if (!insert)
            return insert.status();
        bindKeys(insert.value());
        if (Status s = insert.value().run(); !s)
            return s;
        return sqlite3_last_insert_rowid(db_);
    };
    // The instrument node's ItemCode holds the report id as text. For example, reportId 12 gives
    // "12", and the node's name is taken from Instrument 12 or left empty.
    const std::string code = std::to_string(reportId);
    auto node = findOrAdd(
        "SELECT ItemID FROM RIS_SpecialItemDic WHERE Parent = 0 AND ItemCode = ?1 ORDER BY ItemID "
        "LIMIT 1",
        "INSERT INTO RIS_SpecialItemDic (Parent, ItemCode, ItemName) VALUES "
        "(0, ?1, ifnull((SELECT InstName FROM Instrument WHERE InstID = ?2), ''))",
        [&](Statement& s) {
            s.bind(1, std::string_view(code)).bind(2, static_cast<int64_t>(reportId));
        });
    if (!node)
        return node.status();
    auto legend = findOrAdd(
        "SELECT ItemID FROM RIS_SpecialItemDic WHERE Parent = ?1 AND ItemName = ?2 ORDER BY ItemID "
        "LIMIT 1",
        "INSERT INTO RIS_SpecialItemDic (Parent, ItemCode, ItemName) VALUES (?1, '', ?2)",
        [&](Statement& s) { s.bind(1, *node).bind(2, std::string_view("图注")); });
    if (!legend)
        return legend.status();
    // The caption node itself is always inserted, so adding the same caption twice leaves two
    // nodes with that name under the legend.
    auto insert = prepare(
        db_, "INSERT INTO RIS_SpecialItemDic (Parent, ItemCode, ItemName) VALUES (?1, '', ?2)");
    if (!insert)
        return insert.status();
    insert.value().bind(1, *legend).bind(2, caption);
    if (Status s = insert.value().run(); !s)
        return s;
    return scope.value().commit();
}

// Inserting an existing UserID only replaces its UserName.
Status SqliteClinicDatabase::addUser(std::string_view userId, std::string_view userName) {
    if (userId.empty())
        return Status::failure("a user needs an id");
    auto st = prepare(db_,
                      "INSERT INTO Kx_User (UserID, UserName) VALUES (?1, ?2) "
                      "ON CONFLICT (UserID) DO UPDATE SET UserName = excluded.UserName");
    if (!st)
        return st.status();
    st.value().bind(1, userId).bind(2, userName);
    return st.value().run();
}

Result<std::vector<Instrument>> SqliteClinicDatabase::instruments() {
    auto st = prepare(db_, "SELECT InstID, InstCode, InstName FROM Instrument ORDER BY InstID");
    if (!st)
        return st.status();
    std::vector<Instrument> out;
    while (true) {
        auto row = st.value().step();
        if (!row)
            return row.status();
        if (!*row)
            return out;
        // Each row is copied into an Instrument as id, code and name, in InstID order.
        out.push_back(
            {static_cast<int32_t>(st.value().integer(0)), st.value().text(1), st.value().text(2)});
    }
}

Result<std::vector<PatientRegistration>> SqliteClinicDatabase::registrations(
    std::string_view sysCode, double firstDay, double lastDay) {
    auto st = prepare(db_,
                      "SELECT ApplyNo, ReportID, TechNo, HospNo, PatName, PatNameSpell, Modality, "
                      "AgeUnit, Age, Sex, "
                      "Birthday, RegisterTime, SysCode, UserID FROM RIS_List "
                      "WHERE SysCode = ?1 AND RegisterTime >= ?2 AND RegisterTime < ?3 ORDER BY "
                      "RegisterTime, ApplyNo");
    if (!st)
        return st.status();
    // Whole days are covered, with the end day included. Example: firstDay 45000.7 and lastDay
    // 45001.2 select RegisterTime in [45000, 45002).
    st.value().bind(1, sysCode).bind(2, std::floor(firstDay)).bind(3, std::floor(lastDay) + 1);
    std::vector<PatientRegistration> out;
    while (true) {
        auto row = st.value().step();
        if (!row)
            return row.status();
        if (!*row)
            return out;
        const Statement& s = st.value();
        PatientRegistration r;
        r.applyNo = static_cast<int32_t>(s.integer(0));
        r.reportId = static_cast<int32_t>(s.integer(1));
        // The indexes follow the SELECT list, not the insert order, so Modality is 6 and Age is 8.
        r.techNo = s.text(2);
        r.hospNo = s.text(3);
        r.patName = s.text(4);
        r.patNameSpell = s.text(5);
        r.modality = s.text(6);
        r.ageUnit = s.text(7);
        r.age = static_cast<int32_t>(s.integer(8));
        r.sex = static_cast<int32_t>(s.integer(9));
        // A NULL birthday reads back as 0, the same "no date" that registerPatient turns into
        // NULL.
        r.birthday = s.isNull(10) ? 0 : s.real(10);
        r.registered = s.real(11);
        r.sysCode = s.text(12);
        r.userId = s.text(13);
        out.push_back(std::move(r));
    }
}

}  // namespace kadrix::workstation
