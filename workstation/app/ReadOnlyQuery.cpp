/*
 * Runs one SQL statement against an SQLite file and returns every row as text. The statement
 * passes several checks in turn before anything runs. It must start with SELECT or WITH, the
 * connection is read-only, only blanks and semicolons may follow it, and SQLite itself must judge
 * it read-only.
 */
#include "ReadOnlyQuery.h"

#include <sqlite3.h>

#include <cctype>
#include <memory>

namespace kadrix::workstation {
namespace {

// Skips leading whitespace, matches `word` (given in upper case) without regard to case, and needs
// the end or a non-alphanumeric after it: "  select *" matches SELECT, "SELECTED" does not.
bool startsWithWord(const std::string& text, const char* word) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t k = 0;
    for (; word[k] != '\0'; ++k, ++i)
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(word[k]))
            return false;
    return i == text.size() || !std::isalnum(static_cast<unsigned char>(text[i]));
}

bool onlyBlanksAndSemicolons(const char* tail) {
    for (; tail && *tail; ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            return false;
    return true;
}

}  // namespace

platform::Result<std::vector<QueryRow>> readOnlyQuery(const std::filesystem::path& database,
                                                      const std::string& statement) {
    using platform::Status;
    if (!startsWithWord(statement, "SELECT") && !startsWithWord(statement, "WITH"))
        return Status::failure("only a SELECT is run");
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is owned before the open result is checked, because SQLite can hand out a handle
    // that must be closed even when opening fails.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    if (opened != SQLITE_OK)
        return Status::failure("cannot open " + database.string() + ": " +
                               (raw ? sqlite3_errmsg(raw) : "out of memory"));
    sqlite3_busy_timeout(db.get(), 10000);
    sqlite3_stmt* rawStatement = nullptr;
    const char* tail = nullptr;
    // The length counts the terminating NUL, and tail is left pointing just past the first
    // statement.
    if (sqlite3_prepare_v2(db.get(), statement.c_str(), static_cast<int>(statement.size()) + 1,
                           &rawStatement, &tail) != SQLITE_OK)
        return Status::failure(sqlite3_errmsg(db.get()));
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> query(rawStatement,
                                                                     sqlite3_finalize);
    // An empty or comment-only text prepares without error but yields no statement.
    if (!query)
        return Status::failure("no statement");
    if (!onlyBlanksAndSemicolons(tail))
        return Status::failure("only one statement is run");
    // Catches what the first-word check lets through, such as a WITH whose main statement is a
    // DELETE.
    if (!sqlite3_stmt_readonly(query.get()))
        return Status::failure("only a read-only SELECT is run");
    std::vector<QueryRow> rows;
    const int columns = sqlite3_column_count(query.get());
    int step = 0;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
        QueryRow row;
        for (int c = 0; c < columns; ++c) {
            const auto* text = sqlite3_column_text(query.get(), c);
            if (text)
                row.emplace_back(
                    std::string(reinterpret_cast<const char*>(text),
                                static_cast<size_t>(sqlite3_column_bytes(query.get(), c))));
            else
                row.emplace_back(std::nullopt);
        }
        rows.push_back(std::move(row));
    }
    // An error while stepping discards the rows already read.
    if (step != SQLITE_DONE)
        return Status::failure(sqlite3_errmsg(db.get()));
    return rows;
}

}  // namespace kadrix::workstation
