/*
 * Drives ThumbnailStrip through its public operations and checks its entries, its cells and the
 * events it queues for the host form. The helpers build entries under /pool/ with a print number
 * and a saved flag, list names and selected indexes, and turn box and print-mark events into the
 * id, WParam and LParam triples the form's messages carry. The tests cover the entry limit,
 * ordering, filtering, removal, selection by kinds of click, and the rules tying print and save
 * ticks. They also cover cell geometry and hit testing, discarding unsaved files through a recycle
 * bin with retries, and the zoom loop.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "thumbnails/ThumbnailStrip.h"

namespace kadrix::clinical::thumbnails {
namespace {

using Kind = StripEvent::Kind;

TImageItemInfo image(const std::string& name, int printNo = -1, int saved = 0) {
    TImageItemInfo e;
    e.FileName = "/pool/" + name;
    e.ShowFile = e.FileName;
    e.PrintNo = printNo;
    e.Saved = saved;
    e.ImageID = saved ? 100 + printNo : 0;
    return e;
}

std::vector<std::string> names(const ThumbnailStrip& strip) {
    std::vector<std::string> out;
    // substr(6) drops the six characters of "/pool/" that image() puts in front.
    for (int i = 0; i < strip.Count(); ++i) out.push_back(strip.entry(i).FileName.substr(6));
    return out;
}

std::vector<int> selected(const ThumbnailStrip& strip) {
    std::vector<int> out;
    for (int i = 0; i < strip.Count(); ++i) {
        if (strip.entry(i).Selected)
            out.push_back(i);
    }
    return out;
}

// The messages a form receives, as (id, WParam, LParam) with 3025 naming the entry's index.
struct Sent {
    int id;
    int w;
    int l;
    bool operator==(const Sent&) const = default;
};
// Other event kinds are skipped. A box change gives 5025 with WParam 1 for a tick and LParam 1 for
// the save box, so {5025, 1, 0} is a print tick.
std::vector<Sent> messages(const std::vector<StripEvent>& events) {
    std::vector<Sent> out;
    for (const StripEvent& e : events) {
        if (e.kind == Kind::BoxChanged)
            out.push_back({5025, e.ticked ? 1 : 0, e.box == Box::Save ? 1 : 0});
        else if (e.kind == Kind::PrintMarkChanged)
            out.push_back({3025, e.index, 0});
    }
    return out;
}

class ThumbnailStripTest : public ::testing::Test {
  protected:
    void fill(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(strip.AddEntry(image(std::to_string(i) + ".jpg")));
        // Events queued by the additions are dropped, so each test sees only its own.
        strip.takeEvents();
    }
    ThumbnailStrip strip;
};

TEST_F(ThumbnailStripTest, TheHundredAndFirstEntryIsRefusedAndTheHundredStay) {
    fill(100);
    const platform::Status refused = strip.AddEntry(image("101.jpg"));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.message(), "图像太多，超出范围，请删除部分图像！");
    EXPECT_EQ(strip.Count(), 100);
    // Insertion is refused with the same text and leaves the first entry as it was.
    EXPECT_EQ(strip.InsertEntryAt(image("101.jpg"), 0).message(), TooManyImagesText);
    EXPECT_EQ(strip.entry(0).FileName, "/pool/0.jpg");
    // A removal frees a cell for the next one.
    ASSERT_TRUE(strip.RemoveEntry(5, false));
    EXPECT_TRUE(strip.AddEntry(image("101.jpg")));
    EXPECT_EQ(strip.Count(), 100);
}

TEST_F(ThumbnailStripTest, PrintOrderInsertsByPrintNo) {
    strip.setSortByPrintNo(true);
    // With sorting on, entries go in ascending PrintNo and -1 goes after every numbered one. The
    // last one added, p2, ends up at index 1.
    for (int printNo : {3, 1, -1, 2}) strip.AddEntry(image("p" + std::to_string(printNo), printNo));
    EXPECT_EQ(names(strip), (std::vector<std::string>{"p1", "p2", "p3", "p-1"}));
    // The one added last is current.
    EXPECT_EQ(strip.CurrentIndex(), 1);

    // Without sorting, entries keep the order in which they were added.
    ThumbnailStrip unsorted;
    for (int printNo : {3, 1}) unsorted.AddEntry(image("p" + std::to_string(printNo), printNo));
    EXPECT_EQ(names(unsorted), (std::vector<std::string>{"p3", "p1"}));
}

TEST_F(ThumbnailStripTest, DicomFilesOnlyWhenShown) {
    struct Case {
        bool showDcm;
        std::string name;
        int count;
    } cases[] = {{false, "a.DCM", 0}, {false, "a.dcm", 0}, {true, "a.DCM", 1}, {false, "a.jpg", 1}};
    for (const Case& c : cases) {
        ThumbnailStrip s;
        s.setShowDcm(c.showDcm);
        EXPECT_TRUE(s.AddEntry(image(c.name)));
        EXPECT_EQ(s.Count(), c.count) << c.name << " " << c.showDcm;
    }
}

// AddEntry clears Selected and MarkChanged from the value passed in and marks the entry present.
TEST_F(ThumbnailStripTest, AddedEntriesStartClearedAndPresent) {
    TImageItemInfo e = image("a.jpg");
    e.Selected = true;
    e.MarkChanged = true;
    strip.AddEntry(e);
    EXPECT_FALSE(strip.entry(0).Selected);
    EXPECT_FALSE(strip.entry(0).MarkChanged);
    EXPECT_TRUE(strip.present(0));
}

// Removing an entry before the current one moves the index down to keep the same image. Removing
// the current one keeps the index, now on the following image, or moves to the new last entry when
// it was last. An emptied strip has -1.
TEST_F(ThumbnailStripTest, RemovingKeepsTheRightEntryCurrent) {
    struct Case {
        const char* name;
        int current, removed;
        int expectedCurrent;
        std::string expectedImage;
    } cases[] = {
        {"the current last entry", 4, 4, 3, "3.jpg"},
        {"an entry before the current one", 3, 1, 2, "3.jpg"},
        {"an entry after the current one", 1, 3, 1, "1.jpg"},
        {"the current entry in the middle", 2, 2, 2, "3.jpg"},
    };
    for (const Case& c : cases) {
        ThumbnailStrip s;
        for (int i = 0; i < 5; ++i) s.AddEntry(image(std::to_string(i) + ".jpg"));
        s.SelectEntry(c.current);
        ASSERT_TRUE(s.RemoveEntry(c.removed, true)) << c.name;
        EXPECT_EQ(s.CurrentIndex(), c.expectedCurrent) << c.name;
        EXPECT_EQ(s.entry(s.CurrentIndex()).FileName, "/pool/" + c.expectedImage) << c.name;
    }
    ThumbnailStrip single;
    single.AddEntry(image("only.jpg"));
    single.RemoveEntry(0, true);
    EXPECT_EQ(single.CurrentIndex(), -1);
}

TEST_F(ThumbnailStripTest, BadIndexesFailWithTheirTexts) {
    fill(2);
    EXPECT_EQ(strip.RemoveEntry(2, false).message(), "索引超出图象列表范围！");
    EXPECT_TRUE(strip.RemoveEntry(-1, false));  // does nothing
    for (int bad : {-1, 2}) {
        EXPECT_EQ(strip.GetEntry(bad).message(), "超出索引范围！");
        EXPECT_EQ(strip.UpdateEntry(bad, image("x.jpg")).message(), "超出索引范围！");
    }
    EXPECT_EQ(strip.Count(), 2);
    strip.MarkPresent(7);  // ignored
    // An index out of range leaves no entry current, although the last added one was current
    // before.
    strip.SelectEntry(9);
    EXPECT_EQ(strip.CurrentIndex(), -1);
}

TEST_F(ThumbnailStripTest, UpdateKeepsTheSelectionAndMarksTheChange) {
    fill(2);
    // Selecting entry 1 first lets the update show that Selected survives, although the new value
    // clears it.
    strip.clickThumbnail(1, {});
    TImageItemInfo changed = image("other.jpg");
    changed.Selected = false;
    changed.Caption = "胃";
    ASSERT_TRUE(strip.UpdateEntry(1, changed));
    EXPECT_TRUE(strip.entry(1).Selected);
    EXPECT_TRUE(strip.entry(1).MarkChanged);
    EXPECT_EQ(strip.entry(1).FileName, "/pool/other.jpg");
    // The print caption is the fixed prefix, a space and the caption.
    EXPECT_EQ(strip.cell(1).printCaption, "打印 胃");
}

TEST_F(ThumbnailStripTest, FindEntryIgnoresCaseAndBlanks) {
    fill(3);
    // Leading and trailing blanks are trimmed and case is ignored before comparing with each
    // FileName.
    EXPECT_EQ(strip.FindEntry("  /POOL/1.JPG "), 1);
    EXPECT_EQ(strip.FindEntry("/pool/9.jpg"), -1);
}

TEST_F(ThumbnailStripTest, PresentBookkeepingRemovesOnlyTheStaleOfOneKind) {
    strip.AddEntry(image("stored-a", 1, 1));
    strip.AddEntry(image("stored-b", 2, 1));
    strip.AddEntry(image("temp", -1, 0));
    strip.ClearPresent();
    strip.MarkPresent(1);
    // The argument limits removal to entries whose Saved is 1, so the unmarked stored-a goes while
    // the unmarked temp stays.
    strip.RemoveNotPresent(1);
    EXPECT_EQ(names(strip), (std::vector<std::string>{"stored-b", "temp"}));
}

TEST_F(ThumbnailStripTest, CountersOfTheList) {
    // An empty strip reports 0. CountUnsaved counts entries with Saved 0, whatever their PrintNo.
    EXPECT_EQ(strip.MaxPrintNo(), 0);
    strip.AddEntry(image("a", -1, 0));
    strip.AddEntry(image("b", 4, 1));
    strip.AddEntry(image("c", 2, 0));
    EXPECT_EQ(strip.CountUnsaved(), 2);
    EXPECT_EQ(strip.MaxPrintNo(), 4);
}

// Ctrl toggles the clicked entry. Shift selects the range from the lowest selected entry to the
// clicked one and drops the rest. With nothing selected, or when the lowest selected is the
// clicked entry itself, shift leaves nothing selected.
TEST_F(ThumbnailStripTest, SelectionByPlainCtrlAndShiftClicks) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, ClickKeys>> clicks;
        std::vector<int> expected;
    } cases[] = {
        {"plain click selects one", {{1, {}}, {3, {}}}, {3}},
        {"ctrl adds and removes", {{1, {}}, {3, {true, false}}, {1, {true, false}}}, {3}},
        {"shift selects a range downwards", {{1, {}}, {4, {false, true}}}, {1, 2, 3, 4}},
        {"shift selects a range upwards", {{3, {}}, {0, {false, true}}}, {0, 1, 2, 3}},
        {"shift from the lowest selected",
         {{4, {}}, {2, {true, false}}, {0, {false, true}}},
         {0, 1, 2}},
        {"shift with nothing selected", {{0, {false, true}}}, {}},
        {"shift on the only selected entry", {{2, {}}, {2, {false, true}}}, {}},
    };
    for (const Case& c : cases) {
        ThumbnailStrip s;
        for (int i = 0; i < 5; ++i) s.AddEntry(image(std::to_string(i)));
        s.takeEvents();
        for (const auto& [index, keys] : c.clicks) s.clickThumbnail(index, keys);
        EXPECT_EQ(selected(s), c.expected) << c.name;
        // Every click makes its entry current and tells the host.
        EXPECT_EQ(s.CurrentIndex(), c.clicks.back().first) << c.name;
        const auto events = s.takeEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, Kind::Select);
        EXPECT_EQ(events.back().index, c.clicks.back().first);
    }
}

TEST_F(ThumbnailStripTest, DoubleClickSelectsThenReportsTheCurrentEntry) {
    fill(3);
    // The double click first selects as a plain click does, then reports the entry.
    strip.doubleClickThumbnail(2, {});
    const auto events = strip.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Select);
    EXPECT_EQ(events[1].kind, Kind::ItemDblClick);
    EXPECT_EQ(events[1].index, 2);
}

TEST_F(ThumbnailStripTest, SelectedAndCurrentCellsAreHighlighted) {
    fill(3);
    strip.clickThumbnail(0, {});
    strip.clickThumbnail(2, {true, false});
    EXPECT_TRUE(strip.cell(0).highlighted);
    EXPECT_FALSE(strip.cell(1).highlighted);
    EXPECT_TRUE(strip.cell(2).highlighted);
    // Drawing a cell also marks the current entry; selecting colours by the selection alone.
    strip.clickThumbnail(2, {true, false});
    EXPECT_FALSE(strip.cell(2).highlighted);
    TImageItemInfo captioned = strip.entry(2);
    captioned.Caption = "胃";
    strip.UpdateEntry(2, captioned);
    EXPECT_TRUE(strip.cell(2).highlighted);
}

TEST_F(ThumbnailStripTest, TickingPrintTicksSave) {
    fill(2);
    // Ticking print also ticks save and numbers the entry MaxPrintNo + 1. The form hears the print
    // box first, then the save box.
    strip.clickPrintBox(1);
    EXPECT_TRUE(strip.entry(1).IsPrint);
    EXPECT_TRUE(strip.entry(1).IsSave);
    EXPECT_TRUE(strip.cell(1).saveTicked);
    EXPECT_EQ(strip.entry(1).PrintNo, 1);
    EXPECT_EQ(messages(strip.takeEvents()), (std::vector<Sent>{{5025, 1, 0}, {5025, 1, 1}}));
    EXPECT_EQ(strip.CurrentIndex(), 1);

    // The next image ticked for printing comes after it.
    strip.clickPrintBox(0);
    EXPECT_EQ(strip.entry(0).PrintNo, 2);
}

// A stored order at the int limit (read from a damaged mark) is the order of the next one too.
TEST_F(ThumbnailStripTest, TheNextPrintOrderStopsAtTheIntLimit) {
    strip.AddEntry(image("last.jpg", INT_MAX));
    fill(1);
    strip.clickPrintBox(strip.FindEntry("/pool/0.jpg"));
    // MaxPrintNo + 1 would pass the int limit, so the new number stays at INT_MAX.
    EXPECT_EQ(strip.entry(strip.FindEntry("/pool/0.jpg")).PrintNo, INT_MAX);
}

TEST_F(ThumbnailStripTest, UntickingSaveUnticksPrint) {
    fill(1);
    strip.clickPrintBox(0);
    strip.takeEvents();
    // The print box is unticked along with save; the print message comes before the save one.
    strip.clickSaveBox(0);
    EXPECT_FALSE(strip.entry(0).IsSave);
    EXPECT_FALSE(strip.entry(0).IsPrint);
    EXPECT_FALSE(strip.cell(0).printTicked);
    EXPECT_EQ(messages(strip.takeEvents()), (std::vector<Sent>{{5025, 0, 0}, {5025, 0, 1}}));
}

TEST_F(ThumbnailStripTest, UntickingPrintLeavesSave) {
    fill(1);
    strip.clickPrintBox(0);
    strip.takeEvents();
    // Unticking print sends only the print box message and leaves save ticked.
    strip.clickPrintBox(0);
    EXPECT_FALSE(strip.entry(0).IsPrint);
    EXPECT_TRUE(strip.entry(0).IsSave);
    EXPECT_EQ(messages(strip.takeEvents()), (std::vector<Sent>{{5025, 0, 0}}));
}

TEST_F(ThumbnailStripTest, StoredEntriesReportTheirPrintMarkAndStayStored) {
    TImageItemInfo stored = image("stored", -1, 1);
    stored.IsSave = true;
    strip.AddEntry(image("temp"));
    strip.AddEntry(stored);
    // A stored entry, Saved 1, shows no save box but keeps it ticked.
    EXPECT_FALSE(strip.cell(1).saveVisible);
    EXPECT_TRUE(strip.cell(1).saveTicked);
    strip.takeEvents();

    // Ticking print registers the image with the number it ends up with.
    strip.clickPrintBox(1);
    EXPECT_EQ(messages(strip.takeEvents()), (std::vector<Sent>{{5025, 1, 0}, {3025, 1, 0}}));
    EXPECT_EQ(strip.entry(1).PrintNo, 1);

    // Unticking print of a stored image: 3025 again, save stays ticked.
    strip.clickPrintBox(1);
    EXPECT_EQ(messages(strip.takeEvents()), (std::vector<Sent>{{5025, 0, 0}, {3025, 1, 0}}));
    EXPECT_TRUE(strip.entry(1).IsSave);

    // A stored image's save box is ticked again at once.
    strip.clickSaveBox(1);
    EXPECT_TRUE(strip.cell(1).saveTicked);
    EXPECT_TRUE(strip.entry(1).IsSave);
}

TEST_F(ThumbnailStripTest, ReleaseOverATickedPrintBoxRenumbers) {
    fill(2);
    strip.clickPrintBox(0);
    strip.clickPrintBox(1);
    ASSERT_EQ(strip.entry(1).PrintNo, 2);
    // Releasing over a ticked box gives it the next number: the highest is 2, so entry 0 becomes
    // 3.
    strip.releaseOverPrintBox(0);
    EXPECT_EQ(strip.entry(0).PrintNo, 3);
    strip.clickPrintBox(1);  // unticked: keeps its number
    strip.releaseOverPrintBox(1);
    EXPECT_EQ(strip.entry(1).PrintNo, 2);
}

TEST_F(ThumbnailStripTest, DrawingTicksBoxesAsClicksDoAndCounts) {
    TImageItemInfo marked = image("marked");
    marked.IsPrint = true;
    TImageItemInfo stored = image("stored", 1, 1);
    stored.IsSave = true;
    strip.AddEntry(image("plain"));
    strip.AddEntry(marked);
    strip.AddEntry(stored);
    // The marked image's print box ticks its save box too.
    EXPECT_TRUE(strip.entry(1).IsSave);
    strip.takeEvents();

    BoxCounters counters;
    // Redrawing every cell adds the ticked boxes into the counters.
    strip.RelayoutCounting(counters);
    EXPECT_EQ(counters.print, 1);
    EXPECT_EQ(counters.save, 1);
    // Nothing changed, so nothing is clicked.
    EXPECT_TRUE(messages(strip.takeEvents()).empty());
}

TEST_F(ThumbnailStripTest, ImportedImagesAreTickedForPrintingByDefault) {
    TImageItemInfo imported = image("imported", -1, 1);
    imported.ImageID = 77;
    TImageItemInfo video = image("clip.avi", -1, 1);
    video.ImageID = 78;
    strip.AddEntry(imported);
    strip.AddEntry(video);
    strip.setDefaultPrint(true);
    // The ids are separated by semicolons. Only the picture is ticked: the video shows no print
    // box, and the list is emptied once used.
    strip.setNewIds(";77;78;");
    strip.Relayout();
    EXPECT_TRUE(strip.entry(0).IsPrint);
    EXPECT_FALSE(strip.entry(1).IsPrint);
    EXPECT_FALSE(strip.cell(1).printVisible);
    EXPECT_TRUE(strip.NewIds().empty());
}

TEST_F(ThumbnailStripTest, AReusedCellDoesNotCarryItsOldTicks) {
    fill(100);
    strip.clickPrintBox(0);
    strip.RemoveEntry(0, false);
    strip.takeEvents();
    // The only free cell is the one just left, boxes still ticked: drawing unticks them and
    // the form hears it, as it heard the ticks.
    strip.AddEntry(image("fresh"));
    EXPECT_FALSE(strip.entry(99).IsPrint);
    EXPECT_FALSE(strip.entry(99).IsSave);
    EXPECT_FALSE(strip.cell(99).printTicked);
    EXPECT_EQ(messages(strip.takeEvents()), (std::vector<Sent>{{5025, 0, 0}, {5025, 0, 1}}));
}

TEST_F(ThumbnailStripTest, CellSizeAndPlacesFollowTheStrip) {
    strip.SetRowMode(false);
    strip.setStripExtent({300, 500, 280, false});
    fill(3);
    strip.Resize({300, 500, 280, false});
    EXPECT_EQ(strip.cellSize(), QSize(278, 208));
    EXPECT_EQ(strip.cell(2).cell, QRect(1, 419, 278, 208));
    // A one-pixel resize changes nothing; a real one recomputes.
    strip.Resize({301, 500, 281, false});
    EXPECT_EQ(strip.ThumbWidth(), 278);
    strip.Resize({400, 500, 380, false});
    // The usable 380 less 2 gives a width of 378.
    EXPECT_EQ(strip.ThumbWidth(), 378);
    EXPECT_EQ(strip.LastExtent(), 400);
    EXPECT_EQ(strip.cell(1).cell.top(), 284 + 1 + 1);  // 283.5 goes to 284
}

TEST_F(ThumbnailStripTest, HitTestFindsThePartInFront) {
    strip.SetRowMode(false);
    strip.SetUseFixWidth(true);
    strip.setStripExtent({480, 500, 460, false});
    strip.AddEntry(image("a.jpg"));
    strip.AddEntry(image("clip.avi"));
    strip.SetThumbWidth(150);
    const QPoint origin = strip.cell(0).cell.topLeft();
    EXPECT_EQ(strip.hitTest(origin + QPoint(50, 50)).part, CellPart::Thumbnail);
    // The box rects are in cell coordinates, so the cell's origin is added before hit testing.
    EXPECT_EQ(strip.hitTest(origin + strip.cell(0).printBox.center()).part, CellPart::PrintBox);
    EXPECT_EQ(strip.hitTest(origin + strip.cell(0).saveBox.center()).part, CellPart::SaveBox);
    EXPECT_EQ(strip.hitTest(origin + QPoint(1, 130)).part, CellPart::Panel);
    const QPoint video = strip.cell(1).cell.topLeft();
    // Only a video cell has a film icon, and the point (120, 10) falls inside it.
    EXPECT_EQ(strip.hitTest(video + QPoint(120, 10)), (CellHit{1, CellPart::FilmIcon}));
    // A point past every cell hits no index.
    EXPECT_EQ(strip.hitTest(QPoint(470, 400)).index, -1);
}

class FakeBin : public RecycleBin {
  public:
    bool moveToRecycleBin(const std::string& file) override {
        tries.push_back(file);
        // operator[] puts 0 in for files not listed, so those move at the first try.
        int& left = failures[file];
        if (left > 0) {
            --left;
            return false;
        }
        return true;
    }
    // Pauses are recorded rather than waited out.
    void pause(int milliseconds) override { pauses.push_back(milliseconds); }
    std::map<std::string, int> failures;
    std::vector<std::string> tries;
    std::vector<int> pauses;
};

TEST_F(ThumbnailStripTest, DiscardUnsavedMovesTemporaryFilesAndRetriesOnce) {
    strip.AddEntry(image("t1"));
    strip.AddEntry(image("s1", 1, 1));
    strip.AddEntry(image("t2"));
    strip.AddEntry(image("t3"));
    FakeBin bin;
    bin.failures["/pool/t1"] = 1;  // moves on the retry
    bin.failures["/pool/t2"] = 4;  // never within the steps
    // Only t1 moves, after one failed try, one 200 ms pause and one retry. t2 fails both of its
    // tries, giving one more pause each time.
    EXPECT_EQ(strip.DiscardUnsaved(bin), 1);
    EXPECT_EQ(names(strip), (std::vector<std::string>{"s1", "t2", "t3"}));
    EXPECT_EQ(bin.pauses, (std::vector<int>{200, 200, 200}));
    // Four steps for four entries: t1, s1 passed over, t2 twice.
    EXPECT_EQ(bin.tries, (std::vector<std::string>{"/pool/t1", "/pool/t1", "/pool/t2", "/pool/t2",
                                                   "/pool/t2", "/pool/t2"}));
}

TEST_F(ThumbnailStripTest, ZoomLoopWalksAndCarriesThePrintMark) {
    fill(3);
    std::vector<int> shown;
    // The callback gets the index shown and its print mark, and answers with a step and a print
    // mark. Step 1 moves to the next entry and step 0 to the previous one; 5, -1 or a step past
    // either end ends the loop.
    strip.zoomLoop(1, [&](int index, bool print) {
        shown.push_back(index);
        if (shown.size() == 1)
            return ThumbnailStrip::ZoomAnswer{1, true};  // ticks print, goes to the next
        if (shown.size() == 2)
            return ThumbnailStrip::ZoomAnswer{1, print};  // beyond the last: ends
        return ThumbnailStrip::ZoomAnswer{-1, print};
    });
    EXPECT_EQ(shown, (std::vector<int>{1, 2}));
    EXPECT_TRUE(strip.entry(1).IsPrint);
    // A true print answer ticks print and save as a click does, and a 3025 for the entry follows.
    EXPECT_EQ(messages(strip.takeEvents()),
              (std::vector<Sent>{{5025, 1, 0}, {5025, 1, 1}, {3025, 1, 0}}));

    shown.clear();
    strip.zoomLoop(2, [&](int index, bool print) {
        shown.push_back(index);
        // Walking back from index 2 reaches 0, whose answer of 5 ends the loop.
        return ThumbnailStrip::ZoomAnswer{index == 0 ? 5 : 0, print};
    });
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0}));

    // A capture arriving at the top while an entry is shown: its print answer and the next step
    // follow the entry shown, not the position it had.
    const std::string viewed = strip.entry(2).FileName;
    shown.clear();
    strip.zoomLoop(2, [&](int index, bool) {
        shown.push_back(index);
        if (shown.size() == 1) {
            TImageItemInfo capture;
            capture.FileName = "/captures/new.jpg";
            EXPECT_TRUE(strip.InsertEntryAt(capture, 0).ok());
            return ThumbnailStrip::ZoomAnswer{0, true};
        }
        return ThumbnailStrip::ZoomAnswer{-1, false};
    });
    // The capture pushes the entry shown to index 3. The loop follows it, so step 0 goes back to
    // index 2 and the print answer lands on index 3.
    EXPECT_EQ(shown, (std::vector<int>{2, 2}));
    EXPECT_EQ(strip.entry(3).FileName, viewed);
    EXPECT_TRUE(strip.entry(3).IsPrint);
}

}  // namespace
}  // namespace kadrix::clinical::thumbnails
