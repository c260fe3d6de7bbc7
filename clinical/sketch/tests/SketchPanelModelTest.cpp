// The panel's rules without a display: binding to an entry, the square and the line mark, the
// colour choice and the caption, against a list that records its updates.
#include <gtest/gtest.h>

#include <deque>

#include "sketch/MarkColors.h"
#include "sketch/SketchPanelModel.h"

namespace kadrix::clinical::sketch {
namespace {

using Kind = SketchEvent::Kind;

// Keeps entries in memory and counts every write through updateEntry, so tests can check both the
// stored values and whether showing wrote anything.
class FakeList : public SketchEntryList {
  public:
    int count() const override { return static_cast<int>(entries.size()); }
    int currentIndex() const override { return current; }
    // `at` throws on an index outside the list, so a model that reads past `count()` fails the
    // test instead of reading garbage.
    TImageItemInfo entry(int index) const override { return entries.at(index); }
    void updateEntry(int index, const TImageItemInfo& e) override {
        entries.at(index) = e;
        ++updates;
    }

    std::vector<TImageItemInfo> entries;
    // -1 means no current entry, the case the model must not write to.
    int current = -1;
    int updates = 0;
};

TImageItemInfo unmarked(int32_t imageId) {
    TImageItemInfo e;
    e.ImageID = imageId;
    return e;
}

// The end corner is the start plus 8, matching the 8-pixel square a new mark gets in sketch
// pixels, e.g. (0, 0, 8, 8).
TImageItemInfo marked(int32_t x, int32_t y, int32_t color) {
    TImageItemInfo e;
    e.PosX = x;
    e.PosY = y;
    e.PosXE = x + 8;
    e.PosYE = y + 8;
    e.PosColor = color;
    return e;
}

// Reduces events to their kinds so a test can check their order without their points or text.
std::vector<Kind> kinds(const std::vector<SketchEvent>& events) {
    std::vector<Kind> k;
    for (const SketchEvent& e : events) k.push_back(e.kind);
    return k;
}

// A 200 × 100 sketch in a 130 × 200 panel with the caption row: shown 130 × 65 at (0, 54).
class SketchPanelModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        model.setPanelSize({130, 200});
        // Random colours are handed out in list order. A third request throws from `at`, which
        // turns an unexpected random pick into a failure.
        model.setRandomColor([this] { return randomColors.at(randoms++); });
        // Records the colour the model offers, which is the mark's current colour, then answers
        // with the next queued colour. An empty queue answers nullopt, which the tests treat as a
        // cancelled choice.
        model.setColorChooser([this](int32_t current) -> std::optional<int32_t> {
            offered.push_back(current);
            if (answers.empty())
                return std::nullopt;
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }

    // Shows the list's current entry with a sketch file on disk that loads as 200 × 100.
    void show(bool shapeMode, bool pictureExists = true) {
        // The loader unloads and then reports a 200 × 100 picture, so each load starts from no
        // picture.
        model.ShowForEntry(&list, pictureExists, shapeMode, [this] {
            ++loads;
            model.unloadSketch();
            model.sketchLoaded({200, 100});
        });
    }

    SketchPanelModel model;
    FakeList list;
    int loads = 0;
    // Used in order by the first test: 0x123456 when the table colour is taken, then 0x654321 for
    // the tenth entry.
    std::vector<int32_t> randomColors = {0x123456, 0x654321};
    size_t randoms = 0;
    std::deque<std::optional<int32_t>> answers;
    std::vector<int32_t> offered;
};

TEST_F(SketchPanelModelTest, ANewSquareTakesTheColourOfItsPlaceUnlessAnotherEntryHasIt) {
    list.entries = {unmarked(1), unmarked(2), unmarked(3)};
    list.current = 2;
    // Entry 2 takes the table's third colour, 0xFF0000. Entry 0 takes 0x0000FF and entry 1 takes
    // 0x00FF00, as later tests show. The new square sits at the picture's top left, stored as (0,
    // 0)–(8, 8).
    show(true);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(model.pictureRect(), QRect(0, 54, 130, 65));
    EXPECT_TRUE(model.markShape().exists);
    EXPECT_EQ(model.markShape().topLeft, QPoint(0, 54));
    EXPECT_EQ(model.markShape().color, 0xFF0000);
    const TImageItemInfo& e = list.entries[2];
    EXPECT_EQ(e.PosColor, 0xFF0000);
    EXPECT_EQ(std::vector<int32_t>({e.PosX, e.PosY, e.PosXE, e.PosYE}),
              std::vector<int32_t>({0, 0, 8, 8}));
    // Showing only tells the caption box; nothing goes to the form.
    EXPECT_EQ(kinds(model.takeEvents()), std::vector<Kind>{Kind::ShowCaption});

    // Another entry already has the table's colour: a random one instead.
    list.entries = {unmarked(1), marked(10, 10, 0xFF0000), unmarked(3)};
    show(true);
    EXPECT_EQ(loads, 1) << "the picture is loaded once";
    EXPECT_EQ(list.entries[2].PosColor, 0x123456);
    EXPECT_EQ(model.markShape().color, 0x123456);

    // Beyond the table's nine colours: random.
    list.entries.assign(10, unmarked(0));
    list.current = 9;
    show(true);
    EXPECT_EQ(list.entries[9].PosColor, 0x654321);
}

TEST_F(SketchPanelModelTest, AStoredSquareIsShownWhereItIsAndKeptInsideThePicture) {
    list.entries = {marked(100, 50, 0x00FF00), marked(5000, 5000, 0x0000FF)};
    list.current = 0;
    show(true);
    // Stored (100, 50) in a 200 × 100 sketch shown 130 × 65 at (0, 54). x is 100 × 130 / 200 = 65.
    // y is 54 + 32.5, truncated to 86.
    EXPECT_EQ(model.markShape().topLeft, QPoint(65, 86));
    EXPECT_EQ(model.markShape().color, 0x00FF00);
    list.current = 1;
    show(true);
    // The far-off mark is pulled back so the 8-pixel square ends on the picture: 130 − 8 = 122 and
    // 54 + 65 − 8 = 111.
    EXPECT_EQ(model.markShape().topLeft, QPoint(122, 111));
    // Showing stores nothing: the far-off mark stays as it was.
    EXPECT_EQ(list.updates, 0);
    EXPECT_EQ(list.entries[1].PosX, 5000);

    // A resize refits the picture and the square.
    model.setPanelSize({260, 400});
    EXPECT_EQ(model.pictureRect(), QRect(0, 122, 260, 130));
    EXPECT_EQ(model.markShape().topLeft, QPoint(252, 244));
}

TEST_F(SketchPanelModelTest, ReleasingInShapeModeMovesTheSquareAndStoresTheMarkInSketchPixels) {
    list.entries = {unmarked(1), unmarked(2)};
    list.current = 1;
    show(true);
    model.takeEvents();
    // The release point is in picture coordinates. x is 65 × 200 / 130 = 100 and y is 10 × 100 /
    // 65 ≈ 15, and each end is 8 further. The square is drawn at 54 + 10 = 64.
    model.releasePicture({65, 10}, false);
    EXPECT_EQ(model.MarkX, 100);
    EXPECT_EQ(model.MarkXE, 108);
    EXPECT_EQ(model.MarkY, 15);
    EXPECT_EQ(model.MarkYE, 23);
    EXPECT_EQ(model.markShape().topLeft, QPoint(65, 64));
    const TImageItemInfo& e = list.entries[1];
    EXPECT_EQ(std::vector<int32_t>({e.PosX, e.PosY, e.PosXE, e.PosYE, e.PosColor}),
              std::vector<int32_t>({100, 15, 108, 23, 0x00FF00}));
    EXPECT_EQ(kinds(model.takeEvents()), std::vector<Kind>{Kind::MarkChanged});
    EXPECT_TRUE(offered.empty()) << "the left button asks for no colour";

    // A release dragged off the picture marks its edge, never a negative ("none") place.
    model.releasePicture({-30, 500}, false);
    EXPECT_EQ(std::vector<int32_t>({e.PosX, e.PosY}), std::vector<int32_t>({0, 98}));
}

TEST_F(SketchPanelModelTest, TheRightButtonOffersTheColourFirst) {
    list.entries = {unmarked(1)};
    list.current = 0;
    show(true);
    answers = {0x336699};
    // The offered colour is entry 0's table colour, and the chosen one replaces it on both the
    // square and the entry.
    model.releasePicture({20, 20}, true);
    EXPECT_EQ(offered, std::vector<int32_t>{0x0000FF});
    EXPECT_EQ(model.markShape().color, 0x336699);
    EXPECT_EQ(list.entries[0].PosColor, 0x336699);

    // Cancelled: the colour stays, the mark still moves.
    model.releasePicture({40, 40}, true);
    EXPECT_EQ(list.entries[0].PosColor, 0x336699);
    EXPECT_EQ(list.entries[0].PosX, 62);
    model.takeEvents();

    // On the square itself the chosen colour goes to the entry as well.
    answers = {0x00AA00};
    // This is the third offer, after the two picture releases. The left-button release that
    // follows offers none, so the count stays at 3.
    model.releaseMarkShape(true);
    EXPECT_EQ(list.entries[0].PosColor, 0x00AA00);
    EXPECT_EQ(model.markShape().color, 0x00AA00);
    EXPECT_EQ(kinds(model.takeEvents()), std::vector<Kind>{Kind::MarkChanged});
    model.releaseMarkShape(false);
    EXPECT_EQ(offered.size(), 3u);
}

TEST_F(SketchPanelModelTest, ALineIsDrawnWithARubberLineAndStoredWhileItIsDrawn) {
    list.entries = {unmarked(1)};
    list.current = 0;
    show(false);
    EXPECT_FALSE(model.markShape().exists);
    EXPECT_EQ(list.updates, 0);
    model.takeEvents();

    // Each move erases the last rubber line by drawing it again in XOR, then draws the new one.
    // The release erases the last one and draws the plain line. Stored ends are (13, 6) → (20, 9)
    // and (65, 26) → (100, 40).
    model.pressPicture({13, 6});
    EXPECT_TRUE(model.Dragging);
    model.movePicture({26, 13});
    model.movePicture({65, 26});
    model.releasePicture({65, 26}, false);
    EXPECT_FALSE(model.Dragging);
    const std::vector<SketchEvent> expected = {
        {Kind::XorLine, {13, 6}, {26, 13}, {}},   {Kind::XorLine, {13, 6}, {26, 13}, {}},  // erased
        {Kind::XorLine, {13, 6}, {65, 26}, {}},   {Kind::XorLine, {13, 6}, {65, 26}, {}},  // erased
        {Kind::PlainLine, {13, 6}, {65, 26}, {}}, {Kind::MarkChanged, {}, {}, {}},
    };
    EXPECT_EQ(model.takeEvents(), expected);
    const TImageItemInfo& e = list.entries[0];
    EXPECT_EQ(std::vector<int32_t>({e.PosX, e.PosY, e.PosXE, e.PosYE}),
              std::vector<int32_t>({20, 9, 100, 40}));
    EXPECT_EQ(e.PosColor, -1) << "a line has no colour of its own";
    EXPECT_EQ(list.updates, 2);
}

TEST_F(SketchPanelModelTest, WithoutACurrentEntryNothingChangesAndNothingIsSent) {
    list.entries = {unmarked(1)};
    list.current = 0;
    show(true);
    // The list stays bound, but with no current entry. Offers and the shown square still change,
    // while entries and events stay untouched.
    list.current = -1;
    model.takeEvents();
    const int updates = list.updates;

    answers = {0x111111};
    model.releasePicture({50, 20}, true);
    EXPECT_EQ(offered.size(), 1u) << "the colour is still offered";
    EXPECT_EQ(model.markShape().color, 0x111111);
    model.captionChanged("胃窦");
    EXPECT_EQ(list.updates, updates);
    EXPECT_TRUE(model.takeEvents().empty());

    // Line mode: a press still starts a rubber line, a move draws nothing.
    list.current = 0;
    show(false);
    list.current = -1;
    model.takeEvents();
    model.pressPicture({5, 5});
    EXPECT_TRUE(model.Dragging);
    model.movePicture({30, 30});
    model.releasePicture({30, 30}, false);
    EXPECT_TRUE(model.takeEvents().empty());
    EXPECT_EQ(list.updates, updates);
}

TEST_F(SketchPanelModelTest, ACaptionChangeUpdatesTheEntryAndTellsTheForm) {
    TImageItemInfo first = unmarked(0);
    first.Caption = "胃体";
    list.entries = {first};
    list.current = 0;
    // Line mode with no picture file. The caption still goes out with ShowCaption.
    show(false, false);
    EXPECT_EQ(model.takeEvents(), std::vector<SketchEvent>({{Kind::ShowCaption, {}, {}, "胃体"}}));
    model.captionChanged("十二指肠");
    EXPECT_EQ(list.entries[0].Caption, "十二指肠");
    EXPECT_EQ(kinds(model.takeEvents()), std::vector<Kind>{Kind::MarkChanged});
}

TEST_F(SketchPanelModelTest, WithoutASketchPictureMarksAreStillKeptInTheEntry) {
    list.entries = {marked(30, 30, 0x00FF00)};
    list.current = 0;
    // No file: nothing is loaded and no square is made.
    show(true, false);
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(model.markShape().exists);
    model.releasePicture({60, 60}, false);
    const TImageItemInfo& e = list.entries[0];
    EXPECT_EQ(std::vector<int32_t>({e.PosX, e.PosY, e.PosXE, e.PosYE, e.PosColor}),
              std::vector<int32_t>({0, 0, 8, 8, 0x00FF00}));
    EXPECT_EQ(kinds(model.takeEvents()), (std::vector<Kind>{Kind::ShowCaption, Kind::MarkChanged}));

    // A file that cannot be read: the square is made in the empty picture's corner.
    list.entries = {unmarked(1)};
    // This loader never reports a size, so no picture is loaded. The square still appears at the
    // empty picture's corner with entry 0's table colour.
    model.ShowForEntry(&list, true, true, [] {});
    EXPECT_FALSE(model.hasPicture());
    EXPECT_TRUE(model.markShape().exists);
    EXPECT_EQ(model.markShape().topLeft, QPoint(0, 0));
    EXPECT_EQ(list.entries[0].PosColor, 0x0000FF);
}

TEST_F(SketchPanelModelTest, ColorUsedLooksAtEveryEntry) {
    // With no list bound, no colour counts as used.
    EXPECT_FALSE(model.ColorUsed(0xFF0000)) << "no list bound";
    list.entries = {marked(1, 1, 0x00FF00), marked(2, 2, 0xFF0000)};
    list.current = 0;
    // Binding through ShowForEntry lets ColorUsed scan every entry, the current one included.
    show(true, false);
    EXPECT_TRUE(model.ColorUsed(0xFF0000));
    EXPECT_TRUE(model.ColorUsed(0x00FF00));
    EXPECT_FALSE(model.ColorUsed(0x0000FF));
}

TEST(MarkColors, RandomColoursStayBelowTheLimit) {
    for (int i = 0; i < 1000; ++i) {
        // Each colour must lie in [0, RandomColorLimit), never negative, since −1 means no colour.
        const int32_t c = randomMarkColor();
        ASSERT_GE(c, 0);
        ASSERT_LT(c, RandomColorLimit);
    }
}

}  // namespace
}  // namespace kadrix::clinical::sketch
