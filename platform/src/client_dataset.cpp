/*
 * Presents a data packet's rows through a cursor, with an optional filter expression evaluated by
 * SQLite. Each load copies the rows into a private in-memory table named data, in packet order, so
 * row r has rowid r + 1. Queries return rowid minus one as indexes into packet.rows, and field
 * values always come from the packet, not from the table. visible holds the rows the filter state
 * lets through, and cursor walks it. Filter text is checked first, then compiled under an
 * authorizer that allows one SELECT reading only data and calling only the listed functions.
 */
#include "kadrix/platform/client_dataset.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "filter_text.h"

namespace kadrix::platform {
namespace {

// Identifier quoting with inner double quotes doubled: a"b becomes "a""b".
std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Booleans are stored as integers and date-times as reals; a type outside the switch gets no
// declared type.
const char* declaredType(FieldType t) {
    switch (t) {
        case FieldType::Integer:
        case FieldType::Boolean:
            return "INTEGER";
        case FieldType::Double:
        case FieldType::DateTime:
            return "REAL";
        case FieldType::Text:
            return "TEXT";
    }
    return "";
}

// Binds the referenced value: Bool and Int go in as int, Double and DateTime as double, and
// anything else as its text.
void bind(sqlite3_stmt* st, int index, const Variant& value) {
    const Variant& v = value.deref();
    switch (v.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            sqlite3_bind_null(st, index);
            break;
        case Variant::Kind::Bool:
        case Variant::Kind::Int:
            sqlite3_bind_int(st, index, v.toInt());
            break;
        case Variant::Kind::Double:
        case Variant::Kind::DateTime:
            sqlite3_bind_double(st, index, v.toDouble());
            break;
        default: {
            const std::string text = v.toText();
            // SQLITE_TRANSIENT makes SQLite copy the text, which is destroyed at the end of this
            // block.
            sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        }
    }
}

// Functions a filter may call: text and number helpers, nothing that reaches outside the row.
bool allowedFunction(const char* name) {
    static const char* const allowed[] = {
        "upper", "lower", "like",     "glob",   "trim",  "ltrim",  "rtrim",   "length", "substr",
        "abs",   "round", "coalesce", "ifnull", "instr", "nullif", "replace", "iif"};
    for (const char* a : allowed)
        if (sqlite3_stricmp(a, name) == 0)
            return true;
    return false;
}

struct FilterGuard {
    int selects = 0;
};

// While a filter is compiled only one SELECT over the data table may take shape.
int authorize(void* context, int action, const char* a, const char* b, const char*, const char*) {
    // For SQLITE_READ, a is the table name; for SQLITE_FUNCTION, b is the function name.
    auto* guard = static_cast<FilterGuard*>(context);
    switch (action) {
        case SQLITE_SELECT:
            // Counting makes any subquery the second SELECT, so it is denied.
            return ++guard->selects == 1 ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_READ:
            return a && std::strcmp(a, "data") == 0 ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION:
            return b && allowedFunction(b) ? SQLITE_OK : SQLITE_DENY;
        default:
            return SQLITE_DENY;
    }
}

}  // namespace

struct ClientDataset::Impl {
    sqlite3* db = nullptr;
    DataPacket packet;
    std::vector<int> visible;  // row indexes seen through the filter, in order
    // Position in visible, from 0 to visible.size(); the end position means eof.
    size_t cursor = 0;
    std::string filter;
    bool filtered = false;

    ~Impl() { closeDb(); }
    void closeDb() {
        if (db)
            sqlite3_close(db);
        db = nullptr;
    }

    std::string error() const { return db ? sqlite3_errmsg(db) : "no database"; }

    Status create() {
        if (sqlite3_open_v2(":memory:", &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE,
                            nullptr) != SQLITE_OK)
            return Status::failure("cannot open an in-memory table: " + error());
        std::string ddl = "CREATE TABLE data (";
        std::string insert = "INSERT INTO data VALUES (";
        for (size_t i = 0; i < packet.columns.size(); ++i) {
            ddl += (i ? ", " : "") + quoted(packet.columns[i].name) + " " +
                   declaredType(packet.columns[i].type);
            insert += i ? ", ?" : "?";
        }
        // A table needs at least one column, so a packet without columns gets a placeholder column
        // and no rows.
        if (packet.columns.empty())
            ddl += "\"_none\" INTEGER";
        ddl += ")";
        insert += ")";
        if (sqlite3_exec(db, ddl.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return Status::failure("cannot create the in-memory table: " + error());
        if (packet.columns.empty())
            return {};
        // All inserts share one transaction; on failure the caller closes the database, which
        // discards it.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return Status::failure("cannot fill the in-memory table: " + error());
        for (size_t r = 0; r < packet.rows.size(); ++r) {
            for (size_t c = 0; c < packet.columns.size(); ++c)
                bind(st, static_cast<int>(c + 1), packet.rows[r][c]);
            if (sqlite3_step(st) != SQLITE_DONE) {
                sqlite3_finalize(st);
                return Status::failure("cannot fill the in-memory table: " + error());
            }
            // reset lets the statement take the next row's bindings; every column is rebound
            // before the next step.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return {};
    }

    // Compiles under the filter guard: one SELECT over the data table, nothing after it.
    Result<sqlite3_stmt*> compile(const std::string& sql) {
        FilterGuard guard;
        sqlite3_set_authorizer(db, authorize, &guard);
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc =
            sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
        // The authorizer acts at prepare time, so it is removed as soon as the statement is
        // compiled, and before guard, a local, goes away.
        sqlite3_set_authorizer(db, nullptr, nullptr);
        // tail points past the first statement; anything there but blanks counts as a second
        // statement.
        const bool trailing = tail && std::strspn(tail, " \t\r\n") != std::strlen(tail);
        if (rc != SQLITE_OK || !st || trailing) {
            const std::string why = rc != SQLITE_OK ? error() : "more than one expression";
            if (st)
                sqlite3_finalize(st);
            return Status::failure(why);
        }
        return st;
    }

    // A filter is one expression: its text is checked first (no comment, NUL byte or stray
    // parenthesis can cut off what follows it); then, as the only column of a select, it must
    // compile alone and take no parameters.
    Status checkExpression(std::string_view expression) {
        if (Status text = checkFilterText(expression); !text)
            return text;
        // Example: the filter Price > 10 compiles as SELECT (Price > 10\n) FROM data.
        auto st = compile("SELECT (" + std::string(expression) + "\n) FROM data");
        if (!st)
            return st.status();
        const bool single = sqlite3_column_count(*st) == 1;
        // A ? or named parameter would compile and then run as NULL, so it is refused.
        const bool parameters = sqlite3_bind_parameter_count(*st) != 0;
        sqlite3_finalize(*st);
        if (parameters)
            return Status::failure("a filter takes no parameters");
        return single ? Status() : Status::failure("more than one expression");
    }

    // The rows seen through a condition already checked (all rows for an empty one), in order.
    Result<std::vector<int>> rowsWhere(std::string_view condition) {
        // Without a table there are no rows, so showing any filter state then succeeds with none
        // visible.
        if (!db)
            return std::vector<int>();
        std::string sql = "SELECT rowid FROM data WHERE (";
        sql += condition.empty() ? "1" : condition;
        sql += "\n) ORDER BY rowid";
        return rowsOf(sql, {});
    }

    // The rows whose columns equal the values, in order; the filter plays no part.
    Result<std::vector<int>> rowsWithKeys(
        const std::vector<std::pair<std::string, Variant>>& keys) {
        // Example: keys Id and Name give SELECT rowid FROM data WHERE 1 AND "Id" = ? AND "Name" =
        // ? ORDER BY rowid; a Null or Empty value binds NULL, which equals no row.
        std::string sql = "SELECT rowid FROM data WHERE 1";
        for (const auto& [name, _] : keys) sql += " AND " + quoted(name) + " = ?";
        return rowsOf(sql + " ORDER BY rowid", keys);
    }

    Result<std::vector<int>> rowsOf(const std::string& sql,
                                    const std::vector<std::pair<std::string, Variant>>& keys) {
        auto st = compile(sql);
        if (!st)
            return st.status();
        for (size_t i = 0; i < keys.size(); ++i) bind(*st, static_cast<int>(i + 1), keys[i].second);
        std::vector<int> rows;
        int rc;
        while ((rc = sqlite3_step(*st)) == SQLITE_ROW)
            rows.push_back(static_cast<int>(sqlite3_column_int64(*st, 0) - 1));
        sqlite3_finalize(*st);
        // The loop ends on SQLITE_DONE or on an error; only DONE means all rows were read.
        if (rc != SQLITE_DONE)
            return Status::failure(error());
        return rows;
    }

    // Shows the rows of a filter state, or fails and leaves everything as it was.
    Status show(bool filterOn, std::string_view condition) {
        // With the filter off the condition is ignored and every row is shown.
        auto rows = rowsWhere(filterOn ? condition : std::string_view());
        if (!rows)
            return rows.status();
        // visible and cursor change only after the query has succeeded; the cursor returns to the
        // first row.
        visible = std::move(rows).value();
        cursor = 0;
        return {};
    }

    int columnIndex(std::string_view name) const {
        for (size_t i = 0; i < packet.columns.size(); ++i)
            if (sqlite3_stricmp(packet.columns[i].name.c_str(), std::string(name).c_str()) == 0)
                return static_cast<int>(i);
        return -1;
    }
};

ClientDataset::ClientDataset() : impl_(std::make_unique<Impl>()) {}
ClientDataset::~ClientDataset() = default;

Status ClientDataset::load(const DataPacket& packet) {
    // Each failure below closes again, so a failed load leaves the dataset inactive with no rows.
    close();
    // The packet is copied, so the dataset keeps its own rows.
    impl_->packet = packet;
    if (Status made = impl_->create(); !made) {
        close();
        return made;
    }
    // A filter in force is checked against the new rows' columns.
    if (impl_->filtered && !impl_->filter.empty()) {
        if (Status checked = impl_->checkExpression(impl_->filter); !checked) {
            close();
            return Status::failure("filter refused: " + impl_->filter + ": " + checked.message());
        }
    }
    if (Status shownRows = impl_->show(impl_->filtered, impl_->filter); !shownRows) {
        close();
        return shownRows;
    }
    return {};
}

Status ClientDataset::load(std::string_view packetBytes) {
    auto packet = DataPacket::decode(packetBytes);
    if (!packet) {
        close();
        return packet.status();
    }
    return load(*packet);
}

Status ClientDataset::load(const Variant& packet) {
    const Variant& v = packet.deref();
    // Only a Bytes value can hold an encoded packet, such as DataPacket::toVariant makes.
    if (v.kind() != Variant::Kind::Bytes) {
        close();
        return Status::failure(std::string("no data packet: the value is ") +
                               Variant::kindName(v.kind()));
    }
    return load(std::string_view(v.bytesValue()));
}

// Leaves filter and filtered as they are, so they carry over to the next load.
void ClientDataset::close() {
    impl_->closeDb();
    impl_->packet = {};
    impl_->visible.clear();
    impl_->cursor = 0;
}

bool ClientDataset::active() const {
    return impl_->db != nullptr;
}
bool ClientDataset::isEmpty() const {
    return impl_->visible.empty();
}
int ClientDataset::recordCount() const {
    return static_cast<int>(impl_->visible.size());
}
void ClientDataset::first() {
    impl_->cursor = 0;
}

void ClientDataset::next() {
    // Stops at the end, so eof stays true after extra calls.
    if (impl_->cursor < impl_->visible.size())
        ++impl_->cursor;
}

bool ClientDataset::eof() const {
    return impl_->cursor >= impl_->visible.size();
}

const std::vector<PacketColumn>& ClientDataset::columns() const {
    return impl_->packet.columns;
}

bool ClientDataset::hasField(std::string_view name) const {
    return impl_->columnIndex(name) >= 0;
}

Field ClientDataset::field(std::string_view name) const {
    const int c = impl_->columnIndex(name);
    if (c < 0)
        throw VariantError("field '" + std::string(name) + "' not found");
    if (eof())
        throw VariantError("no current row for field '" + std::string(name) + "'");
    const int row = impl_->visible[impl_->cursor];
    return Field(impl_->packet.columns[static_cast<size_t>(c)].name,
                 impl_->packet.rows[static_cast<size_t>(row)][static_cast<size_t>(c)]);
}

// Moves the cursor to the first visible row whose named columns equal the values; when it returns
// false the cursor stays where it was.
bool ClientDataset::locate(const std::vector<std::pair<std::string, Variant>>& keyValues) {
    if (!active())
        return false;
    // Every key must name an existing column, or locate returns false before any query runs.
    for (const auto& [name, _] : keyValues)
        if (!hasField(name))
            return false;
    auto rows = impl_->rowsWithKeys(keyValues);
    if (!rows)
        return false;
    // The first of them the filter lets through; both lists run in row order.
    const std::vector<int>& visible = impl_->visible;
    for (int row : *rows) {
        // Example: matches {2, 5, 7} with visible {0, 5, 7} stop at 5, found at position 1, so the
        // cursor becomes 1.
        const auto seen = std::lower_bound(visible.begin(), visible.end(), row);
        if (seen != visible.end() && *seen == row) {
            impl_->cursor = static_cast<size_t>(seen - visible.begin());
            return true;
        }
    }
    return false;
}

namespace {

// A refused filter is quoted in the message with its NUL bytes shown, not cut at the first.
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out;
}

}  // namespace

Status ClientDataset::setFilter(std::string_view expression) {
    std::string_view text = expression;
    // Leading blanks go; a NUL byte is no blank (strchr would find the terminator).
    while (!text.empty() &&
           std::string_view(" \t\r\n").find(text.front()) != std::string_view::npos)
        text.remove_prefix(1);
    const auto refused = [&](const Status& why) {
        return Status::failure("filter refused: " + shown(expression) + ": " + why.message());
    };
    if (!text.empty()) {
        // Without rows the columns are unknown: the rest is checked when rows are loaded.
        Status checked = impl_->db ? impl_->checkExpression(text) : checkFilterText(text);
        if (!checked)
            return refused(checked);
    }
    // Rows are recomputed for the current filtered state before anything is stored, so a refused
    // filter leaves the old filter and rows in place. An empty text clears the filter and, if
    // filtering is on, shows every row.
    if (Status shownRows = impl_->show(impl_->filtered, text); !shownRows)
        return refused(shownRows);
    impl_->filter = std::string(text);
    return {};
}

Status ClientDataset::setFiltered(bool filtered) {
    // The flag is stored only after the rows for the new state are shown.
    if (Status shownRows = impl_->show(filtered, impl_->filter); !shownRows)
        return shownRows;
    impl_->filtered = filtered;
    return {};
}

bool ClientDataset::filtered() const {
    return impl_->filtered;
}
const std::string& ClientDataset::filter() const {
    return impl_->filter;
}

}  // namespace kadrix::platform
