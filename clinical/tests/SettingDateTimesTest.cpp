/*
 * Checks that a date-time number from platform::encodeDateTime turns into settings text and back.
 * The tests cover dates from 0001-01-01 to 9999-12-31 23:59:59, including the 1899-12-30 zero
 * point. Values no text can hold give no text at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "config/SettingDateTimes.h"
#include "kadrix/platform/date_time.h"

using namespace kadrix;
using namespace kadrix::clinical;

TEST(SettingDateTimes, RoundTripWithinTheYearsATextHolds) {
    for (const platform::DateParts& parts :
         {platform::DateParts{1, 1, 1}, platform::DateParts{1899, 12, 30},
          platform::DateParts{2026, 12, 11, 9, 30, 17},
          platform::DateParts{9999, 12, 31, 23, 59, 59}}) {
        const double when = platform::encodeDateTime(parts);
        const auto text = settingDateTimeText(when);
        ASSERT_TRUE(text) << parts.year;
        // The tolerance is half a second expressed in days (0.5 / 86400), so the text may drop
        // fractions of a second. A failed parse becomes -1e9 and lands far outside the tolerance.
        EXPECT_NEAR(settingDateTime(*text).value_or(-1e9), when, 0.5 / 86400) << *text;
    }
    EXPECT_EQ(settingDateTime("not a date"), std::nullopt);
}

TEST(SettingDateTimes, RefusesWhatNoTextCanHold) {
    const double refused[] = {std::nan(""),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              platform::encodeDateTime({10000, 1, 1}),
                              platform::encodeDateTime({1, 1, 1}) - 1,
                              1e300,
                              -1e300};
    for (double value : refused) EXPECT_EQ(settingDateTimeText(value), std::nullopt) << value;
}
