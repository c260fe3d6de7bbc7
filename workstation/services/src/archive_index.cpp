/*
 * Keeps the archive's index of images as one SQLite table, ArchiveImages, creating the table and
 * its (ApplyNo, Stored) index when missing. Storing an image takes two steps: reserve inserts a
 * row with Stored = 0 and returns its AUTOINCREMENT id, then complete records the stored file and
 * description and sets Stored = 1. drop deletes a row at either step. The queries by examination
 * or by id see only rows with Stored = 1, so a reserved row that is never completed stays
 * invisible. Every statement goes through Impl::run, which binds values by position and hands each
 * result row to a callback.
 */
#include "archive_index.h"

#include <sqlite3.h>

#include "sqlite_statement.h"

#include <climits>
#include <cstdint>
#include <variant>

namespace kadrix::workstation {
using platform::Result;
using platform::Status;

// Owns the connection and closes it in the destructor, which also covers open's failure paths that
// return without closing the handle themselves.
struct ArchiveIndex::Impl {
    sqlite3* db = nullptr;
    ~Impl() {
        if (db)
            sqlite3_close(db);
    }
    // Appends SQLite's latest error text for this connection to the message.
    Status fail(const std::string& what) const {
        return Status::failure(what + ": " + sqlite::errorOf(db));
    }

    // Runs one statement with its values bound; `row` sees each result row.
    using Value = std::variant<int64_t, std::string>;
    // Values bind to parameters 1, 2, … in vector order: an int64_t as an integer, a string as
    // text. For example, {5, "CT"} binds ?1 = 5 and ?2 = 'CT', and a numbered parameter used twice
    // in the SQL takes the same value. A failed prepare or step ends the call with a failure, and
    // rows already handed to `row` stay delivered.
    template <typename Row>
    Status run(const char* sql, const std::vector<Value>& values, Row row) {
        auto statement = sqlite::Statement::prepare(db, sql);
        if (!statement)
            return Status::failure("archive index: " + statement.message());
        int i = 1;
        for (const Value& v : values) {
            if (const auto* n = std::get_if<int64_t>(&v))
                statement->bind(i++, *n);
            else
                statement->bind(i++, std::string_view(std::get<std::string>(v)));
        }
        // step answers true while a row is ready and false once the statement has finished.
        for (;;) {
            auto more = statement->step();
            if (!more)
                return Status::failure("archive index: " + more.message());
            if (!*more)
                return {};
            row(*statement);
        }
    }
};

namespace {
// Reads the columns in the order that Columns selects them.
ArchiveRow rowOf(const sqlite::Statement& st) {
    return {static_cast<int32_t>(st.integer(0)),
            static_cast<int32_t>(st.integer(1)),
            st.text(2),
            st.text(3),
            st.text(4),
            st.text(5)};
}
// The trailing space lets a WHERE clause be appended directly.
constexpr const char* Columns =
    "SELECT ImageID, ApplyNo, Modality, FileType, StoredFile, Description FROM ArchiveImages ";
}  // namespace

ArchiveIndex::ArchiveIndex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ArchiveIndex::~ArchiveIndex() = default;

Result<std::unique_ptr<ArchiveIndex>> ArchiveIndex::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    // CREATE makes the file when missing; FULLMUTEX serializes use of the one connection across
    // threads.
    if (sqlite3_open_v2(file.c_str(), &impl->db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return impl->fail("cannot open the archive index " + file.string());
    // Waits up to 10 seconds on locks held by other connections to the same database file before a
    // statement fails as busy.
    sqlite3_busy_timeout(impl->db, 10000);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS ArchiveImages ("
        " ImageID INTEGER PRIMARY KEY AUTOINCREMENT, ApplyNo INTEGER NOT NULL, Modality TEXT NOT "
        "NULL DEFAULT '',"
        " FileType TEXT NOT NULL DEFAULT '', StoredFile TEXT NOT NULL DEFAULT '', Description TEXT "
        "NOT NULL DEFAULT '',"
        " Stored INTEGER NOT NULL DEFAULT 0, StoredAt TEXT);"
        "CREATE INDEX IF NOT EXISTS ArchiveImagesByApplyNo ON ArchiveImages(ApplyNo, Stored);";
    if (Status created = sqlite::execute(impl->db, schema); !created)
        return Status::failure("cannot create the archive index: " + created.message());
    return std::unique_ptr<ArchiveIndex>(new ArchiveIndex(std::move(impl)));
}

// RETURNING yields the new id from the insert itself. An id outside 1..INT32_MAX fails, and so
// does a missing row, which leaves id at 0.
Result<int32_t> ArchiveIndex::reserve(int32_t applyNo, const std::string& modality,
                                      const std::string& fileType) {
    int64_t id = 0;
    if (Status s = impl_->run("INSERT INTO ArchiveImages(ApplyNo, Modality, FileType) VALUES (?, "
                              "?, ?) RETURNING ImageID",
                              {int64_t{applyNo}, modality, fileType},
                              [&](const sqlite::Statement& st) { id = st.integer(0); });
        !s)
        return s;
    if (id <= 0 || id > INT32_MAX)
        return Status::failure("the archive index gave no image id");
    return static_cast<int32_t>(id);
}

Status ArchiveIndex::complete(int32_t imageId, const std::string& storedFile,
                              const std::string& description) {
    int changed = 0;
    // The Stored = 0 condition lets a row be completed only once. A second complete, or a complete
    // on a dropped or unknown id, changes no row and fails below.
    Status s = impl_->run(
        "UPDATE ArchiveImages SET Stored = 1, StoredAt = datetime('now'), StoredFile = ?2, "
        "Description = ?3 "
        "WHERE ImageID = ?1 AND Stored = 0 RETURNING ImageID",
        {int64_t{imageId}, storedFile, description}, [&](const sqlite::Statement&) { ++changed; });
    if (s && changed != 1)
        return Status::failure("no reserved image " + std::to_string(imageId) + " to complete");
    return s;
}

// Deletes a row whether it was stored or only reserved; an unknown id succeeds with nothing
// deleted.
Status ArchiveIndex::drop(int32_t imageId) {
    return impl_->run("DELETE FROM ArchiveImages WHERE ImageID = ?", {int64_t{imageId}},
                      [](const sqlite::Statement&) {});
}

Result<std::vector<ArchiveRow>> ArchiveIndex::stored(int32_t applyNo, const std::string& modality,
                                                     bool leaveOutDicom) {
    std::vector<ArchiveRow> rows;
    // When ?2 is '', every modality is taken; otherwise modalities match without regard to case,
    // so 'ct' finds 'CT'. With ?3 = 1, file types equal to 'dcm' in any case are left out. ORDER
    // BY ImageID gives the storing order because AUTOINCREMENT ids only grow.
    const std::string sql =
        std::string(Columns) +
        "WHERE ApplyNo = ?1 AND Stored = 1 AND (?2 = '' OR upper(Modality) = upper(?2)) "
        "AND (?3 = 0 OR lower(FileType) <> 'dcm') ORDER BY ImageID";
    Status s = impl_->run(sql.c_str(), {int64_t{applyNo}, modality, int64_t{leaveOutDicom ? 1 : 0}},
                          [&](const sqlite::Statement& st) { rows.push_back(rowOf(st)); });
    if (!s)
        return s;
    return rows;
}

Result<ArchiveRow> ArchiveIndex::find(int32_t imageId) {
    std::vector<ArchiveRow> rows;
    // A reserved but uncompleted id reads as missing here.
    const std::string sql = std::string(Columns) + "WHERE ImageID = ? AND Stored = 1";
    Status s = impl_->run(sql.c_str(), {int64_t{imageId}},
                          [&](const sqlite::Statement& st) { rows.push_back(rowOf(st)); });
    if (!s)
        return s;
    if (rows.empty())
        return Status::failure("no stored image " + std::to_string(imageId));
    return rows.front();
}

}  // namespace kadrix::workstation
