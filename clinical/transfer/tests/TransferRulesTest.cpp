// The transfers' rules that need no services: names, the drawing program's command line, the
// sketch edit's plan, the burn menus' steps and the progress counts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>
#include <fstream>

#include "transfer/BurnMenuFlows.h"
#include "transfer/ImageTransfer.h"
#include "transfer/SketchProgram.h"
#include "transfer/TransferProgress.h"

using namespace kadrix::clinical;
namespace fs = std::filesystem;

// Expected values: only the file name is lower-cased, and both ".tif" runs in it become ".jpg".
// `exportTarget` trims the code and name for the folder "CT01_张三" but keeps the untrimmed name in
// the file " 张三 _1.jpg".
TEST(TransferNames, ConversionRenameExportAndBackupNames) {
    struct Case {
        std::string got, expected;
    };
    const Case cases[] = {
        {tifConversionTarget("/in/Scan.TIF"), "/in/scan.jpg"},
        {tifConversionTarget("/A.tif/b.Tif.TIF"), "/A.tif/b.jpg.jpg"},
        {glsRenameTarget("/in/X.GLS"), "/in/x.bmp"},
        {exportTarget("/out", " CT01 ", " 张三 ", "/pool/1.jpg"), "/out/CT01_张三/ 张三 _1.jpg"},
        // A name with separators stays inside the export folder.
        {exportTarget("/out", "T", "../A/B", "/pool/1.jpg"), "/out/T_.._A_B/.._A_B_1.jpg"},
        {backupFolder("/pool"), "/pool/Backup/"},
        {backupFolder("/pool/"), "/pool/Backup/"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    // Only a name ending in ".tif", in any case, counts; ".tiff" does not.
    EXPECT_TRUE(isTifName("a.TiF"));
    EXPECT_FALSE(isTifName("a.tiff"));
    EXPECT_TRUE(isGlsName("a.Gls"));
    // ".jpg" counts anywhere in the lower-cased path, even before ".bmp"; ".jpeg" does not count.
    EXPECT_TRUE(lowerCasedPathHasJpg("/X.JPG.bmp"));
    EXPECT_FALSE(lowerCasedPathHasJpg("/x.jpeg"));
}

TEST(SketchCommandLine, UnquotedPartsSplitAsTheSystemSplitsThem) {
    // `mkdtemp` rewrites the XXXXXX in place, so the template must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/kadrix-paint-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    fs::create_directories(root / "my tools");
    const std::string paint = (root / "my tools" / "paint app").string();
    // The script only has to exist, so that "paint app" is found as one program path.
    std::ofstream(paint) << "#!/bin/sh\n";

    struct Case {
        std::string program, file;
        std::string expectedProgram;
        std::vector<std::string> expectedArguments;
    };
    const Case cases[] = {
        {"/usr/bin/paint", "/pool/1.bmp", "/usr/bin/paint", {"/pool/1.bmp"}},
        // A file name with blanks arrives in pieces.
        {"/usr/bin/paint", "/pool/my scan.bmp", "/usr/bin/paint", {"/pool/my", "scan.bmp"}},
        // A program path with blanks is found by trying longer and longer runs of words.
        {paint, "/pool/1.bmp", paint, {"/pool/1.bmp"}},
        {paint, "/pool/a b.bmp", paint, {"/pool/a", "b.bmp"}},
        // Quotes in the program setting group words and go.
        {"\"/opt/x y/paint\" -m", "/p.bmp", "/opt/x y/paint", {"-m", "/p.bmp"}},
        {"", "", "", {}},
    };
    for (const Case& c : cases) {
        const SketchCommand command = splitSketchCommandLine(c.program, c.file);
        EXPECT_EQ(command.program, c.expectedProgram) << c.program << " | " << c.file;
        EXPECT_EQ(command.arguments, c.expectedArguments) << c.program << " | " << c.file;
    }
    // `EXPECT_EQ` does not stop the test, so the folder is removed even after a failed case.
    fs::remove_all(root);
}

// No plan when `current` is -1 or equals `count`. Only an uppercase "S" in `extra2` gives `Edit`,
// and the file is filled only then.
TEST(SketchEditPlan, PhotographShowsItsMarkSketchImageIsEdited) {
    using K = SketchEditPlan::Kind;
    struct Case {
        int count, current;
        std::string extra2;
        K kind;
    };
    const Case cases[] = {
        {0, -1, "S", K::Nothing}, {3, -1, "S", K::Nothing}, {3, 3, "S", K::Nothing},
        {3, 1, "", K::ShowMark},  {3, 1, "s", K::ShowMark}, {3, 1, "S", K::Edit},
    };
    for (const Case& c : cases) {
        const SketchEditPlan plan = planSketchEdit(c.count, c.current, c.extra2, "/pool/1.bmp");
        EXPECT_EQ(plan.kind, c.kind) << c.count << " " << c.current << " " << c.extra2;
        EXPECT_EQ(plan.file, c.kind == K::Edit ? "/pool/1.bmp" : "");
    }
}

// Each step appends its word, so `steps` records the call order. After a copy that returned false,
// AddAndBurn stops without burning, beeping or clearing.
TEST(BurnMenus, StepsInOrderAndABurnOnlyAfterSomethingWasCopied) {
    struct Case {
        BurnMenu menu;
        bool copied;
        std::string steps;
    };
    const Case cases[] = {
        {BurnMenu::AddAndBurn, true, "clear copy burn beep clear "},
        {BurnMenu::AddAndBurn, false, "clear copy "},
        {BurnMenu::AddToList, true, "copy "},
        {BurnMenu::BurnWaiting, true, "burn beep clear "},
    };
    for (const Case& c : cases) {
        std::string steps;
        BurnSteps s;
        s.clearBackup = [&] { steps += "clear "; };
        s.copySelectedToBackup = [&] {
            steps += "copy ";
            return c.copied;
        };
        s.burnBackupFolder = [&] {
            steps += "burn ";
            return false;  // a failed burn still beeps and clears
        };
        s.beep = [&] { steps += "beep "; };
        runBurnMenu(c.menu, s);
        EXPECT_EQ(steps, c.steps) << static_cast<int>(c.menu);
    }
}

// The expected list shows that `cancel` sends no change. Begin, step, step, the extra step and
// finish send "0/2", "1/2", "2/2", "2/2", "2/2". `begin` clears the cancel, and a total of 0 reads
// as 100 percent.
TEST(TransferProgressModel, CountsStepsAndKeepsTheCancelUntilTheNextBegin) {
    TransferProgress progress;
    std::vector<std::string> seen;
    progress.onChange = [&](const TransferProgress& p) { seen.push_back(p.countText()); };
    progress.begin("x", 2);
    progress.step();
    progress.cancel();
    progress.step();
    progress.step();  // never beyond the total
    EXPECT_TRUE(progress.cancelled());
    EXPECT_EQ(progress.percent(), 100);
    progress.finish();
    EXPECT_FALSE(progress.running());
    EXPECT_EQ(seen, (std::vector<std::string>{"0/2", "1/2", "2/2", "2/2", "2/2"}));
    progress.begin("y", 0);
    EXPECT_FALSE(progress.cancelled());
    EXPECT_EQ(progress.percent(), 100);
}
