// The database as a store: its file and schema, transactions, serial numbers shared between
// programs, the settings and rights stores, and statements it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "test_database.h"

namespace kadrix::workstation::testing {
namespace {

using ClinicDatabaseFile = ClinicDatabaseTest;

// The fixture has created the file before this test runs. Replacing db with a second connection
// drops the first, so the instrument and the setting read afterwards come back from the file
// itself. The last check shows that reopening an existing file leaves its schema version at 1.
TEST_F(ClinicDatabaseFile, IsCreatedWithItsSchemaAndKeepsWhatWasStored) {
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(rows("Select Version From Kx_SchemaVersion"), std::vector<std::string>{"1"});
    ASSERT_TRUE(db->addInstrument({1, "WJ01", "胃镜室"}).ok());
    ASSERT_TRUE(db->setSetting("Images\\RIS", "TempPath", "/tmp/x").ok());
    // Assigning a new connection releases the old one, so nothing read after this can come from
    // the first connection's state.
    db = open();
    EXPECT_EQ(rows("Select InstCode From Instrument"), std::vector<std::string>{"WJ01"});
    EXPECT_EQ(db->setting("Images\\RIS", "TempPath").value(), "/tmp/x");
    EXPECT_EQ(rows("Select Version From Kx_SchemaVersion"), std::vector<std::string>{"1"});
}

TEST_F(ClinicDatabaseFile, RefusesASchemaVersionItCannotMigrateFrom) {
    // The second version is 2^32 + 1, which cut to 32 bits would read as 1. The refusal must
    // therefore quote the whole value and still call it newer. Negative versions get a refusal of
    // their own.
    struct Case {
        const char* version;
        const char* refusal;
    } cases[] = {
        {"7", "schema version 7, newer than this program's 1"},
        {"4294967297", "schema version 4294967297, newer than this program's 1"},
        {"-1", "schema version -1, which no program writes"},
    };
    for (const Case& c : cases) {
        // The version table is one of the host's own, which a batch may not change, so the write
        // goes through hostExec and not exec.
        hostExec(std::string("Update Kx_SchemaVersion Set Version = ") + c.version);
        // The fixture's connection is closed first, so openClinicDatabase reads the altered
        // version from the file.
        db.reset();
        auto opened = openClinicDatabase(file());
        ASSERT_FALSE(opened.ok()) << c.version;
        EXPECT_NE(opened.message().find(c.refusal), std::string::npos) << opened.message();
        // The version is put back to 1 after each case, so the next case and the fixture's later
        // use start from a file that opens.
        hostExec("Update Kx_SchemaVersion Set Version = 1");
    }
}

// A 4096-byte file of 'x' carries no database header, so the open must fail. Reading the bytes
// back checks that the failed open neither initialised the file nor truncated it.
TEST(ClinicDatabaseOpen, RefusesAFileThatIsNoDatabaseAndLeavesItAlone) {
    TemporaryFolder folder;
    const auto path = folder.path() / "notes.db";
    const std::string content(4096, 'x');
    std::ofstream(path, std::ios::binary) << content;
    auto opened = openClinicDatabase(path);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.message().find("cannot open the clinic database"), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);

    // A path whose folder does not exist fails too, and no folder is created for it.
    EXPECT_FALSE(openClinicDatabase(folder.path() / "missing" / "clinic.db").ok());
}

using Transactions = ClinicDatabaseTest;

// The module's save batch for image 77: four statements with no separators between them. It clears
// the edit, arrow and measurement rows and then inserts one edit row, so Counts reads 1|0 after
// it.
const char* const Edits =
    "Delete From RIS_ImageProcessInfo Where ImageId = 77 Delete From RIS_ImageProcessArrowInfo "
    "Where ImageId = 77 "
    "Delete From Ris_ImageMeasureInfo Where ImageId = 77 Insert Into "
    "RIS_ImageProcessInfo(ImageID,EditTime,KeepWH,ClipFlag,ClipTop,ClipLeft,ClipWidth,ClipHeight, "
    "QualityFlag,Brightness,Contrast,Saturation,Hue,LineFlag,MeasureFlag) Values "
    "(77,getdate(),0,0,0,0,0,0,0,0,0,0,0,1,0)";
const char* const Arrow =
    "Insert Into "
    "RIS_ImageProcessArrowInfo(ImageID,EditTime,BeginPosX,BeginPosY,EndPosX,EndPosY,LineSize,"
    "LineColor) "
    "values (77,getdate(),1,2,30,40,3,255)";
// Counts gives one row of two columns, rendered as "records|arrows".
const char* const Counts =
    "Select (Select count(*) From RIS_ImageProcessInfo) as Records, (Select count(*) From "
    "RIS_ImageProcessArrowInfo) as "
    "Arrows";

// Inside a transaction both inserts are visible (1|1). The rollback takes both away (0|0).
TEST_F(Transactions, ARolledBackSaveLeavesNothing) {
    ASSERT_TRUE(db->beginTransaction().ok());
    exec(Edits);
    exec(Arrow);
    EXPECT_EQ(rows(Counts), std::vector<std::string>{"1|1"});
    ASSERT_TRUE(db->rollbackTransaction().ok());
    EXPECT_EQ(rows(Counts), std::vector<std::string>{"0|0"});
}

// Each round empties both tables, opens a transaction, and keeps the rows of Edits and of the
// first Arrow insert. Only the batch's own failing insert is undone. The caller then decides: a
// commit keeps 1|1, a rollback leaves 0|0.
TEST_F(Transactions, AFailingStatementLeavesTheTransactionToTheCaller) {
    struct Case {
        bool commit;
        const char* left;
    } cases[] = {{false, "0|0"}, {true, "1|1"}};
    for (const Case& c : cases) {
        exec("Delete From RIS_ImageProcessInfo Delete From RIS_ImageProcessArrowInfo");
        ASSERT_TRUE(db->beginTransaction().ok());
        exec(Edits);
        // A row the arrow table refuses (no begin point): that statement alone is undone.
        EXPECT_FALSE(db->execSql(std::string(Arrow) +
                                 " Insert Into RIS_ImageProcessArrowInfo(ImageID) values (77)")
                         .ok());
        // The failed batch did not roll back the transaction. Its first insert, and the earlier
        // Edits row, are still there.
        EXPECT_EQ(rows(Counts), std::vector<std::string>{"1|1"});
        ASSERT_TRUE((c.commit ? db->commitTransaction() : db->rollbackTransaction()).ok());
        EXPECT_EQ(rows(Counts), std::vector<std::string>{c.left}) << c.commit;
    }
}

// A second connection does not see the open transaction's insert (0|0). After the commit it sees
// one edit row and no arrow (1|0), since Edits inserts no arrow.
TEST_F(Transactions, AreInvisibleToOthersUntilCommitted) {
    auto other = open();
    ASSERT_TRUE(db->beginTransaction().ok());
    exec(Edits);
    auto seen = other->openSql(Counts);
    ASSERT_TRUE(seen.ok()) << seen.message();
    EXPECT_EQ(renderRows(*seen), std::vector<std::string>{"0|0"});
    ASSERT_TRUE(db->commitTransaction().ok());
    seen = other->openSql(Counts);
    EXPECT_EQ(renderRows(*seen), std::vector<std::string>{"1|0"});
}

// A commit or rollback with no open transaction fails, and so does a second begin. The begin that
// succeeded is still closed by the commit.
TEST_F(Transactions, OpenAndCloseInPairs) {
    EXPECT_FALSE(db->commitTransaction().ok());
    EXPECT_FALSE(db->rollbackTransaction().ok());
    ASSERT_TRUE(db->beginTransaction().ok());
    EXPECT_FALSE(db->beginTransaction().ok());
    EXPECT_TRUE(db->commitTransaction().ok());
}

// Without a transaction, the four statements of Edits stay applied although the fifth fails. The
// fifth repeats ImageID 77 and breaks the UNIQUE key. The message numbers the statements from 1
// and quotes the failing one.
TEST_F(Transactions, OutsideOneTheStatementsBeforeAFailingOneStayApplied) {
    Status s =
        db->execSql(std::string(Edits) + " Insert Into RIS_ImageProcessInfo(ImageID) Values (77)");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(
                  "statement 5 (Insert Into RIS_ImageProcessInfo(ImageID) Values (77)): UNIQUE"),
              std::string::npos)
        << s.message();
    EXPECT_EQ(rows(Counts), std::vector<std::string>{"1|0"});
}

using SerialNumbers = ClinicDatabaseTest;

// nextSerial returns the first of count reserved values. The draws give 1, then 2, then 3 with
// 3..7 reserved, so the lower-case name continues at 8; counter names match without regard to
// case. ApplyNo has a counter of its own, starting at 1. A count of 0 or -1, or an empty name, is
// refused.
TEST_F(SerialNumbers, FollowEachOtherPerCounter) {
    EXPECT_EQ(db->nextSerial("ImageUID", 1).value(), 1);
    EXPECT_EQ(db->nextSerial("ImageUID", 1).value(), 2);
    EXPECT_EQ(db->nextSerial("ImageUID", 5).value(), 3);
    EXPECT_EQ(db->nextSerial("imageuid", 1).value(), 8);
    EXPECT_EQ(db->nextSerial("ApplyNo", 1).value(), 1);
    for (int32_t count : {0, -1}) EXPECT_FALSE(db->nextSerial("ImageUID", count).ok()) << count;
    EXPECT_FALSE(db->nextSerial("", 1).ok());
    // At 2147483647, the largest 32-bit value, one draw still fits. The next would leave the
    // 32-bit range and is refused.
    hostExec("Update Kx_SerialCounter Set NextValue = 2147483647 Where Name = 'ApplyNo'");
    EXPECT_EQ(db->nextSerial("ApplyNo", 1).value(), 2147483647);
    EXPECT_FALSE(db->nextSerial("ApplyNo", 1).ok());
    // A damaged file's counter: refused, and left as it was.
    for (const char* value : {"9223372036854775807", "-9223372036854775808"}) {
        hostExec(std::string("Update Kx_SerialCounter Set NextValue = ") + value +
                 " Where Name = 'ApplyNo'");
        EXPECT_FALSE(db->nextSerial("ApplyNo", 1).ok()) << value;
        // The query compares the stored value with the one written and yields 1 when they are
        // equal. This shows that the refused draw left the counter unchanged.
        EXPECT_EQ(rows(std::string("Select NextValue = ") + value +
                       " From Kx_SerialCounter Where Name = 'ApplyNo'"),
                  std::vector<std::string>{"1"});
    }
}

// A serial drawn in a transaction that is rolled back is given out again, because the counter's
// update is undone with the rest.
TEST_F(SerialNumbers, AreDrawnInsideTheCallersTransaction) {
    ASSERT_TRUE(db->beginTransaction().ok());
    EXPECT_EQ(db->nextSerial("ImageUID", 1).value(), 1);
    ASSERT_TRUE(db->rollbackTransaction().ok());
    EXPECT_EQ(db->nextSerial("ImageUID", 1).value(), 1);
}

// Two forked processes draw from the same counter at once. Child 0 takes 150 single values and
// child 1 takes 150 ranges of three. Each child writes every value it gets into its own pipe, and
// the parent collects and checks them all.
TEST_F(SerialNumbers, NeverRepeatAcrossProcesses) {
    constexpr int Draws = 150;
    db.reset();  // each process opens its own connection
    int pipes[2][2];
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        ASSERT_EQ(pipe(pipes[child]), 0);
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        // Only the child runs this branch. It leaves through _exit, so the test framework's and
        // the program's exit handlers never run in it. Exit codes 2, 3 and 4 tell which step
        // failed.
        if (children[child] == 0) {
            close(pipes[child][0]);
            auto mine = openClinicDatabase(file());
            if (!mine)
                _exit(2);
            // The second process reserves ranges of three, so ranges must not overlap either.
            const int32_t count = child == 0 ? 1 : 3;
            for (int i = 0; i < Draws; ++i) {
                auto first = mine.value()->nextSerial("ImageUID", count);
                if (!first)
                    _exit(3);
                for (int32_t k = 0; k < count; ++k) {
                    const int32_t v = *first + k;
                    if (write(pipes[child][1], &v, sizeof v) != sizeof v)
                        _exit(4);
                }
            }
            _exit(0);
        }
        // The parent closes its copy of the write end, so reading reaches end of file once the
        // child exits.
        close(pipes[child][1]);
    }
    std::vector<int32_t> all;
    for (int child = 0; child < 2; ++child) {
        int32_t v;
        while (read(pipes[child][0], &v, sizeof v) == sizeof v) all.push_back(v);
        close(pipes[child][0]);
        int status = 0;
        // Reaping each child gives its exit status. A nonzero status points at the failed step
        // through the _exit codes.
        waitpid(children[child], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "child " << child << " status " << status;
    }
    // 150 single draws plus 150 ranges of three make 150 + 450 = 600 values, that is Draws * 4.
    ASSERT_EQ(all.size(), static_cast<size_t>(Draws * 4));
    const std::set<int32_t> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size());
    // 600 distinct values that run from 1 to 600 mean that each number in that range was given out
    // exactly once: no overlap between the processes and no gap.
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), Draws * 4);
}

using Stores = ClinicDatabaseTest;

// An unset key reads as empty text, not as a failure. Setting the key a second time replaces the
// first value. Section and key match without regard to case. A value with a backslash, a single
// quote and double quotes comes back unchanged.
TEST_F(Stores, SettingsAreTextsBySectionAndKey) {
    EXPECT_EQ(db->setting("AddNewPath", "OperMode").value(), "");
    ASSERT_TRUE(db->setSetting("AddNewPath", "OperMode", "1").ok());
    ASSERT_TRUE(db->setSetting("AddNewPath", "OperMode", "0").ok());
    ASSERT_TRUE(db->setSetting("Images\\RIS", "TempPath", "D:\\it's \"here\"").ok());
    EXPECT_EQ(db->setting("addnewpath", "opermode").value(), "0");
    EXPECT_EQ(db->setting("Images\\RIS", "TempPath").value(), "D:\\it's \"here\"");
    // A key written like an SQL condition matches nothing. The names are compared as values and
    // never become part of the query text.
    EXPECT_EQ(db->setting("Images\\RIS", "' or 1=1 --").value(), "");
    EXPECT_EQ(db->setting("Images\\Default", "TempPath").value(), "");
}

// Granting u2 a second time with 0 replaces the earlier 1. The cases show that system, user and
// right names match without regard to case. A right, system, user or module with no grant reads as
// 0.
TEST_F(Stores, RightsAreGrantedPerSystemModuleAndUser) {
    ASSERT_TRUE(db->grantRight("RIS", "right_ImageList", "u1", "DelImages", 1).ok());
    ASSERT_TRUE(db->grantRight("RIS", "right_ImageList", "u2", "DelImages", 1).ok());
    ASSERT_TRUE(db->grantRight("RIS", "right_ImageList", "u2", "DelImages", 0).ok());
    struct Case {
        const char *sysCode, *userId, *right;
        int32_t value;
    } cases[] = {
        {"RIS", "u1", "DelImages", 1},  {"ris", "U1", "delimages", 1},
        {"RIS", "u2", "DelImages", 0},  {"RIS", "u1", "SetImages", 0},
        {"PACS", "u1", "DelImages", 0}, {"RIS", "' or 1=1 --", "DelImages", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db->right(c.sysCode, "right_ImageList", c.userId, c.right).value(), c.value)
            << c.sysCode << " " << c.userId << " " << c.right;
    EXPECT_EQ(db->right("RIS", "right_Other", "u1", "DelImages").value(), 0);
}

TEST_F(Stores, RegistrationsAreReadBack) {
    PatientRegistration p;
    p.applyNo = 7;
    p.reportId = 3;
    p.techNo = "US7";
    p.hospNo = "H7";
    p.patName = "O'Neil 欧";
    p.patNameSpell = "ouneier";
    p.modality = "US";
    p.age = 3;
    p.ageUnit = "月";
    p.sex = 2;
    p.birthday = date(2023, 12, 1);
    p.registered = date(2024, 3, 5, 8, 0);
    p.sysCode = "RIS";
    p.userId = "u1";
    ASSERT_TRUE(db->registerPatient(p).ok());
    EXPECT_FALSE(db->registerPatient(p).ok());  // the application number is taken
    p.applyNo = 0;
    EXPECT_FALSE(db->registerPatient(p).ok());
    // From and to are the same day, yet the 08:00 registration is found, so the range covers the
    // whole day. The next day finds nothing.
    auto found = db->registrations("RIS", date(2024, 3, 5), date(2024, 3, 5));
    ASSERT_TRUE(found.ok()) << found.message();
    ASSERT_EQ(found->size(), 1u);
    const PatientRegistration& r = found->front();
    EXPECT_EQ(r.applyNo, 7);
    EXPECT_EQ(r.patName, "O'Neil 欧");
    EXPECT_EQ(r.ageUnit, "月");
    EXPECT_EQ(r.birthday, date(2023, 12, 1));
    EXPECT_EQ(r.registered, date(2024, 3, 5, 8, 0));
    EXPECT_TRUE(db->registrations("RIS", date(2024, 3, 6), date(2024, 3, 6))->empty());
    EXPECT_EQ(rows("Select PatName From Ris_List Where ApplyNo=7"),
              std::vector<std::string>{"O'Neil 欧"});
}

using RefusedStatements = ClinicDatabaseTest;

// Every case fails before any statement runs. The snapshot stays equal even when statement 1 is a
// valid delete of row 501, unlike the runtime failure in the transactions test, which keeps the
// statements before it. The double-quoted "Image" is taken as a column name. openSql refuses the
// same batches.
TEST_F(RefusedStatements, FailNamingTheStatementAndChangeNothing) {
    exec(
        "Insert Into Ris_Result(ApplyNo,ItemCode,ItemName,ItemResult) Values "
        "(501,'Image','PrintNo: 0001','9')");
    const std::vector<std::string> before = snapshot();
    struct Case {
        const char* batch;
        const char* message;
    } cases[] = {
        {"Delete From Ris_Result Where ApplyNo = 501 Drop Table Ris_Result",
         "statement 2 (Drop Table Ris_Result): unsupported statement 'Drop'"},
        {"Delete From Ris_Result Where ApplyNo = 501 Select * From NoSuchTable",
         "statement 2 (Select * From NoSuchTable): no such table: NoSuchTable"},
        {"Delete From Ris_Result Where ApplyNo = (501", "unbalanced parentheses"},
        {"Delete From Ris_Result Where ApplyNo = 501abc", "malformed number"},
        {"Delete From Ris_Result Where ApplyNo = @applyNo", "unexpected character '@'"},
        {"Delete From Ris_Result Where ItemCode = \"Image\"", "no such column: Image"},
        {"Delete From Ris_Result Where ApplyNo = ",
         "statement 1 (Delete From Ris_Result Where ApplyNo =)"},
        {"Select * From Ris_Result Where ApplyNo = 501 Update Ris_Result Set NoColumn = 1",
         "no such column: NoColumn"},
        {"Insert Into Ris_Result(ApplyNo) Select 1 Union Select 2; Attach Database 'x.db' As x",
         "unsupported statement 'Attach'"},
        {"Select * From Ris_Result Where ApplyNo In (Select ApplyNo From Ris_Result Where 1 = 1",
         "unbalanced parentheses"},
    };
    for (const Case& c : cases) {
        Status s = db->execSql(c.batch);
        ASSERT_FALSE(s.ok()) << c.batch;
        EXPECT_NE(s.message().find(c.message), std::string::npos)
            << c.batch << "\n  " << s.message();
        EXPECT_EQ(snapshot(), before) << c.batch;
        EXPECT_FALSE(db->openSql(c.batch).ok()) << c.batch;
    }
}

// A number column takes an integer or a quoted integer. Plain text, '3 px' and 1.5 fail its CHECK
// constraint. The table is emptied before each case, so the rows read afterwards come from that
// case alone.
TEST_F(RefusedStatements, NumberColumnsTakeOnlyNumbers) {
    const char* const arrow =
        "Insert Into "
        "RIS_ImageProcessArrowInfo(ImageID,EditTime,BeginPosX,BeginPosY,EndPosX,EndPosY,LineSize,"
        "LineColor) "
        "values (";
    struct Case {
        std::string values;
        bool stored;
    } cases[] = {
        {"77,getdate(),1,2,30,40,3,255)", true},
        {"'77',getdate(),1,2,30,40,3,255)", true},  // the server converts a quoted number too
        {"'abc',getdate(),1,2,30,40,3,255)", false},
        {"77,getdate(),1,2,30,40,'3 px',255)", false},
        {"77,getdate(),1.5,2,30,40,3,255)", false},
    };
    for (const Case& c : cases) {
        exec("Delete From RIS_ImageProcessArrowInfo");
        Status s = db->execSql(arrow + c.values);
        EXPECT_EQ(s.ok(), c.stored) << c.values << ": " << s.message();
        if (!c.stored) {
            EXPECT_NE(s.message().find("CHECK constraint failed"), std::string::npos)
                << s.message();
        }
        EXPECT_EQ(rows("Select ImageID From RIS_ImageProcessArrowInfo"),
                  c.stored ? std::vector<std::string>{"77"} : std::vector<std::string>{})
            << c.values;
    }
    // The text 'x' for ApplyNo is refused whether it follows another statement in a batch or
    // stands alone.
    EXPECT_FALSE(
        db->execSql("Update Ris_ImageMeasureInfo Set MeasureValue = 'x' Where 1 = 1 "
                    "Insert Into Ris_Result(ApplyNo,ItemCode,ItemName) Values ('x','a','b')")
            .ok());
    EXPECT_FALSE(
        db->execSql("Insert Into Ris_Result(ApplyNo,ItemCode,ItemName) Values ('x','a','b')").ok());
}

// Quotes, semicolons, comment marks, an Exec and placeholders inside a quoted value stay part of
// that value. Memo holds the text with each doubled quote made single, and Ris_Result keeps its
// one row after every case.
TEST_F(RefusedStatements, AQuotedValueStaysAValue) {
    exec(
        "Insert Into Ris_Result(ApplyNo,ItemCode,ItemName,ItemResult) Values "
        "(501,'Image','PrintNo: 0001','9')");
    struct Case {
        const char* batch;
        const char* stored;  // the Memo the batch leaves, or null when it stores none
    } cases[] = {
        {"Insert Into "
         "Ris_ImageMeasureInfo(ImageID,EditTime,BeginPosX,BeginPosY,EndPosX,EndPosY,MeasureValue,"
         "iType,Memo) "
         "values (1,getdate(),0,0,0,0,0,3,'x''); Delete From Ris_Result; --')",
         "x'); Delete From Ris_Result; --"},
        {"Insert Into "
         "Ris_ImageMeasureInfo(ImageID,EditTime,BeginPosX,BeginPosY,EndPosX,EndPosY,MeasureValue,"
         "iType,Memo) "
         "values (1,getdate(),0,0,0,0,0,3,'Exec Rsp_DoRisOnDelImage 501, 9, 1')",
         "Exec Rsp_DoRisOnDelImage 501, 9, 1"},
        {"Insert Into "
         "Ris_ImageMeasureInfo(ImageID,EditTime,BeginPosX,BeginPosY,EndPosX,EndPosY,MeasureValue,"
         "iType,Memo) "
         "values (1,getdate(),0,0,0,0,0,3,'?1 '' \" [x] -- /*')",
         "?1 ' \" [x] -- /*"},
        // A quoted condition that would match every row if it reached the statement.
        {"Delete From Ris_ImageMeasureInfo Where Memo = 'x'' or ''1''=''1'", "kept"},
    };
    for (const Case& c : cases) {
        exec("Delete From Ris_ImageMeasureInfo");
        // Only the Delete case needs a row that it must not match. rfind from position 0 tests
        // whether the batch starts with "Delete".
        if (std::string(c.batch).rfind("Delete", 0) == 0)
            exec(
                "Insert Into "
                "Ris_ImageMeasureInfo(ImageID,EditTime,BeginPosX,BeginPosY,EndPosX,EndPosY,"
                "MeasureValue,iType,Memo) values (1,getdate(),0,0,0,0,0,3,'kept')");
        exec(c.batch);
        EXPECT_EQ(rows("Select Memo From Ris_ImageMeasureInfo"),
                  c.stored ? std::vector<std::string>{c.stored} : std::vector<std::string>{})
            << c.batch;
        EXPECT_EQ(rows("Select count(*) From Ris_Result"), std::vector<std::string>{"1"})
            << c.batch;
    }
    EXPECT_TRUE(rows("Select PatName From Ris_List Where PatName = 'x'' or ''1''=''1'").empty());
}

}  // namespace
}  // namespace kadrix::workstation::testing
