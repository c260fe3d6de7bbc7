/*
 * Checks the refusal of typed names, the building of patient folder names, and the reading and
 * writing of the capture window's and the new folder dialog's settings through a MemoryStore. The
 * settings tests write raw texts into the store and check what the reader makes of them.
 */
#include <gtest/gtest.h>

#include "MemoryStore.h"
#include "capture/CaptureWindowSettings.h"
#include "capture/NewFolderName.h"

namespace kadrix::clinical::capture {
namespace {

TEST(NewFolderName, TypedNamesWithAForbiddenCharacterAreRefused) {
    const std::string refusal = "目录名不能包含以下符号之一    ~ / \\ : * ? \" < > |";
    EXPECT_EQ(typedFolderNameRefusal("Room 3"), std::nullopt);
    // An empty name holds no forbidden character, so it passes this check.
    EXPECT_EQ(typedFolderNameRefusal(""), std::nullopt);
    // A single forbidden character is enough, "~" included.
    for (const char* typed : {"A/B", "Li~1002", "a\\b", "c:", "x*", "?", "\"q\"", "<", ">", "|"})
        EXPECT_EQ(typedFolderNameRefusal(typed), refusal) << typed;
}

TEST(NewFolderName, PatientFoldersKeepOneTildeBeforeTheApplicationNumber) {
    EXPECT_EQ(patientFolderName("张三", "12345"), "张三~12345");
    EXPECT_EQ(patientFolderName("a~b", "7"), "a_b~7");
    // "/" and ":" become "_" as well.
    EXPECT_EQ(patientFolderName("A/B:C", "77"), "A_B_C~77");
}

using testing::MemoryStore;

TEST(CaptureWindowSettings, DefaultsForWhatIsNotANumberAndARoundTrip) {
    MemoryStore store;
    const std::string section = captureWindowSection("RIS");
    EXPECT_EQ(section, "CapturePathSetting\\RIS");
    store.write(section, "ScreanWidth", "wide");
    // Blanks around a number are trimmed; "wide" and "maybe" keep their defaults of 640 and true.
    store.write(section, "ScreanTop", " 30 ");
    store.write(section, "DeleteDir", "maybe");
    CaptureWindowState state = readCaptureWindowState(store, section);
    EXPECT_EQ(state.top, 30);
    EXPECT_EQ(state.left, 140);
    EXPECT_EQ(state.width, 640);
    EXPECT_EQ(state.height, 480);
    EXPECT_TRUE(state.deleteDir);

    // The fields are set in declaration order: top, left, width, height, deleteDir.
    state = {1, 2, 300, 400, false};
    writeCaptureWindowState(store, section, state);
    const CaptureWindowState back = readCaptureWindowState(store, section);
    EXPECT_EQ(back.top, 1);
    EXPECT_EQ(back.width, 300);
    EXPECT_FALSE(back.deleteDir);
    // Truth values ignore case, and any non-zero number, "-1" here, reads as on.
    for (const auto& [text, on] : {std::pair{"True", true}, {"false", false}, {"-1", true}}) {
        store.write(section, "DeleteDir", text);
        EXPECT_EQ(readCaptureWindowState(store, section).deleteDir, on) << text;
    }
}

TEST(CaptureWindowSettings, TheNamingModeIsRemembered) {
    MemoryStore store;
    EXPECT_EQ(readNamingMode(store), NamingMode::Typed);
    writeNamingMode(store, NamingMode::Patient);
    EXPECT_EQ(store.values["AddNewPath|OperMode"], "1");
    EXPECT_EQ(readNamingMode(store), NamingMode::Patient);
    // A value that is not a number falls back to Typed.
    store.values["AddNewPath|OperMode"] = "x";
    EXPECT_EQ(readNamingMode(store), NamingMode::Typed);
}

}  // namespace
}  // namespace kadrix::clinical::capture
