/*
 * Runs the print-selection rules on two bare strips. One is the main list, sorted by print order;
 * the other is the all-images browser. A recording registration lets each test see which calls
 * were made and make them fail. The tests cover ids that are refused, printing and unprinting from
 * the browser, print orders that follow one another or sit at the int limit, unsaved captures, and
 * unprinting from the main list.
 */
#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <vector>

#include "mainwindow/PrintSelection.h"
#include "thumbnails/ThumbnailStrip.h"

using namespace kadrix::clinical;
using thumbnails::ThumbnailStrip;

namespace {

// Builds an entry for an image that is already stored and marked for saving, with its print mark
// and stored mark set equal.
TImageItemInfo stored(const char* file, int32_t id, bool print, int32_t printNo) {
    TImageItemInfo e;
    e.FileName = e.ShowFile = file;
    e.IsSave = true;
    e.Saved = 1;
    e.ImageID = id;
    e.IsPrint = e.StoredPrint = print;
    e.PrintNo = printNo;
    return e;
}

class PrintSelection : public ::testing::Test {
  protected:
    // Both lists start with images 11 and 12 printed at orders 1 and 2. Only the browser also
    // holds 13, stored but not printed.
    void SetUp() override {
        main.setSortByPrintNo(true);
        for (auto* list : {&main, &all}) {
            list->AddEntry(stored("/a/1.jpg", 11, true, 1));
            list->AddEntry(stored("/a/2.jpg", 12, true, 2));
        }
        all.AddEntry(stored("/a/3.jpg", 13, false, -1));
        main.takeEvents();
        all.takeEvents();
    }

    // The main window's SetPrintState as the browser calls it: in the all-images mode.
    std::function<bool(int32_t, bool, int32_t)> fromBrowser() {
        // Calls setPrintState in the all-images mode, as the browser does, so a print copies the
        // browser's entry into the main list.
        return [this](int32_t id, bool print, int32_t order) {
            return setPrintState(main, &all, true, id, print, order, registration);
        };
    }

    ThumbnailStrip main, all;
    std::vector<std::tuple<int32_t, bool, int32_t>> registered;
    bool registrationWorks = true;
    // Records each call and answers with registrationWorks, so a test can refuse registration.
    PrintRegistration registration = [this](int32_t id, bool print, int32_t order) {
        registered.emplace_back(id, print, order);
        return registrationWorks;
    };
};

}  // namespace

TEST_F(PrintSelection, NoImageIdChangesNothing) {
    // Ids of 0 and −1 return false before registration is called, so nothing is recorded.
    EXPECT_FALSE(setPrintState(main, &all, true, 0, true, 5, registration));
    EXPECT_FALSE(setPrintState(main, &all, false, -1, false, -1, registration));
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(main.Count(), 2);
}

TEST_F(PrintSelection, SavedImagePrintedThenUnprintedFromTheBrowser) {
    const int x = all.FindEntry("/a/3.jpg");
    // Image 13 is already marked for saving, so the toggle flips its print mark. The browser's
    // highest order is 2, so image 13 is registered at order 3 and copied to the end of the main
    // list.
    browserPrintToggle(all, main, x, fromBrowser());
    ASSERT_EQ(main.Count(), 3);
    EXPECT_EQ(main.entry(2).ImageID, 13);  // after the highest print order
    EXPECT_EQ(main.entry(2).PrintNo, 3);
    EXPECT_TRUE(main.entry(2).StoredPrint);
    EXPECT_TRUE(all.entry(x).IsPrint);
    EXPECT_TRUE(all.entry(x).StoredPrint);

    // The first toggle set StoredPrint to true, so unprinting now differs from it. Image 13 is
    // registered with −1 and removed from the main list.
    browserPrintToggle(all, main, x, fromBrowser());
    EXPECT_EQ(main.Count(), 2);
    EXPECT_EQ(indexOfImage(main, 13), -1);
    EXPECT_FALSE(all.entry(x).IsPrint);
    EXPECT_FALSE(all.entry(x).StoredPrint);
    EXPECT_EQ(registered,
              (std::vector<std::tuple<int32_t, bool, int32_t>>{{13, true, 3}, {13, false, -1}}));
}

TEST_F(PrintSelection, TwoImagesPrintedInARowGetTwoOrders) {
    all.AddEntry(stored("/a/4.jpg", 14, false, -1));
    browserPrintToggle(all, main, all.FindEntry("/a/3.jpg"), fromBrowser());
    // The browser's entry for image 13 kept order 3, so the next NextPrintNo gives 4.
    browserPrintToggle(all, main, all.FindEntry("/a/4.jpg"), fromBrowser());
    ASSERT_EQ(main.Count(), 4);
    EXPECT_EQ(main.entry(2).PrintNo, 3);
    EXPECT_EQ(main.entry(3).PrintNo, 4);
}

TEST_F(PrintSelection, AnOrderAtTheIntLimitIsTheLastOneGiven) {
    // An order of INT_MAX is already in the browser, and the order given is INT_MAX itself, not a
    // value past it.
    all.AddEntry(stored("/a/9.jpg", 19, true, INT_MAX));
    browserPrintToggle(all, main, all.FindEntry("/a/3.jpg"), fromBrowser());
    EXPECT_EQ(registered, (std::vector<std::tuple<int32_t, bool, int32_t>>{{13, true, INT_MAX}}));
}

TEST_F(PrintSelection, UnsavedImageIsMarkedForSavingFirstAndNeverMoves) {
    TImageItemInfo fresh;
    fresh.FileName = "/pool/9.jpg";
    all.AddEntry(fresh);
    // The main list now holds an unsaved entry. After a toggle, CountUnsaved is positive, so
    // ClearPresent and RemoveNotPresent(0) drop that entry.
    main.AddEntry(fresh);  // an unsaved capture in the main list leaves it after a toggle
    const int i = all.FindEntry("/pool/9.jpg");

    // The first toggle only marks the entry for saving. The second sets its print mark, but the
    // entry is not stored (Saved is not 1), so nothing is registered.
    browserPrintToggle(all, main, i, fromBrowser());
    EXPECT_TRUE(all.entry(i).IsSave);
    EXPECT_FALSE(all.entry(i).IsPrint);
    browserPrintToggle(all, main, i, fromBrowser());
    EXPECT_TRUE(all.entry(i).IsPrint);
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(main.Count(), 2);
    EXPECT_EQ(main.FindEntry("/pool/9.jpg"), -1);
}

TEST_F(PrintSelection, UnprintedFromTheMainListLeavesItAndTheBrowserFollows) {
    // From the main list, the registration gets order −1. The main entry is removed, and the
    // browser's entry loses both its print mark and its stored mark.
    EXPECT_TRUE(setPrintState(main, &all, false, 12, false, -1, registration));
    EXPECT_EQ(main.Count(), 1);
    const int b = all.FindEntry("/a/2.jpg");
    EXPECT_FALSE(all.entry(b).IsPrint);
    EXPECT_FALSE(all.entry(b).StoredPrint);

    // A refused registration changes no list.
    registrationWorks = false;
    // When registration is refused, the call returns false before it touches either list, in both
    // modes.
    EXPECT_FALSE(setPrintState(main, &all, false, 11, false, -1, registration));
    EXPECT_EQ(main.Count(), 1);
    EXPECT_FALSE(fromBrowser()(13, true, 3));
    EXPECT_EQ(main.Count(), 1);
}
