/*
 * Creates the clinic database's tables and keeps their recorded version current. Migrations holds
 * one SQL script per version, and ensure runs the missing ones in order under a write lock, then
 * rewrites the single row of Kx_SchemaVersion. version reads that row back and is also used inside
 * ensure to decide where to start. A database claiming a version above CurrentVersion, or below
 * zero, is refused before any script runs. The Version1 script also carries the typeof CHECK
 * constraints that make number columns refuse text, which SQLite's type affinity would otherwise
 * keep.
 */
#include "schema.h"

#include <string>

#include "sqlite_statement.h"

namespace kadrix::workstation::schema {
namespace {

using platform::Result;
using platform::Status;

// Version 1: the clinic's tables as the image module reads and writes them, plus the host
// services' own stores (Kx_ prefix). Number columns refuse what does not read as a number, as
// the clinic's server does; SQLite alone would keep 'abc' in an INTEGER column.
const char* const Version1 = R"sql(
CREATE TABLE RIS_List (
    ApplyNo INTEGER PRIMARY KEY,
    ReportID INTEGER NOT NULL DEFAULT 0 CHECK (typeof(ReportID) IN ('integer')),
    TechNo VARCHAR(32) COLLATE NOCASE NOT NULL DEFAULT '',
    HospNo VARCHAR(32) COLLATE NOCASE NOT NULL DEFAULT '',
    PatName VARCHAR(64) COLLATE NOCASE NOT NULL DEFAULT '',
    PatNameSpell VARCHAR(64) COLLATE NOCASE NOT NULL DEFAULT '',
    Age INTEGER CHECK (Age IS NULL OR typeof(Age) IN ('integer')),
    AgeUnit VARCHAR(8) COLLATE NOCASE,
    Sex INTEGER CHECK (Sex IS NULL OR typeof(Sex) IN ('integer')),
    Birthday DATETIME,
    Modality VARCHAR(16) COLLATE NOCASE,
    RegisterTime DATETIME NOT NULL,
    SysCode VARCHAR(32) COLLATE NOCASE NOT NULL DEFAULT '',
    UserID VARCHAR(32) COLLATE NOCASE NOT NULL DEFAULT ''
);
CREATE INDEX RIS_List_Registered ON RIS_List (SysCode, RegisterTime);

CREATE TABLE Instrument (
    InstID INTEGER PRIMARY KEY,
    InstCode VARCHAR(32) COLLATE NOCASE NOT NULL,
    InstName VARCHAR(64) COLLATE NOCASE NOT NULL DEFAULT ''
);

CREATE TABLE Ris_Result (
    ApplyNo INTEGER NOT NULL CHECK (typeof(ApplyNo) IN ('integer')),
    ItemCode VARCHAR(32) COLLATE NOCASE NOT NULL,
    ItemName VARCHAR(64) COLLATE NOCASE NOT NULL,
    ItemResult VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX Ris_Result_Item ON Ris_Result (ApplyNo, ItemCode);

CREATE TABLE RIS_SpecialItemDic (
    ItemID INTEGER PRIMARY KEY,
    Parent INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Parent) IN ('integer')),
    ItemCode VARCHAR(32) COLLATE NOCASE NOT NULL DEFAULT '',
    ItemName VARCHAR(64) COLLATE NOCASE NOT NULL DEFAULT ''
);
CREATE INDEX RIS_SpecialItemDic_Parent ON RIS_SpecialItemDic (Parent);

CREATE TABLE RIS_ImageProcessInfo (
    ImageID INTEGER NOT NULL UNIQUE CHECK (typeof(ImageID) IN ('integer')),
    EditTime DATETIME,
    KeepWH INTEGER NOT NULL DEFAULT 0 CHECK (typeof(KeepWH) IN ('integer')),
    ClipFlag INTEGER NOT NULL DEFAULT 0 CHECK (typeof(ClipFlag) IN ('integer')),
    ClipTop INTEGER NOT NULL DEFAULT 0 CHECK (typeof(ClipTop) IN ('integer')),
    ClipLeft INTEGER NOT NULL DEFAULT 0 CHECK (typeof(ClipLeft) IN ('integer')),
    ClipWidth INTEGER NOT NULL DEFAULT 0 CHECK (typeof(ClipWidth) IN ('integer')),
    ClipHeight INTEGER NOT NULL DEFAULT 0 CHECK (typeof(ClipHeight) IN ('integer')),
    QualityFlag INTEGER NOT NULL DEFAULT 0 CHECK (typeof(QualityFlag) IN ('integer')),
    Brightness INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Brightness) IN ('integer')),
    Contrast INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Contrast) IN ('integer')),
    Saturation INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Saturation) IN ('integer')),
    Hue INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Hue) IN ('integer')),
    LineFlag INTEGER NOT NULL DEFAULT 0 CHECK (typeof(LineFlag) IN ('integer')),
    MeasureFlag INTEGER NOT NULL DEFAULT 0 CHECK (typeof(MeasureFlag) IN ('integer'))
);

CREATE TABLE RIS_ImageProcessArrowInfo (
    ImageID INTEGER NOT NULL CHECK (typeof(ImageID) IN ('integer')),
    EditTime DATETIME,
    BeginPosX INTEGER NOT NULL CHECK (typeof(BeginPosX) IN ('integer')),
    BeginPosY INTEGER NOT NULL CHECK (typeof(BeginPosY) IN ('integer')),
    EndPosX INTEGER NOT NULL CHECK (typeof(EndPosX) IN ('integer')),
    EndPosY INTEGER NOT NULL CHECK (typeof(EndPosY) IN ('integer')),
    LineSize INTEGER NOT NULL CHECK (typeof(LineSize) IN ('integer')),
    LineColor INTEGER NOT NULL CHECK (typeof(LineColor) IN ('integer'))
);
CREATE INDEX RIS_ImageProcessArrowInfo_Image ON RIS_ImageProcessArrowInfo (ImageID);

CREATE TABLE Ris_ImageMeasureInfo (
    SERIALNO INTEGER PRIMARY KEY AUTOINCREMENT,
    ImageID INTEGER NOT NULL CHECK (typeof(ImageID) IN ('integer')),
    EditTime DATETIME,
    BeginPosX INTEGER NOT NULL CHECK (typeof(BeginPosX) IN ('integer')),
    BeginPosY INTEGER NOT NULL CHECK (typeof(BeginPosY) IN ('integer')),
    EndPosX INTEGER NOT NULL CHECK (typeof(EndPosX) IN ('integer')),
    EndPosY INTEGER NOT NULL CHECK (typeof(EndPosY) IN ('integer')),
    MeasureValue FLOAT NOT NULL DEFAULT 0 CHECK (typeof(MeasureValue) IN ('real', 'integer')),
    iType INTEGER NOT NULL CHECK (typeof(iType) IN ('integer')),
    Memo VARCHAR(64) COLLATE NOCASE
);
CREATE INDEX Ris_ImageMeasureInfo_Image ON Ris_ImageMeasureInfo (ImageID);

CREATE TABLE Kx_SerialCounter (
    Name VARCHAR(64) COLLATE NOCASE PRIMARY KEY,
    NextValue INTEGER NOT NULL
);

CREATE TABLE Kx_Setting (
    Section VARCHAR(128) COLLATE NOCASE NOT NULL,
    Key VARCHAR(128) COLLATE NOCASE NOT NULL,
    Value TEXT NOT NULL,
    PRIMARY KEY (Section, Key)
);

CREATE TABLE Kx_User (
    UserID VARCHAR(32) COLLATE NOCASE PRIMARY KEY,
    UserName VARCHAR(64) NOT NULL DEFAULT ''
);

CREATE TABLE Kx_UserRight (
    SysCode VARCHAR(32) COLLATE NOCASE NOT NULL,
    Module VARCHAR(64) COLLATE NOCASE NOT NULL,
    UserID VARCHAR(32) COLLATE NOCASE NOT NULL,
    RightName VARCHAR(64) COLLATE NOCASE NOT NULL,
    Value INTEGER NOT NULL,
    PRIMARY KEY (SysCode, Module, UserID, RightName)
);
)sql";

// Migrations[v - 1] brings a database from version v - 1 to v.
const char* const Migrations[] = {Version1};
// There must be exactly one script per version, because ensure indexes Migrations[v - 1] for every
// v up to CurrentVersion. Raising CurrentVersion without adding a script stops the build instead
// of reading past the array.
static_assert(sizeof(Migrations) / sizeof(Migrations[0]) == CurrentVersion);

// A failed prepare or a failed step is treated the same as a missing table, so version then
// reports 0 rather than an error.
bool hasVersionTable(sqlite3* db) {
    auto st = sqlite::Statement::prepare(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Kx_SchemaVersion'");
    if (!st)
        return false;
    auto row = st.value().step();
    return row && *row;
}

}  // namespace

// Returns 0 in two cases: the version table does not exist, or it exists but holds no row. The
// second case is a fresh file just after ensure has created the empty table. Only the first row is
// read.
Result<int64_t> version(sqlite3* db) {
    if (!hasVersionTable(db))
        return 0;
    // Any other value in the table, including a negative one or one above CurrentVersion, is
    // passed back as it is, and ensure decides what to do with it.
    auto st = sqlite::Statement::prepare(db, "SELECT Version FROM Kx_SchemaVersion");
    if (!st)
        return st.status();
    auto row = st.value().step();
    if (!row)
        return row.status();
    return *row ? st.value().integer(0) : 0;
}

// Every step runs inside one AtomicScope. Each early return happens before commit, and only the
// two commit calls end the scope successfully.
Status ensure(sqlite3* db) {
    // Under the write lock, so two programs opening a new file at once don't both create it.
    auto scope = sqlite::AtomicScope::begin(db);
    if (!scope)
        return scope.status();
    // The table is created first so that version can always query it. On an existing database IF
    // NOT EXISTS leaves the table and its row untouched.
    if (Status s = sqlite::execute(
            db, "CREATE TABLE IF NOT EXISTS Kx_SchemaVersion (Version INTEGER NOT NULL)");
        !s)
        return s;
    auto current = version(db);
    if (!current)
        return current.status();
    if (*current > CurrentVersion)
        return Status::failure("the database has schema version " + std::to_string(*current) +
                               ", newer than this program's " + std::to_string(CurrentVersion));
    // A damaged file: there is no migration to start from.
    if (*current < 0)
        return Status::failure("the database has schema version " + std::to_string(*current) +
                               ", which no program writes");
    // Already current: the commit here only ends the lock scope, since nothing has been written
    // apart from the possible empty table.
    if (*current == CurrentVersion)
        return scope.value().commit();
    // Example: a fresh file reads version 0, so with CurrentVersion 1 the loop runs once with v =
    // 1 and executes Migrations[0], which is Version1. The range check above makes the narrowing
    // to int safe here.
    for (int v = static_cast<int>(*current) + 1; v <= CurrentVersion; ++v) {
        // A failing script stops the loop at once. The error names the version it was aiming for,
        // and the version row is not written.
        if (Status s = sqlite::execute(db, Migrations[v - 1]); !s)
            return Status::failure("cannot bring the schema to version " + std::to_string(v) +
                                   ": " + s.message());
    }
    // Old rows are cleared before the insert so the table ends up holding a single row, which is
    // the one version reads.
    if (Status s = sqlite::execute(db, "DELETE FROM Kx_SchemaVersion"); !s)
        return s;
    auto st = sqlite::Statement::prepare(db, "INSERT INTO Kx_SchemaVersion (Version) VALUES (?1)");
    if (!st)
        return st.status();
    // The version is bound as a parameter, not pasted into the SQL text.
    st.value().bind(1, static_cast<int64_t>(CurrentVersion));
    if (Status s = st.value().run(); !s)
        return s;
    return scope.value().commit();
}

}  // namespace kadrix::workstation::schema
