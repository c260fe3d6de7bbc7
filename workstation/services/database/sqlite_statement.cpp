/*
 * Wraps SQLite handles for the clinic database. Statement owns one prepared statement and
 * finalizes it when destroyed or overwritten, execute runs raw SQL, and AtomicScope opens a
 * transaction or a savepoint that rolls back unless commit is reached. readPacket steps a prepared
 * statement to its end and buffers every row as raw cells, counting rows and bytes against
 * ResultLimits as it goes. It then picks one FieldType per column and converts each cell to a
 * Variant. Column types are settled only after all rows are read, so a single value that doesn't
 * fit a declared type changes the whole column.
 */
#include "sqlite_statement.h"

#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "kadrix/platform/date_time.h"

namespace kadrix::workstation::sqlite {

using platform::DataPacket;
using platform::FieldType;
using platform::Variant;

// With a null connection there is no message to ask for, so a fixed text is returned instead.
std::string errorOf(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "no database";
}

// Finalizes the handle this object holds before taking over the other's, and empties the other so
// that only one object finalizes a handle.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (st_)
            sqlite3_finalize(st_);
        db_ = other.db_;
        st_ = other.st_;
        other.st_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    if (st_)
        sqlite3_finalize(st_);
}

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        if (st)
            sqlite3_finalize(st);
        return Status::failure(errorOf(db));
    }
    // Text that is empty or holds only whitespace or comments compiles to no statement; that is
    // refused rather than returned as an empty Statement.
    if (!st)
        return Status::failure("no statement");
    // tail points just past the first statement, and anything but whitespace after it is a second
    // statement, which is refused. For "SELECT 1; SELECT 2" the tail is " SELECT 2", and the loop
    // fails at the 'S'.
    const size_t used = static_cast<size_t>(tail - sql.data());
    for (size_t i = used; i < sql.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(sql[i]))) {
            sqlite3_finalize(st);
            return Status::failure("more than one statement");
        }
    }
    return Statement(db, st);
}

// Bind indexes start at 1, as in SQLite; each binder returns the statement so that calls can be
// chained.
Statement& Statement::bind(int index, int64_t value) {
    sqlite3_bind_int64(st_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    sqlite3_bind_double(st_, index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, since a string_view need not outlive
    // the call; passing the length means the text needs no terminating NUL.
    sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(st_, index);
    return *this;
}

// Any result other than a row or the end, such as SQLITE_BUSY, becomes a failure carrying the
// connection's latest message.
Result<bool> Statement::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return Status::failure(errorOf(db_));
}

// Rows produced along the way are dropped, so this suits statements run only for their effect.
Status Statement::run() {
    while (true) {
        auto row = step();
        if (!row)
            return row.status();
        if (!*row)
            return {};
    }
}

// Clearing the bindings keeps values from the last run from carrying into the next one; unbound
// parameters are then NULL.
void Statement::reset() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

// sqlite3_column_text is called before sqlite3_column_bytes so that the byte count describes the
// text form. The length is used rather than a terminator, so text holding NULs stays whole. A NULL
// column gives an empty string.
std::string Statement::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, column)))
             : std::string();
}

// sqlite3_exec may run several statements in sql. Its error text is copied before being freed, and
// when it gives none, the connection's message is used.
Status execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    std::string why = message ? message : errorOf(db);
    sqlite3_free(message);
    return Status::failure(why);
}

// sqlite3_get_autocommit returning 0 means a transaction is already open, so this scope becomes a
// savepoint nested inside it.
Result<AtomicScope> AtomicScope::begin(sqlite3* db) {
    const bool inTransaction = sqlite3_get_autocommit(db) == 0;
    if (Status s = execute(db, inTransaction ? "SAVEPOINT kx_step" : "BEGIN IMMEDIATE"); !s)
        return s;
    return AtomicScope(db, inTransaction);
}

// db_ is null after commit, after rollback or after a move, so only a scope left unfinished rolls
// back here.
AtomicScope::~AtomicScope() {
    if (db_)
        rollback();
}

void AtomicScope::rollback() {
    // ROLLBACK TO undoes the savepoint's work but keeps the savepoint on the stack. RELEASE then
    // removes it, leaving the caller's transaction open.
    if (savepoint_) {
        execute(db_, "ROLLBACK TO kx_step");
        execute(db_, "RELEASE kx_step");
    } else if (sqlite3_get_autocommit(db_) == 0) {
        execute(db_, "ROLLBACK");
    }
    db_ = nullptr;
}

// A failed COMMIT or RELEASE is undone through rollback so that no half-finished scope remains,
// and the failure is returned.
Status AtomicScope::commit() {
    Status s = execute(db_, savepoint_ ? "RELEASE kx_step" : "COMMIT");
    if (!s)
        rollback();
    db_ = nullptr;
    return s;
}

namespace {

// One column value as read from SQLite, kept with its storage class until the column's type is
// known.
struct Cell {
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

// Matches substrings of the upper-cased declaration in this order: "datetime" hits DATE and gives
// DateTime, "BIGINT" hits INT, and "VARCHAR(40)" hits CHAR. No declaration, or one that matches
// nothing, gives nullopt, and the column is then typed from its values.
std::optional<FieldType> declaredType(const char* declared) {
    if (!declared)
        return std::nullopt;
    std::string d;
    for (const char* p = declared; *p; ++p)
        d += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    auto has = [&](const char* part) { return d.find(part) != std::string::npos; };
    if (has("DATE") || has("TIME"))
        return FieldType::DateTime;
    if (has("INT") || has("BIT"))
        return FieldType::Integer;
    if (has("CHAR") || has("TEXT") || has("CLOB"))
        return FieldType::Text;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") ||
        has("MONEY"))
        return FieldType::Double;
    return std::nullopt;
}

bool fitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Gives nullopt when a cell can't be shown as the type, which readPacket takes as a sign that the
// column needs another type. NULL converts under every type.
std::optional<Variant> convert(const Cell& c, FieldType type) {
    if (c.type == SQLITE_NULL)
        return Variant::null();
    switch (type) {
        case FieldType::Integer:
        case FieldType::Boolean:
            // Integers outside the int32 range fail, so a value such as 3000000000 moves its
            // column off Integer.
            if (c.type == SQLITE_INTEGER && fitsInt32(c.integer))
                return Variant(static_cast<int32_t>(c.integer));
            return std::nullopt;
        case FieldType::Double:
            if (c.type == SQLITE_INTEGER)
                return Variant(static_cast<double>(c.integer));
            if (c.type == SQLITE_FLOAT)
                return Variant(c.real);
            return std::nullopt;
        case FieldType::DateTime:
            if (c.type == SQLITE_INTEGER)
                return Variant::dateTime(static_cast<double>(c.integer));
            if (c.type == SQLITE_FLOAT)
                return Variant::dateTime(c.real);
            if (c.type == SQLITE_TEXT) {
                // Text that doesn't parse as an ISO date fails, which moves the column to the type
                // of its values.
                auto parsed = platform::parseIsoDateTime(c.text);
                if (parsed)
                    return Variant::dateTime(*parsed);
            }
            return std::nullopt;
        case FieldType::Text:
            if (c.type == SQLITE_INTEGER)
                return Variant(std::to_string(c.integer));
            if (c.type == SQLITE_FLOAT) {
                char buffer[32];
                // %.15g prints up to 15 significant digits: 0.1 becomes "0.1" and 1e20 becomes
                // "1e+20".
                std::snprintf(buffer, sizeof buffer, "%.15g", c.real);
                return Variant(std::string(buffer));
            }
            return Variant(c.text);
    }
    return std::nullopt;
}

// Picks a type that every value converts to. Any text or blob, or no non-null value at all, gives
// Text; otherwise any real or any integer beyond int32 gives Double; otherwise Integer. So 1, 2
// give Integer; 1, 2.5 give Double; and 1, "a" give Text.
FieldType typeOfValues(const std::vector<std::vector<Cell>>& rows, size_t column) {
    bool anyInteger = false, anyReal = false, anyText = false;
    for (const auto& row : rows) {
        const Cell& c = row[column];
        if (c.type == SQLITE_INTEGER)
            (fitsInt32(c.integer) ? anyInteger : anyReal) = true;
        if (c.type == SQLITE_FLOAT)
            anyReal = true;
        if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB)
            anyText = true;
    }
    if (anyText || (!anyInteger && !anyReal))
        return FieldType::Text;
    return anyReal ? FieldType::Double : FieldType::Integer;
}

// Names compare without regard to ASCII case, as the dataset looks them up.
std::string nameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Gives each column a name no earlier column has; `taken` holds the keys of those names and
// `next` the suffix to try next for each repeated name, so many equal names cost no search.
std::string uniqueName(std::set<std::string>& taken, std::map<std::string, int>& next,
                       const std::string& name) {
    std::string key = nameKey(name);
    if (taken.insert(key).second)
        return name;
    // next keeps counting per key, so "id", "ID", "id" become "id", "ID_1", "id_2". A candidate
    // already taken by an earlier column, such as a real "id_1", is skipped.
    for (int& n = next[key];;) {
        std::string candidate = name + "_" + std::to_string(++n);
        if (taken.insert(nameKey(candidate)).second)
            return candidate;
    }
}

}  // namespace

Result<DataPacket> readPacket(Statement& statement, const ResultLimits& limits) {
    sqlite3_stmt* st = statement.handle();
    const int count = sqlite3_column_count(st);
    DataPacket packet;
    std::vector<std::optional<FieldType>> declared;
    std::set<std::string> taken;
    std::map<std::string, int> next;
    for (int c = 0; c < count; ++c) {
        const char* name = sqlite3_column_name(st, c);
        // Every column starts as Text; its real type is set only after all rows are read.
        packet.columns.push_back({uniqueName(taken, next, name ? name : ""), FieldType::Text});
        declared.push_back(declaredType(sqlite3_column_decltype(st, c)));
    }
    std::vector<std::vector<Cell>> rows;
    size_t bytes = 0;
    while (true) {
        auto more = statement.step();
        if (!more)
            return more.status();
        if (!*more)
            break;
        // The check runs when a further row arrives, so exactly limits.rows rows pass: with rows =
        // 2, the third row fails the read.
        if (rows.size() == limits.rows)
            return Status::failure("the result has more than " + std::to_string(limits.rows) +
                                   " rows, the most a result may have");
        std::vector<Cell> row(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c) {
            Cell& cell = row[static_cast<size_t>(c)];
            cell.type = sqlite3_column_type(st, c);
            if (cell.type == SQLITE_INTEGER)
                cell.integer = sqlite3_column_int64(st, c);
            if (cell.type == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(st, c);
            const bool isText = cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB;
            // Text and blobs count their bytes; every other value, NULL included, counts 8.
            const size_t size = isText ? static_cast<size_t>(sqlite3_column_bytes(st, c)) : 8;
            // Written as a subtraction because bytes never exceeds limits.bytes, so it can't
            // overflow even with the SIZE_MAX default. With a limit of 20 and 16 already used, an
            // 8-byte integer fails.
            if (size > limits.bytes - bytes)
                return Status::failure("the result is larger than " + std::to_string(limits.bytes) +
                                       " bytes, the most a result may have");
            bytes += size;
            if (isText)
                cell.text = statement.text(c);
        }
        rows.push_back(std::move(row));
    }
    for (size_t c = 0; c < packet.columns.size(); ++c) {
        // The declared type is tried first. If any cell fails to convert under it, the whole
        // column falls back to the type of its values.
        FieldType type = declared[c].value_or(typeOfValues(rows, c));
        for (const auto& row : rows) {
            if (!convert(row[c], type)) {
                type = typeOfValues(rows, c);
                break;
            }
        }
        packet.columns[c].type = type;
    }
    for (const auto& row : rows) {
        std::vector<Variant> values;
        for (size_t c = 0; c < packet.columns.size(); ++c) {
            auto v = convert(row[c], packet.columns[c].type);
            // This holds because typeOfValues gives Integer only when every value fits int32, and
            // Double only when no value is text or blob.
            assert(v && "a column's type is chosen so that each of its values converts");
            values.push_back(v ? std::move(*v) : Variant::null());
        }
        packet.rows.push_back(std::move(values));
    }
    return packet;
}

}  // namespace kadrix::workstation::sqlite
