// The settings' rules that need no store: movie types and the refresh period.
#include <gtest/gtest.h>

#include "config/ModuleSettings.h"

using namespace kadrix;

// isMovieFile compares only the file's extension with the '|'-separated type list, ignoring case.
// A trailing bar in the list is optional. A dot in a folder name ('/p.avi/clip') or a file with no
// extension never counts as a movie.
TEST(SettingsRules, MovieFilesByExtension) {
    struct Case {
        const char* file;
        const char* types;
        bool movie;
    } cases[] = {
        {"/p/clip.AVI", ".Avi", true},       {"/p/clip.mpg", ".Avi", false},
        {"/p/clip.mpg", ".Avi|.mpg|", true}, {"/p/clip.MPEG", ".Avi|.Mpeg|", true},
        {"/p/clip", ".Avi", false},          {"/p.avi/clip", ".Avi", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clinical::isMovieFile(c.file, c.types), c.movie) << c.file << " " << c.types;
    // tickedMovieTypes and movieTypesText turn a type list into ticks and back unchanged. Four
    // unticked boxes give empty text.
    EXPECT_EQ(clinical::movieTypesText(clinical::tickedMovieTypes(".Avi|.mpg|")), ".Avi|.mpg|");
    EXPECT_EQ(clinical::movieTypesText({false, false, false, false}), "");
}

TEST(SettingsRules, RefreshPeriodIsAtLeastThreeSeconds) {
    struct Case {
        const char* entered;
        const char* kept;
    } cases[] = {{"1", "3"}, {"abc", "3"}, {"", "3"}, {"3", "3"}, {"12", "12"}};
    // A value below three, text that is no number, or an empty entry is raised to "3". Three or
    // more is kept as entered.
    for (const Case& c : cases)
        EXPECT_EQ(clinical::raisedRefreshPeriod(c.entered), c.kept) << c.entered;
}

// A stored period turns into a timer interval in milliseconds (5 gives 5000). Text that is no
// number, or empty text, counts as one second. Zero or a negative number gives nullopt, so the
// timer stays off. Large periods are capped at 86400000 ms.
TEST(SettingsRules, RefreshIntervalOfAStoredPeriod) {
    struct Case {
        const char* period;
        std::optional<int> intervalMs;
    } cases[] = {
        {"5", 5000},          {"100", 100000},     {"abc", 1000},
        {"", 1000},           {"0", std::nullopt}, {"-5", std::nullopt},  // the timer stays off
        {"999999", 86400000},                                             // a day at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(clinical::refreshIntervalMs(c.period), c.intervalMs) << c.period;
}
