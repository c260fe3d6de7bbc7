/*
 * Confines a connection's statements for the guard's lifetime. The constructor installs an
 * authorizer, a progress handler, a busy handler and a value-length limit, all pointing back at
 * this object; the destructor removes them and restores the old length limit and a plain busy
 * timeout. startStatement is meant to run before each statement: it clears the last refusal and
 * restarts the step count and the deadline. The callbacks record in refusal_ why they stopped a
 * statement, and explain turns the failure SQLite then reports into that reason.
 */
#include "statement_guard.h"

#include <algorithm>
#include <iterator>

namespace kadrix::workstation::sqlite {
namespace {

// How often (in virtual machine instructions) the progress handler looks at the budget.
constexpr int ProgressInterval = 1000;

std::string writableList() {
    std::string out;
    // Joins the table names with ", " for the refusal message.
    for (const char* table : WritableTables) out += (out.empty() ? "" : ", ") + std::string(table);
    return out;
}

bool isWritable(const char* table) {
    // Table names match without regard to ASCII case; a missing name never matches.
    return table && std::any_of(std::begin(WritableTables), std::end(WritableTables),
                                [&](const char* t) { return sqlite3_stricmp(t, table) == 0; });
}

}  // namespace

StatementGuard::StatementGuard(sqlite3* db, const StatementBudget& budget, int busyTimeoutMs)
    : db_(db), budget_(budget), busyTimeoutMs_(busyTimeoutMs) {
    // sqlite3_limit returns the previous limit, which is kept for the destructor to restore.
    previousLength_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, budget_.valueBytes);
    sqlite3_set_authorizer(db_, authorize, this);
    sqlite3_progress_handler(db_, ProgressInterval, progress, this);
    // Installing a busy handler replaces any busy timeout on the connection; the destructor's
    // sqlite3_busy_timeout in turn replaces this handler.
    sqlite3_busy_handler(db_, waitForLock, this);
    startStatement();
}

StatementGuard::~StatementGuard() {
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, previousLength_);
}

void StatementGuard::startStatement() {
    refusal_.clear();
    steps_ = 0;
    deadline_ = std::chrono::steady_clock::now() + budget_.time;
}

std::string StatementGuard::explain(const std::string& sqliteMessage) const {
    if (!refusal_.empty())
        return refusal_;
    if (sqliteMessage == sqlite3_errstr(SQLITE_TOOBIG))
        return "a value would be longer than " + std::to_string(budget_.valueBytes) +
               " bytes, the most a statement may make";
    return sqliteMessage;
}

int StatementGuard::authorize(void* p, int action, const char* argument1, const char* argument2,
                              const char*, const char*) {
    auto* guard = static_cast<StatementGuard*>(p);
    if (!guard->restricting_)
        return SQLITE_OK;
    auto refuse = [&](std::string why) {
        // Only the first reason given during a statement is kept.
        if (guard->refusal_.empty())
            guard->refusal_ = std::move(why);
        return SQLITE_DENY;
    };
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
            return SQLITE_OK;
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (isWritable(argument1))
                return SQLITE_OK;
            return refuse(std::string("the table ") + (argument1 ? argument1 : "?") +
                          " may not be changed by a statement (only " + writableList() + ")");
        case SQLITE_RECURSIVE:
            return refuse("recursive queries are not allowed");
        case SQLITE_FUNCTION:
            if (argument2 && sqlite3_stricmp(argument2, "load_extension") == 0)
                return refuse("the function load_extension is not allowed");
            return SQLITE_OK;
        // Denials here record no reason, so explain passes on SQLite's own message.
        default:
            // Schema changes, transactions, pragmas, attaching files: never part of a batch.
            return SQLITE_DENY;
    }
}

int StatementGuard::progress(void* p) {
    auto* guard = static_cast<StatementGuard*>(p);
    // Called every 1000 instructions, so steps_ counts in blocks of 1000. With a budget of 5000
    // steps, the sixth call reaches 6000 and stops the statement.
    guard->steps_ += ProgressInterval;
    if (guard->steps_ > guard->budget_.steps) {
        guard->refusal_ = "stopped after " + std::to_string(guard->budget_.steps) +
                          " steps, the most a statement may take";
        return 1;
    }
    if (std::chrono::steady_clock::now() > guard->deadline_) {
        guard->refusal_ = "stopped after " + std::to_string(guard->budget_.time.count()) +
                          " ms, the longest a statement may run";
        return 1;
    }
    return 0;
}

// Waits as sqlite3_busy_timeout does (short sleeps first, then longer ones, up to the timeout)
// and moves the statement's deadline by the time waited.
int StatementGuard::waitForLock(void* p, int count) {
    static constexpr int Delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    auto* guard = static_cast<StatementGuard*>(p);
    // count is 0 at the first call of a new wait for a lock, so each wait starts its total afresh.
    if (count == 0)
        guard->waitedMs_ = 0;
    const int remaining = guard->busyTimeoutMs_ - guard->waitedMs_;
    // Returning 0 ends the waiting, and the statement fails as busy.
    if (remaining <= 0)
        return 0;
    // Past the table every sleep is 100 ms, and the last sleep is cut to what is left: with a
    // 10000 ms timeout and 9990 ms already waited, it sleeps 10 ms.
    const int delay = std::min(
        remaining, count < static_cast<int>(std::size(Delays)) ? Delays[count] : Delays[11]);
    const auto before = std::chrono::steady_clock::now();
    sqlite3_sleep(delay);
    guard->waitedMs_ += delay;
    // Time spent waiting for another program's lock is not counted against the statement's time
    // budget.
    guard->deadline_ += std::chrono::steady_clock::now() - before;
    return 1;
}

}  // namespace kadrix::workstation::sqlite
