// What a statement batch sent through the data service may do to the clinic database, enforced
// on the connection while the batch runs and lifted afterwards, so the host's own code (the
// procedures, the settings, rights and serial stores, the archive index) keeps its full access:
//   - it may change only the clinic tables the image module writes (WritableTables); the host's
//     own tables (schema version, users, rights, settings, serials, archive index) and the
//     patient and instrument records are read-only to it;
//   - no recursive query, schema change, transaction control, pragma or attached file;
//   - every statement has a budget of time and work (SQLite's progress handler stops it) and of
//     value size (SQLITE_LIMIT_LENGTH); the rows a statement returns have their own budget
//     (ResultLimits, applied by the caller while reading them).
// Time spent waiting for another program's write lock does not count against the budget.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sqlite_statement.h"

namespace kadrix::workstation::sqlite {

// The tables a batch may insert into, update and delete from.
inline constexpr const char* WritableTables[] = {
    "Ris_Result", "RIS_ImageProcessInfo", "RIS_ImageProcessArrowInfo", "Ris_ImageMeasureInfo"};

struct StatementBudget {
    // The module's statements take milliseconds; these stop only what runs away.
    std::chrono::milliseconds time{5000};
    int64_t steps = 250'000'000;  // SQLite virtual machine instructions
    int valueBytes = 16 << 20;    // the longest text or blob a statement may make
    ResultLimits result{100'000, 64 << 20};
};

class StatementGuard {
  public:
    // Installs the authorizer, the progress handler, a busy handler that waits up to
    // busyTimeoutMs like sqlite3_busy_timeout, and the value length limit.
    StatementGuard(sqlite3* db, const StatementBudget& budget, int busyTimeoutMs);
    // Removes them and restores the busy timeout and the length limit.
    ~StatementGuard();
    StatementGuard(const StatementGuard&) = delete;
    StatementGuard& operator=(const StatementGuard&) = delete;

    // Starts the budget of the next statement and forgets the last refusal.
    void startStatement();
    // While on, what is compiled is a statement of the batch and the rules apply; off, it is the
    // host's own (a procedure's statements, transaction control). SQLite may compile a statement
    // again while it runs (after another program changed the schema), so this stays on while a
    // batch statement steps too.
    void restrict(bool on) { restricting_ = on; }

    // The reason for a failure of the current statement: the guard's own when it refused or
    // stopped the statement, else SQLite's message.
    std::string explain(const std::string& sqliteMessage) const;

  private:
    static int authorize(void* guard, int action, const char* argument1, const char* argument2,
                         const char* database, const char* trigger);
    static int progress(void* guard);
    static int waitForLock(void* guard, int count);

    sqlite3* db_;
    StatementBudget budget_;
    int busyTimeoutMs_;
    int previousLength_;
    bool restricting_ = false;
    std::string refusal_;
    std::chrono::steady_clock::time_point deadline_;
    int64_t steps_ = 0;
    int waitedMs_ = 0;
};

// Turns the restriction on for a scope.
class Restricted {
  public:
    explicit Restricted(StatementGuard& guard) : guard_(guard) { guard_.restrict(true); }
    ~Restricted() { guard_.restrict(false); }
    Restricted(const Restricted&) = delete;
    Restricted& operator=(const Restricted&) = delete;

  private:
    StatementGuard& guard_;
};

}  // namespace kadrix::workstation::sqlite
