// Reading scripts and fitting answers to questions: no display needed.
#include <gtest/gtest.h>

#include "ScriptAnswers.h"
#include "ScriptParser.h"

namespace kadrix::workstation {
namespace {

TEST(ScriptParser, ReadsWordsAndTheRestOfTheLine) {
    const auto commands = parseScript(
        "# a comment\n"
        "  open 1001\r\n"
        "\n"
        "type edtName  two  blanks \n"
        "set cmbKind #2\n"
        "switch 图像查看 图像列表ShowModal显示 0\n"
        "click btnSave right ctrl at 3 4\n"
        "expect lblStatus text\n"
        "expect-sql SELECT a => b FROM t => x => \n"
        "capture\n");
    ASSERT_TRUE(commands) << commands.message();
    ASSERT_EQ(commands->size(), 8u);
    const auto& c = *commands;
    EXPECT_EQ(c[0].line, 2);
    EXPECT_EQ(c[0].verb, "open");
    EXPECT_EQ(c[0].words, std::vector<std::string>{"1001"});
    EXPECT_EQ(c[1].rest, " two  blanks ");  // after the one separating blank, blanks kept
    EXPECT_EQ(c[2].rest, "#2");             // "#" inside a line is text, not a comment
    EXPECT_EQ(c[3].words, (std::vector<std::string>{"图像查看", "图像列表ShowModal显示"}));
    EXPECT_EQ(c[3].rest, "0");
    // The six words after "click" are btnSave, right, ctrl, at, 3 and 4.
    EXPECT_EQ(c[4].words.size(), 6u);
    EXPECT_EQ(c[5].rest, "");
    std::string statement, value;
    // Splits at the last "=>": the statement keeps the earlier arrows and loses the trailing
    // blank, and the empty text after the last arrow is the value.
    ASSERT_TRUE(splitExpectedValue(c[6].rest, statement, value));
    EXPECT_EQ(statement, "SELECT a => b FROM t => x");
    EXPECT_EQ(value, "");
    EXPECT_EQ(c[7].rest, "");
}

TEST(ScriptParser, NamesTheLineThatDoesNotRead) {
    const struct {
        const char* script;
        const char* failure;
    } cases[] = {
        {"wait 5\nfrobnicate now", "line 2 (frobnicate): unknown command"},
        {"open", "line 1 (open): too few words"},
        {"open 12x", "line 1 (open): the number is not a number: 12x"},
        {"lock now", "line 1 (lock): too many words"},
        {"cell frmImageList 0 squeeze",
         "line 1 (cell): unknown cell action squeeze (click, ctrl, shift, double, right, print, "
         "save)"},
        {"cell frmImageList one click", "line 1 (cell): the index is not a number: one"},
        {"click btnSave triple", "line 1 (click): unknown click option triple"},
        {"click btnSave at 3", "line 1 (click): \"at\" takes X Y and ends the line"},
        {"drag pnl 0 0 10 ten", "line 1 (drag): a coordinate is not a number: ten"},
        {"answer", "line 1 (answer): the text at the end of the line is missing"},
        {"expect-sql SELECT 1", "line 1 (expect-sql): expected STATEMENT => VALUE"},
        {"expect-count frmImageList", "line 1 (expect-count): too few words"},
    };
    // The assert stops the test at the first script that reads without failing.
    for (const auto& c : cases) {
        const auto parsed = parseScript(c.script);
        ASSERT_FALSE(parsed) << c.script;
        EXPECT_EQ(parsed.message(), c.failure) << c.script;
    }
}

// code, accepted, text and color are checked only for answers that fit. Confirm takes 1 or 0,
// ConfirmEx maps cancel to 2, and "#FF8000" yields 0x0080FF with the byte order reversed. Hex and
// decimal colours are taken as given, while names and values above 24 bits are refused, and
// neither Information nor Window takes an answer.
TEST(ScriptAnswers, FitsTheAnswerToTheQuestionsKind) {
    using K = platform::ModalQuestion::Kind;
    const struct {
        K kind;
        const char* value;
        bool fits;
        int code;
        bool accepted;
        const char* text;
        uint32_t color;
    } cases[] = {
        {K::Confirm, "1", true, 1, true, "", 0},
        {K::Confirm, "0", true, 0, false, "", 0},
        {K::Confirm, "cancel", true, 0, false, "", 0},
        {K::Confirm, "6", false, 0, false, "", 0},
        {K::ConfirmEx, "7", true, 7, true, "", 0},
        {K::ConfirmEx, "cancel", true, 2, false, "", 0},
        {K::ConfirmEx, "1", false, 0, false, "", 0},
        {K::ChooseFolder, "/data/影像 1", true, 1, true, "/data/影像 1", 0},
        {K::ChooseFolder, "cancel", true, 0, false, "", 0},
        {K::Text, "12.5", true, 1, true, "12.5", 0},
        {K::ChooseColor, "#FF8000", true, 1, true, "", 0x0080FF},
        {K::ChooseColor, "0x0000FF", true, 1, true, "", 0xFF},
        {K::ChooseColor, "255", true, 1, true, "", 0xFF},
        {K::ChooseColor, "red", false, 0, false, "", 0},
        {K::ChooseColor, "0x1000000", false, 0, false, "", 0},
        {K::Information, "1", false, 0, false, "", 0},
        {K::Window, "1", false, 0, false, "", 0},
    };
    for (const auto& c : cases) {
        const auto a = answerFor(c.kind, c.value);
        ASSERT_EQ(a.ok(), c.fits) << c.value;
        if (!c.fits)
            continue;
        EXPECT_EQ(a->code, c.code) << c.value;
        EXPECT_EQ(a->accepted, c.accepted) << c.value;
        EXPECT_EQ(a->text, c.text) << c.value;
        EXPECT_EQ(a->color, c.color) << c.value;
    }
    // The answer is split at "|" into paths, and text carries the first path.
    const auto files = answerFor(K::OpenFiles, "/a/1.jpg|/b/2.bmp");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->paths, (std::vector<std::string>{"/a/1.jpg", "/b/2.bmp"}));
    EXPECT_EQ(files->text, "/a/1.jpg");
}

TEST(ScriptAnswers, MessagesPassQuestionsTakeAnswersInOrder) {
    using K = platform::ModalQuestion::Kind;
    const auto question = [](K kind, const char* text) {
        platform::ModalQuestion q;
        q.kind = kind;
        q.text = text;
        return q;
    };
    ScriptAnswers answers;
    answers.queue("7");
    answers.setLine(4);
    // A warning consumes no queued answer and is given code 1, so the queued "7" goes to the next
    // question.
    EXPECT_EQ(answers.answer(question(K::Warning, "图像信息不全！")).code, 1);  // takes no answer
    EXPECT_EQ(answers.answer(question(K::ConfirmEx, "保存修改吗?")).code, 7);
    EXPECT_EQ(*answers.latestPrompt(), "保存修改吗?");
    EXPECT_FALSE(answers.failure());
    // Nobody answered: refused, and noted against the line running.
    EXPECT_EQ(answers.answer(question(K::ConfirmEx, "删除吗?")).code, 2);
    ASSERT_TRUE(answers.failure());
    EXPECT_EQ(answers.failure()->line, 4);
    EXPECT_EQ(answers.failure()->why, "unanswered three-way confirmation '删除吗?'");
}

}  // namespace
}  // namespace kadrix::workstation
