/*
 * Tests BackupBurn against FakeBurner, which plays the burning library. The fake answers disc
 * probes from a map keyed by drive index, records every Prepare block, counts Burn calls, can
 * throw as a missing library entry does, and plays a list of progress reports through the sink it
 * was given. drives builds devices lettered from E, and BurnRun wires one BackupBurn that collects
 * alerts and chooses the last drive. The cases cover drive choice, the filled parameter block,
 * failure alerts, progress reports and the progress window shown during a burn.
 */
#include "burn/BackupBurn.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>

#include "ui/BurnProgressWindow.h"

namespace kadrix::clinical {
namespace {

// What a drive's disc tells; nothing for a drive that does not answer.
struct Disc {
    // The defaults make the disc the tests call good. The cases show that a disc type other than
    // 0, a zero blank or a zero usable each rules the drive out.
    uint32_t type = 0;
    uint32_t blank = 1;
    uint32_t usable = 1;
};

class FakeBurner : public BurnerEntries {
  public:
    // A missing key and nullopt both make GetDiscInfo return 0, which is a drive that does not
    // answer.
    std::map<int, std::optional<Disc>> discs;
    // Indices in the order GetDiscInfo was asked, so a test can see which drives were probed and
    // where the search stopped.
    std::vector<int> probed;
    std::vector<KxBurnParameters> prepared;
    // A non-zero result refuses the burn; the failure cases expect no alert and no Burn call then.
    int32_t prepareResult = 0;
    uint8_t burnResult = 0;
    // Each of these makes its call throw runtime_error carrying the library's missing-entry text.
    bool missingGetDiscInfo = false, missingBurn = false;
    bool progress = false;
    // Percentages that Burn passes to the sink, in order, while it runs.
    std::vector<int32_t> reportDuringBurn;
    // Set through setProgress. The progress test expects BackupBurn to clear it once the burn
    // ends.
    std::function<void(int32_t, const std::string&)> sink;
    int burns = 0;
    // Runs after each report while Burn is still on the stack, so a test can inspect windows
    // mid-burn.
    std::function<void()> afterReport;

    int32_t GetDiscInfo(int32_t index, int32_t type, KxDiscInfo& info) override {
        if (missingGetDiscInfo)
            throw std::runtime_error("无法在 DiscBurn.DLL 中定位输入点 ");
        // BackupBurn is expected to probe every drive with type 0.
        EXPECT_EQ(type, 0);
        probed.push_back(index);
        const auto it = discs.find(index);
        if (it == discs.end() || !it->second)
            return 0;
        info.discType = it->second->type;
        info.blank = it->second->blank;
        info.usable = it->second->usable;
        return 1;
    }
    int32_t Prepare(const KxBurnParameters& p) override {
        prepared.push_back(p);
        return prepareResult;
    }
    uint8_t Burn() override {
        // The call is counted before the throw, so a missing Burn entry still shows one call.
        ++burns;
        if (missingBurn)
            throw std::runtime_error("无法在 DiscBurn.DLL 中定位输入点 ");
        for (int32_t p : reportDuringBurn) {
            if (sink)
                sink(p, "正在刻录");
            if (afterReport)
                afterReport();
        }
        return burnResult;
    }
    bool offersProgress() const override { return progress; }
    void setProgress(std::function<void(int32_t, const std::string&)> f) override {
        sink = std::move(f);
    }
};

// Drive i gets letter 'E' + i and the i-th value list; index i in the discs map refers to the same
// drive.
std::vector<BurnDevice> drives(std::vector<std::vector<uint32_t>> values) {
    std::vector<BurnDevice> list;
    char letter = 'E';
    for (auto& v : values) list.push_back({"drive", letter++, std::move(v)});
    return list;
}

TEST(FindBurnDrive, OnlyChosenDrivesWithABlankUsableDiscOfTheTypeAndValues) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint32_t>> values;
        std::vector<int> chosen;
        std::map<int, std::optional<Disc>> discs;
        int expected;
        std::vector<int> probed;
    };
    const Disc good;
    // Each case gives value lists, chooseDrive calls, the disc per drive, the expected index (-1
    // for none) and the probe order. Probing walks the chosen drives in index order and stops at
    // the first fit: choosing 2 then 1 probes only 1.
    const Case cases[] = {
        {"two drives, only the second chosen", {{0}, {0}}, {1}, {{0, good}, {1, good}}, 1, {1}},
        {"nothing chosen", {{0}, {0}}, {}, {{0, good}, {1, good}}, -1, {}},
        {"choices add up", {{0}, {0}, {0}}, {2, 1}, {{1, good}, {2, good}}, 1, {1}},
        {"a disc with data on it", {{0}, {0}}, {0, 1}, {{0, Disc{0, 0, 1}}, {1, good}}, 1, {0, 1}},
        {"a drive that does not answer",
         {{0}, {0}},
         {0, 1},
         {{0, std::nullopt}, {1, good}},
         1,
         {0, 1}},
        {"another disc type", {{0}}, {0}, {{0, Disc{2, 1, 1}}}, -1, {0}},
        {"an empty value list", {{}, {0}}, {0, 1}, {{0, good}, {1, good}}, 1, {0, 1}},
        {"not usable", {{0}}, {0}, {{0, Disc{0, 1, 0}}}, -1, {0}},
        {"out of range choices are ignored", {{0}}, {-1, 5}, {{0, good}}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeBurner burner;
        burner.discs = c.discs;
        BackupBurn burn(burner, drives(c.values), [](const std::string&) {});
        // With no chooseDrive call nothing is probed and the result is -1.
        for (int i : c.chosen) burn.chooseDrive(i);
        EXPECT_EQ(burn.FindBurnDrive(), c.expected);
        EXPECT_EQ(burner.probed, c.probed);
    }
}

struct BurnRun {
    FakeBurner burner;
    std::vector<std::string> alerts;
    std::unique_ptr<BackupBurn> burn;
    explicit BurnRun(std::vector<std::vector<uint32_t>> values = {{0}}) {
        burner.discs = {{0, Disc{}}, {1, Disc{}}};
        burn = std::make_unique<BackupBurn>(burner, drives(std::move(values)),
                                            [this](const std::string& t) { alerts.push_back(t); });
        // Choosing the last drive makes the block name device 1 when there are two value lists.
        burn->chooseDrive(static_cast<int>(burn->devices().size()) - 1);
    }
};

TEST(BurnBackupFolder, FillsTheBlockWithTheLastValueOfTheChosenDrive) {
    BurnRun run({{0}, {300, 150, 1385}});
    EXPECT_TRUE(run.burn->BurnBackupFolder("/pool/病人/Backup/"));
    EXPECT_TRUE(run.alerts.empty());
    ASSERT_EQ(run.burner.prepared.size(), 1u);
    const KxBurnParameters& p = run.burner.prepared[0];
    EXPECT_EQ(p.size, 532u);
    EXPECT_STREQ(p.sourceFolder, "/pool/病人/Backup/");
    // The value is the last entry of the chosen drive's list: 1385 from {300, 150, 1385}, or 42
    // when that is the only entry.
    EXPECT_EQ(p.value, 1385u);
    EXPECT_EQ(p.deviceIndex, 1);
    EXPECT_EQ(p.discType, 0);
    EXPECT_EQ(run.burner.burns, 1);

    BurnRun single(std::vector<std::vector<uint32_t>>{{42}});
    EXPECT_TRUE(single.burn->BurnBackupFolder("/b/"));
    EXPECT_EQ(single.burner.prepared.at(0).value, 42u);
}

TEST(BurnBackupFolder, FailuresAndTheirAlerts) {
    struct Case {
        const char* what;
        std::function<void(BurnRun&)> arrange;
        std::string folder;
        std::vector<std::string> alerts;
        size_t prepares;
        int burns;
    };
    // A 511-character folder still fits. One more character is refused with BurnFailedText before
    // Prepare, rather than being cut.
    const std::string longest(511, 'a');
    const Case cases[] = {
        {"no usable drive",
         [](BurnRun& r) { r.burner.discs.clear(); },
         "/b/",
         {NoBurnDriveText},
         0,
         0},
        {"refused by Prepare: no message",
         [](BurnRun& r) { r.burner.prepareResult = 3; },
         "/b/",
         {},
         1,
         0},
        {"the burn fails",
         [](BurnRun& r) { r.burner.burnResult = 5; },
         "/b/",
         {BurnFailedText},
         1,
         1},
        {"Burn missing from the library",
         [](BurnRun& r) { r.burner.missingBurn = true; },
         "/b/",
         {BurnDriveFaultText},
         1,
         1},
        {"GetDiscInfo missing from the library",
         [](BurnRun& r) { r.burner.missingGetDiscInfo = true; },
         "/b/",
         {"无法在 DiscBurn.DLL 中定位输入点 "},
         0,
         0},
        {"a folder longer than its field is refused, not cut",
         [](BurnRun&) {},
         longest + "/",
         {BurnFailedText},
         0,
         0},
        {"the longest folder that fits", [](BurnRun&) {}, longest, {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BurnRun run;
        c.arrange(run);
        // BurnBackupFolder reports success only when no alert was raised and Burn ran once. A
        // missing GetDiscInfo surfaces its exception text as the alert.
        EXPECT_EQ(run.burn->BurnBackupFolder(c.folder), c.alerts.empty() && c.burns == 1);
        EXPECT_EQ(run.alerts, c.alerts);
        EXPECT_EQ(run.burner.prepared.size(), c.prepares);
        EXPECT_EQ(run.burner.burns, c.burns);
    }
}

TEST(BurnBackupFolder, ProgressWhenTheLibraryOffersIt) {
    BurnRun run;
    run.burner.progress = true;
    run.burner.reportDuringBurn = {0, 40, 100};
    std::vector<int32_t> seen;
    EXPECT_TRUE(run.burn->BurnBackupFolder("/b/", [&](int32_t p) { seen.push_back(p); }));
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 40, 100}));
    // Clearing the sink after the burn keeps later reports from reaching the callback.
    EXPECT_FALSE(run.burner.sink) << "no reports after the burn";

    BurnRun without;
    without.burner.reportDuringBurn = {50};
    // Without offersProgress the sink is never set, so reports during Burn go nowhere and the
    // callback must not run.
    EXPECT_TRUE(without.burn->BurnBackupFolder("/b/", [&](int32_t) { ADD_FAILURE(); }));

    EXPECT_EQ(burnProgressText(45), "正在刻录 45%");
    // A percentage above 100 is shown as 100.
    EXPECT_EQ(burnProgressText(130), "正在刻录 100%");
}

// The cast relies on the object name frmBurnProgress belonging only to TfrmBurnProgress windows.
std::vector<TfrmBurnProgress*> progressWindows() {
    std::vector<TfrmBurnProgress*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmBurnProgress" && w->isVisible())
            found.push_back(static_cast<TfrmBurnProgress*>(w));
    return found;
}

TEST(BurnProgressWindow, ShownWithThePercentDuringTheBurnOnly) {
    BurnRun run;
    run.burner.progress = true;
    run.burner.reportDuringBurn = {0, 45, 100};
    std::vector<QString> shown;
    // After each report exactly one progress window must be visible, and its text is recorded.
    run.burner.afterReport = [&] {
        const auto open = progressWindows();
        ASSERT_EQ(open.size(), 1u);
        shown.push_back(open[0]->text());
    };
    EXPECT_TRUE(burnWithProgressWindow(*run.burn, "/b/"));
    EXPECT_EQ(shown, (std::vector<QString>{"正在刻录 0%", "正在刻录 45%", "正在刻录 100%"}));
    // Once burnWithProgressWindow returns, no progress window remains visible.
    EXPECT_TRUE(progressWindows().empty());
}

}  // namespace
}  // namespace kadrix::clinical
