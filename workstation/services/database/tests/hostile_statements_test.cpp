// Batches that would hang the database, store bytes that are no text, change the host's own
// tables or make values of any size: each is refused with a message that says why, and every
// table is left as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "sql_tokenizer.h"
#include "sqlite_clinic_database.h"
#include "test_database.h"

namespace kadrix::workstation::testing {
namespace {

// Reads a fixture file whole, as bytes. A file that cannot be opened records a failure and yields
// an empty string.
std::string fixture(const char* name) {
    std::ifstream in(std::filesystem::path(KADRIX_HOSTILE_FIXTURES) / name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Concatenates part the given number of times; a count of zero or less gives an empty string.
std::string repeated(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// Shared head of the Insert statements into Ris_Result; each use appends a Values or Select
// clause.
const char* const ResultRow = "Insert Into Ris_Result(ApplyNo,ItemCode,ItemName,ItemResult) ";

// Fills every host table that batches must not touch, so that each refusal is checked against real
// rows rather than empty tables.
class HostileStatementsTest : public ClinicDatabaseTest {
  protected:
    // A failing ASSERT here stops SetUp, and the test body is then skipped rather than run on a
    // half-filled database.
    void SetUp() override {
        ClinicDatabaseTest::SetUp();
        ASSERT_TRUE(db->addInstrument({12, "WJ01", "胃镜室"}).ok());
        PatientRegistration p;
        p.applyNo = 501;
        p.reportId = 12;
        p.patName = "张三";
        p.sysCode = "RIS";
        ASSERT_TRUE(db->registerPatient(p).ok());
        ASSERT_TRUE(db->addUser("u1", "王医生").ok());
        ASSERT_TRUE(db->grantRight("RIS", "right_ImageList", "u1", "DelImages", 0).ok());
        ASSERT_TRUE(db->setSetting("Images\\RIS", "TempPath", "/tmp/x").ok());
        ASSERT_TRUE(db->nextSerial("ImageUID", 1).ok());
        // The single starting result row, for ApplyNo 501; growResults doubles the table from
        // here.
        exec(std::string(ResultRow) + "Values (501,'Image','PrintNo: 0001','9')");
        // The picture archive keeps its index in the same file.
        hostExec(
            "CREATE TABLE ArchiveImages (ImageID INTEGER PRIMARY KEY, ApplyNo INTEGER); "
            "INSERT INTO ArchiveImages VALUES (9, 501)");
    }

    // The budget setter belongs to the SQLite implementation. A reference dynamic_cast throws
    // std::bad_cast if db holds any other type.
    SqliteClinicDatabase& sqliteDb() { return dynamic_cast<SqliteClinicDatabase&>(*db); }

    // Second connection used only by everything(); it is opened on first use and kept for the rest
    // of the test.
    std::unique_ptr<ClinicDatabase> observer;

    // Every table's rows, read on a connection of its own so that no budget set for the test
    // cuts the reading short.
    std::vector<std::string> everything() {
        // snapshot() and rows() read through db, so the swap makes them run on the observer. The
        // second swap restores the connection under test, whose budget does not govern this read.
        std::swap(db, observer);
        if (!db)
            db = open();
        std::vector<std::string> all = snapshot();
        all.push_back("== ArchiveImages");
        for (std::string& row : rows("Select * From ArchiveImages")) all.push_back(row);
        std::swap(db, observer);
        return all;
    }

    // Refused by ExecSql and by OpenSql, with `why` in the message, and nothing changed.
    void expectRefused(const std::string& batch, const std::string& why) {
        // Taken once, so both the execSql and the openSql attempts are compared with the state
        // before either ran.
        const std::vector<std::string> before = everything();
        for (bool open : {false, true}) {
            const Status s = open ? db->openSql(batch).status() : db->execSql(batch);
            ASSERT_FALSE(s.ok()) << batch.substr(0, 200);
            EXPECT_NE(s.message().find(why), std::string::npos)
                << batch.substr(0, 200) << "\n  " << s.message();
            // The message is shown to the user: it must be text however broken the batch was.
            EXPECT_EQ(sql::invalidTextAt(s.message()), std::string_view::npos) << s.message();
            // Bounds the message however long the batch is, for example the 100,000 parentheses
            // below.
            EXPECT_LT(s.message().size(), 1000u);
            EXPECT_EQ(everything(), before) << batch.substr(0, 200);
        }
    }

    // 128 result rows, enough for a cross join to run for minutes.
    void growResults() {
        // Each pass inserts a copy of every existing row with ApplyNo one higher, doubling the
        // count: 1, 2, 4 and so on up to 128 after seven passes, with ApplyNo ranging from 501 to
        // 508.
        for (int i = 0; i < 7; ++i)
            exec(std::string(ResultRow) + "Select ApplyNo + 1, ItemCode, ItemName, ItemResult " +
                 "From Ris_Result");
        EXPECT_EQ(rows("Select count(*) From Ris_Result"), std::vector<std::string>{"128"});
    }
};

// A recursive common table expression is refused wherever it sits: at the head of the batch, where
// With is an unknown statement keyword, inside an Insert's select list, or in a Delete's In
// clause.
TEST_F(HostileStatementsTest, CommonTableExpressionsAreRefused) {
    const std::string cte = "With c(x) As (Select 1 Union All Select x+1 From c)";
    struct Case {
        std::string batch;
        const char* why;
    } cases[] = {
        {fixture("sql_recursive_cte_hang.sql"), "common table expressions ('With')"},
        {cte + " Select count(*) From c", "unsupported statement 'With'"},
        {std::string(ResultRow) + "Select 1, 'a', 'b', (" + cte + " Select max(x) From c)",
         "common table expressions ('With')"},
        {"Delete From Ris_Result Where ApplyNo In (" + cte + " Select x From c)",
         "common table expressions ('With')"},
    };
    for (const Case& c : cases) expectRefused(c.batch, c.why);
}

// A four-way cross join of 128 rows yields 128^4, about 268 million rows, far beyond either
// budget. The first case limits only time and sets a step count too large to reach; the second
// limits only steps and allows a minute. Each message therefore names the limit that stopped it,
// for the read and for the write.
TEST_F(HostileStatementsTest, RunawayStatementsStopWithinTheirBudget) {
    growResults();
    const std::string crossRead =
        "Select count(*) From Ris_Result a, Ris_Result b, Ris_Result c, Ris_Result d";
    const std::string crossWrite = std::string(ResultRow) +
                                   "Select a.ApplyNo, a.ItemCode, b.ItemName, c.ItemResult "
                                   "From Ris_Result a, Ris_Result b, Ris_Result c, Ris_Result d";
    struct Case {
        std::chrono::milliseconds time;
        int64_t steps;
        const char* why;
    } cases[] = {
        {std::chrono::milliseconds(100), 1'000'000'000'000, "stopped after 100 ms"},
        {std::chrono::milliseconds(60'000), 200'000, "stopped after 200000 steps"},
    };
    // The budget stays on db after the loop, so the closing two-way join of 16384 rows must finish
    // within 200000 steps.
    for (const Case& c : cases) {
        sqlite::StatementBudget budget;
        budget.time = c.time;
        budget.steps = c.steps;
        sqliteDb().setStatementBudget(budget);
        expectRefused(crossRead, c.why);
        expectRefused(crossWrite, c.why);
    }
    // A statement within the budget still runs.
    EXPECT_EQ(rows("Select count(*) From Ris_Result a, Ris_Result b"),
              std::vector<std::string>{"16384"});
}

// A three-way cross join, about 2.1 million rows, outlasts the 100 ms budget after an earlier
// insert in the same transaction. The stop undoes that insert too.
TEST_F(HostileStatementsTest, AWriteStoppedInsideATransactionLosesTheWholeTransaction) {
    growResults();
    const std::vector<std::string> before = everything();
    sqlite::StatementBudget budget;
    budget.time = std::chrono::milliseconds(100);
    sqliteDb().setStatementBudget(budget);
    ASSERT_TRUE(db->beginTransaction().ok());
    exec(std::string(ResultRow) + "Values (502,'Image','PrintNo: 0002','10')");
    const Status stopped = db->execSql(std::string(ResultRow) +
                                       "Select a.ApplyNo, a.ItemCode, b.ItemName, c.ItemResult "
                                       "From Ris_Result a, Ris_Result b, Ris_Result c");
    ASSERT_FALSE(stopped.ok());
    EXPECT_NE(stopped.message().find("the whole transaction was rolled back"), std::string::npos)
        << stopped.message();
    // Nothing more runs outside the transaction the caller believes open.
    const Status refused = db->execSql(std::string(ResultRow) + "Values (503,'a','b','c')");
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("end it before running more statements"), std::string::npos)
        << refused.message();
    // The connection still counts the transaction as open until the caller ends it, so a new one
    // cannot begin; rollbackTransaction ends it and succeeds.
    EXPECT_FALSE(db->beginTransaction().ok());
    EXPECT_TRUE(db->rollbackTransaction().ok());
    EXPECT_EQ(everything(), before);
    // A caller that commits learns that nothing was kept.
    ASSERT_TRUE(db->beginTransaction().ok());
    ASSERT_FALSE(db->execSql(std::string(ResultRow) +
                             "Select a.ApplyNo, a.ItemCode, b.ItemName, c.ItemResult "
                             "From Ris_Result a, Ris_Result b, Ris_Result c")
                     .ok());
    // Commit reports failure because the stopped write has already rolled the transaction back.
    EXPECT_FALSE(db->commitTransaction().ok());
    EXPECT_EQ(everything(), before);
    // Once both transactions have ended, ordinary statements run again on the same connection.
    exec(std::string(ResultRow) + "Values (503,'a','b','c')");
}

// The other connection holds a write transaction for 400 ms, eight times the 50 ms budget. The
// insert must still succeed, so time spent waiting for the lock is not charged to the statement.
TEST_F(HostileStatementsTest, WaitingForAnotherProgramsLockIsNotPartOfTheBudget) {
    sqlite::StatementBudget budget;
    budget.time = std::chrono::milliseconds(50);
    sqliteDb().setStatementBudget(budget);
    auto other = open();
    ASSERT_TRUE(other->beginTransaction().ok());
    ASSERT_TRUE(other->execSql(std::string(ResultRow) + "Values (600,'a','b','c')").ok());
    // The thread commits while the main thread waits inside exec; the join comes before the read
    // so that both rows are committed when they are counted.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_TRUE(other->commitTransaction().ok());
    });
    exec(std::string(ResultRow) + "Values (601,'a','b','c')");
    release.join();
    EXPECT_EQ(rows("Select ApplyNo From Ris_Result Where ApplyNo >= 600 Order By ApplyNo"),
              (std::vector<std::string>{"600", "601"}));
}

// Each shape nests 5000 levels through a different construct, or 100,000 plain parentheses. Every
// one must fail with the same depth message and leave the tables unchanged.
TEST_F(HostileStatementsTest, NestingDeeperThanTheLimitFailsCleanly) {
    const int deep = 5000;
    struct Case {
        std::string batch;
    } cases[] = {
        {"Select " + repeated("convert(varchar(10), ", deep) + "ApplyNo" + repeated(")", deep) +
         " From Ris_Result"},
        {"Delete From Ris_Result Where ApplyNo = " + repeated("(", 100'000) + "501" +
         repeated(")", 100'000)},
        {"Select " + repeated("Case When 1 = 1 Then ", deep) + "1" + repeated(" End", deep)},
        {"Select " + repeated("IsNull(", deep) + "1" + repeated(", 0)", deep)},
    };
    // 31 nested converts still run and return the one row's ApplyNo.
    for (const Case& c : cases) expectRefused(c.batch, "nested deeper than 32 levels");
    // The module's own nesting is far below the limit.
    EXPECT_EQ(rows("Select " + repeated("convert(varchar(10), ", 31) + "ApplyNo" +
                   repeated(")", 31) + " as n From Ris_Result"),
              std::vector<std::string>{"501"});
}

// Each case breaks valid UTF-8 in a single way, and the message names the first offending byte in
// hex. A NUL inside a text is named separately, and a procedure's text argument is checked too.
TEST_F(HostileStatementsTest, TextThatIsNotUtf8IsRefusedBeforeAnythingIsStored) {
    const std::string row = std::string(ResultRow) + "Values (501,'Image','b','";
    struct Case {
        std::string batch;
        const char* why;
    } cases[] = {
        {fixture("sql_non_utf8_literal.sql"), "not UTF-8 text (0xFF)"},
        {row + "\xb2\xe2')", "(0xB2)"},          // "测" in CP936: the service takes UTF-8 only
        {row + "\xc0\xaf')", "(0xC0)"},          // an overlong "/"
        {row + "\xed\xa0\x80')", "(0xED)"},      // a surrogate
        {row + "\xf4\x90\x80\x80')", "(0xF4)"},  // beyond U+10FFFF
        {row + "\xe6\xb5')", "(0xE6)"},          // cut short
        {row + std::string("a\0b", 3) + "')", "a NUL byte"},
        {"Exec rsp_SaveImgSketchMap 501,9,10,20,30,40,255,\"\xff\",1,1", "(0xFF)"},
    };
    for (const Case& c : cases) expectRefused(c.batch, c.why);
    // A well-formed three-byte character in the same place is stored and read back unchanged.
    exec(row + "测')");
    EXPECT_EQ(rows("Select ItemResult From Ris_Result Where ItemName = 'b'"),
              std::vector<std::string>{"测"});
}

// Batches may change only the module's own tables. The host's Kx_ tables, the patient list, the
// instrument list, the item dictionary and ArchiveImages are all refused, whatever the letter case
// of the table name.
TEST_F(HostileStatementsTest, OnlyTheModulesTablesCanBeChanged) {
    struct Case {
        std::string batch;
        const char* table;
    } cases[] = {
        {fixture("sql_schema_version_brick.sql"), "Kx_SchemaVersion"},
        {"Delete From Kx_SchemaVersion", "Kx_SchemaVersion"},
        {"Insert Into Kx_UserRight(SysCode,Module,UserID,RightName,Value) "
         "Values ('RIS','right_ImageList','u1','DelImages',1)",
         "Kx_UserRight"},
        {"Update Kx_UserRight Set Value = 1", "Kx_UserRight"},
        {"Delete From Kx_User", "Kx_User"},
        {"Update Kx_Setting Set Value = '/' Where Key = 'TempPath'", "Kx_Setting"},
        {"Update Kx_SerialCounter Set NextValue = 1", "Kx_SerialCounter"},
        {"Delete From ArchiveImages", "ArchiveImages"},
        {"Update RIS_List Set PatName = 'x' Where ApplyNo = 501", "RIS_List"},
        {"Delete From Instrument", "Instrument"},
        {"Insert Into RIS_SpecialItemDic(Parent,ItemCode,ItemName) Values (0,'12','x')",
         "RIS_SpecialItemDic"},
        // A permitted statement first changes nothing either: the batch is checked whole.
        {"Delete From Ris_Result Update kx_schemaversion Set Version = 0", "Kx_SchemaVersion"},
    };
    // The message spells the table as declared, even when the batch wrote it in lower case.
    for (const Case& c : cases)
        expectRefused(c.batch, std::string("the table ") + c.table + " may not be changed");

    // The host's own code keeps its access, and the file still opens.
    EXPECT_TRUE(db->grantRight("RIS", "right_ImageList", "u1", "DelImages", 1).ok());
    EXPECT_EQ(db->right("RIS", "right_ImageList", "u1", "DelImages").value(), 1);
    // Closing both connections and reopening the file checks that it still opens and that its
    // schema version is still 1.
    db.reset();
    observer.reset();
    db = open();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(rows("Select Version From Kx_SchemaVersion"), std::vector<std::string>{"1"});
}

// Values longer than 16777216 bytes are refused whether selected, inserted or built from smaller
// pieces: hex of a 9,000,000-byte blob is 18,000,000 characters.
TEST_F(HostileStatementsTest, HugeValuesAndResultsAreRefused) {
    struct Case {
        std::string batch;
        const char* why;
    } cases[] = {
        {"Select zeroblob(500000000)", "longer than 16777216 bytes"},
        {"Select length(randomblob(500000000)) as n", "longer than 16777216 bytes"},
        {std::string(ResultRow) + "Values (501,'a','b',zeroblob(500000000))",
         "longer than 16777216 bytes"},
        // Made of pieces below the limit.
        {"Update Ris_Result Set ItemResult = hex(zeroblob(9000000))", "longer than 16777216 bytes"},
    };
    for (const Case& c : cases) expectRefused(c.batch, c.why);

    growResults();
    sqlite::StatementBudget budget;
    // Limits a result to 100 rows and 4096 bytes. All 128 rows break the row limit. At 100 bytes a
    // row, the byte limit is passed long before the hundredth row, so the byte message comes
    // first.
    budget.result = {100, 4096};
    sqliteDb().setStatementBudget(budget);
    expectRefused("Select * From Ris_Result", "more than 100 rows");
    expectRefused("Select zeroblob(100) From Ris_Result Where ApplyNo < 560",
                  "larger than 4096 bytes");
    // The same filter, reduced to a single count row, stays within both limits.
    EXPECT_EQ(rows("Select count(*) From Ris_Result Where ApplyNo < 560").size(), 1u);
}

// Of 2000 columns all named a, the first keeps the name and the rest are numbered by position, a_1
// to a_1999.
TEST_F(HostileStatementsTest, ManyColumnsOfOneNameGetNamesOfTheirOwn) {
    auto packet = db->openSql("Select " + repeated("1 a, ", 1999) + "1 a");
    ASSERT_TRUE(packet.ok()) << packet.message();
    const std::vector<std::string> names = columnNames(*packet);
    ASSERT_EQ(names.size(), 2000u);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "a_1");
    EXPECT_EQ(names[1999], "a_1999");
}

}  // namespace
}  // namespace kadrix::workstation::testing
