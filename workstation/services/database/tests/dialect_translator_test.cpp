/*
 * Checks translateBatch, which splits a batch of the clinic's SQL dialect into statements,
 * rewrites each into SQLite form with its quoted texts moved into numbered bindings, reads Exec
 * calls as a procedure name with typed arguments, and refuses what it cannot translate. Each test
 * passes a table of batches through translateBatch and compares one part of the result: source for
 * splitting, sql and textValues for rewriting, call for procedures, and the status message for
 * refusals, which must itself be valid text.
 */
#include "dialect_translator.h"
#include "sql_tokenizer.h"

#include <gtest/gtest.h>

namespace kadrix::workstation::sql {
namespace {

// Renders each statement for comparison: a procedure as EXEC and its name only, so its arguments
// and any schema prefix are left out; any other statement as its translated sql.
std::vector<std::string> sqlOf(const std::vector<DialectStatement>& statements) {
    std::vector<std::string> out;
    for (const DialectStatement& s : statements)
        out.push_back(s.isProcedure ? "EXEC " + s.call.name : s.sql);
    return out;
}

// Statements need no semicolons: a batch splits where a statement keyword such as Delete, Insert,
// Exec or a top-level Select begins. Nested subqueries, Union chains and the Select that feeds an
// Insert stay with their statement. Empty pieces between semicolons are dropped, keywords inside
// quotes do not split, and a blank batch yields no statements.
TEST(DialectTranslator, SplitsABatchAtStatementKeywords) {
    struct Case {
        const char* batch;
        std::vector<std::string> sources;
    } cases[] = {
        {"Delete From A Where ImageId = 5 Delete From B Where ImageId = 5",
         {"Delete From A Where ImageId = 5", "Delete From B Where ImageId = 5"}},
        {"Delete From A Where x = 1 Insert Into A(x) Values (1) Exec p 1",
         {"Delete From A Where x = 1", "Insert Into A(x) Values (1)", "Exec p 1"}},
        {"select a from T where b in (select c from U where d in (select e from V))",
         {"select a from T where b in (select c from U where d in (select e from V))"}},
        {"Insert Into A(x) Select y From B Select 1",
         {"Insert Into A(x) Select y From B", "Select 1"}},
        {"Select 1 Union All Select 2 Union Select 3",
         {"Select 1 Union All Select 2 Union Select 3"}},
        {"Update A Set x = 1; ; Select x From A;", {"Update A Set x = 1", "Select x From A"}},
        {"Select 'Delete From A' From B", {"Select 'Delete From A' From B"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        auto statements = translateBatch(c.batch);
        ASSERT_TRUE(statements.ok()) << c.batch << ": " << statements.message();
        std::vector<std::string> sources;
        for (const DialectStatement& s : *statements) sources.push_back(s.source);
        EXPECT_EQ(sources, c.sources) << c.batch;
    }
}

// Each text literal becomes a numbered ?n placeholder, and its unescaped value goes into
// textValues in order of appearance, so 'it''s' binds it's and the literal '?2' is bound as text
// rather than read as a placeholder. A quoted alias after as and a bracketed name become
// double-quoted identifiers and bind nothing. Runs of spaces collapse to one and trailing space is
// dropped, as the Case and convert examples show.
TEST(DialectTranslator, RewritesTheDialectsFunctionsAndBindsTexts) {
    struct Case {
        const char* statement;
        const char* sql;
        std::vector<std::string> values;
    } cases[] = {
        {"Select IsNull(Modality,'') Modality From T",
         "Select ifnull(Modality,?1) Modality From T",
         {""}},
        {"Insert Into T(a,EditTime) values (1,getdate())",
         "Insert Into T(a,EditTime) values (1,kx_now())",
         {}},
        {"Delete from R where ItemResult = convert(varchar(80),9 ) ",
         "Delete from R where ItemResult = CAST(9 AS TEXT)",
         {}},
        {"Select convert(int, convert(varchar(10), x)) From T",
         "Select CAST(CAST(x AS TEXT) AS INTEGER) From T",
         {}},
        {"Select Upper(RTrim(ItemCode)) as ItemCode From R",
         "Select upper(rtrim(ItemCode)) as ItemCode From R",
         {}},
        {"Select Case Sex when 1 then 'M' when 2  then 'F' end Sex From T",
         "Select Case Sex when 1 then ?1 when 2 then ?2 end Sex From T",
         {"M", "F"}},
        {"Select x From T Where n = 'it''s' or n = '?2'",
         "Select x From T Where n = ?1 or n = ?2",
         {"it's", "?2"}},
        {"Select count(*) as 'n' From T", "Select count(*) as \"n\" From T", {}},
        {"Select [Item Name], \"x\"\"y\" From T", "Select \"Item Name\", \"x\"\"y\" From T", {}},
        {"Delete T Where a = 1", "Delete FROM T Where a = 1", {}},
        {"Insert T(a) Values (1)", "Insert INTO T(a) Values (1)", {}},
        // Functions whose meaning differs on SQLite are left for it to refuse.
        {"Select Len(x), Substring(x, 1, 2) From T",
         "Select Len(x), Substring(x, 1, 2) From T",
         {}},
    };
    for (const Case& c : cases) {
        auto statements = translateBatch(c.statement);
        ASSERT_TRUE(statements.ok()) << c.statement << ": " << statements.message();
        // Every case is a single statement, so only the first entry is inspected.
        ASSERT_EQ(statements->size(), 1u) << c.statement;
        EXPECT_EQ(statements.value()[0].sql, c.sql);
        EXPECT_EQ(statements.value()[0].textValues, c.values) << c.statement;
    }
}

// Arguments are comma-separated numbers, with a sign or a fraction, or texts in either kind of
// quote; doubled quotes inside are undone, and the other kind of quote passes through unchanged.
TEST(DialectTranslator, ReadsProcedureArgumentsAsValues) {
    auto statements =
        translateBatch("Exec rsp_SaveImgSketchMap 7,-1,3,\"a \"\"b\"\" 'c'\",'d',1.5");
    ASSERT_TRUE(statements.ok()) << statements.message();
    const ProcedureCall& call = statements.value()[0].call;
    EXPECT_EQ(call.name, "rsp_SaveImgSketchMap");
    using K = ProcedureArgument::Kind;
    const std::vector<std::pair<K, std::string>> expected = {
        {K::Number, "7"},         {K::Number, "-1"}, {K::Number, "3"},
        {K::Text, "a \"b\" 'c'"}, {K::Text, "d"},    {K::Number, "1.5"}};
    ASSERT_EQ(call.arguments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(call.arguments[i].kind, expected[i].first) << i;
        EXPECT_EQ(call.arguments[i].text, expected[i].second) << i;
    }

    // Execute is accepted like Exec, and the dbo. prefix is dropped from the procedure name.
    auto owned = translateBatch("Execute dbo.rsp_GrabPrintImages 1, 2, 1");
    ASSERT_TRUE(owned.ok()) << owned.message();
    EXPECT_EQ(owned.value()[0].call.name, "rsp_GrabPrintImages");
    EXPECT_EQ(sqlOf(*owned), std::vector<std::string>{"EXEC rsp_GrabPrintImages"});
}

// Messages give the 1-based position of the failing statement with its source in parentheses, or,
// for an argument, its 1-based position and the offending token. Each case checks only that its
// text appears somewhere in the message. A style argument to convert is refused even inside
// another convert.
TEST(DialectTranslator, RefusesUnknownSyntaxNamingTheStatement) {
    struct Case {
        const char* batch;
        const char* message;
    } cases[] = {
        {"Delete From A Where x = 5 Drop Table A",
         "statement 2 (Drop Table A): unsupported statement 'Drop'"},
        {"Truncate Table A", "statement 1 (Truncate Table A): unsupported statement 'Truncate'"},
        {"Select 1 Pragma writable_schema = 1",
         "statement 2 (Pragma writable_schema = 1): unsupported statement"},
        {"From A Select 1", "statement 1 (From A): unsupported statement 'From'"},
        {"Delete From A Where x = 1 Delete From B Where x in (1",
         "statement 2 (Delete From B Where x in (1): unbalanced"},
        {"Select (1))", "statement 1 (Select (1))): unbalanced parentheses"},
        {"Exec", "statement 1 (Exec): Exec needs a procedure name"},
        {"Exec p 1,,2", "argument 2 of p is not a number or a quoted text: ','"},
        {"Exec p 1,", "malformed argument list of p after argument 1"},
        {"Exec p 1 2", "malformed argument list of p after argument 1"},
        {"Exec p abc", "argument 1 of p is not a number or a quoted text: 'abc'"},
        {"Exec p (1)", "argument 1 of p is not a number or a quoted text: '('"},
        {"Select convert(varchar(8), x, 112) From T",
         "convert with a style argument is not supported"},
        {"Select convert(blob, x) From T", "convert to the type 'blob' is not supported"},
        {"Select convert(x) From T", "convert to the type 'x' is not supported"},
        {"Select convert(int) From T", "convert needs a type and a value"},
        {"Select getdate(1)", "getdate() takes no arguments"},
        {"Select 'x", "cannot read the statements (Select 'x): unterminated text value"},
        {"Select convert(varchar(8), convert(int, x, 1)) From T",
         "convert with a style argument is not supported"},
        {"Select (With c(x) As (Select 1) Select x From c)",
         "common table expressions ('With') are not supported"},
        {"Select ((((((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))))",
         "nested deeper than 32 levels"},
    };
    for (const Case& c : cases) {
        auto statements = translateBatch(c.batch);
        ASSERT_FALSE(statements.ok()) << c.batch;
        EXPECT_NE(statements.message().find(c.message), std::string::npos)
            << c.batch << "\n  " << statements.message();
    }
}

// The quote is cut back to the last whole character before the byte limit and marked with ..., so
// the message stays valid UTF-8.
TEST(DialectTranslator, MessagesQuoteTheStatementAsText) {
    // A message quotes up to 160 bytes of a statement, which falls inside a character here.
    std::string chinese;
    // Each character here takes three bytes in UTF-8, hence the 3 * n lengths below.
    for (int i = 0; i < 60; ++i) chinese += "胃";
    // After the 8 bytes of Select ', 152 bytes remain: 50 whole characters plus 2 bytes of the
    // 51st, so 150 bytes are kept. After the 24-byte prefix of the Drop statement, 136 remain, and
    // 45 characters, 135 bytes, are kept. Bytes that are not text show as ?, and the literal is
    // split so the two question marks cannot form a trigraph.
    struct Case {
        std::string batch;
        std::string quoted;
    } cases[] = {
        {"Select '" + chinese, "(Select '" + chinese.substr(0, 3 * 50) + "...)"},
        {"Drop Table A Where x = '" + chinese + "'",
         "Drop Table A Where x = '" + chinese.substr(0, 3 * 45) + "..."},
        {"Select '\xff\xfe' From A",
         "cannot read the statements (Select '?"
         "?' From A)"},
    };
    for (const Case& c : cases) {
        auto statements = translateBatch(c.batch);
        ASSERT_FALSE(statements.ok()) << c.batch;
        EXPECT_NE(statements.message().find(c.quoted), std::string::npos) << statements.message();
        // Whatever the batch held, the message itself must contain no invalid text.
        EXPECT_EQ(invalidTextAt(statements.message()), std::string::npos) << statements.message();
    }
}

}  // namespace
}  // namespace kadrix::workstation::sql
