/*
 * Feeds isValidDateTime, decodeDateTime and formatIso every kind of double: NaN, infinities, huge
 * values, denormals, negative zero and the values either side of the supported years. Invalid
 * values decode to the zero date, and every decoded year stays within 1 to 9999.
 */
#include "kadrix/platform/date_time.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace kadrix::platform;

// Every double decodes without undefined behaviour (the sanitizers watch) into a real date.
TEST(DateTime, DecodesAnyDoubleIntoTheRuntimesYearsOrTheZeroDate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double max = std::numeric_limits<double>::max();
    struct Case {
        double value;
        bool valid;
        const char* iso;
    } cases[] = {
        {nan, false, "1899-12-30"},
        {-nan, false, "1899-12-30"},
        {inf, false, "1899-12-30"},
        {-inf, false, "1899-12-30"},
        {max, false, "1899-12-30"},
        {-max, false, "1899-12-30"},
        {1e300, false, "1899-12-30"},
        {9.3e18, false, "1899-12-30"},  // past the range of a 64-bit day count
        {std::numeric_limits<double>::denorm_min(), true, "1899-12-30"},
        {-0.0, true, "1899-12-30"},
        {-0.5, true, "1899-12-30 12:00:00"},
        {39512.5, true, "2008-03-05 12:00:00"},
        {-693593.0, true, "0001-01-01"},
        {-693593.999999, true, "0001-01-01 23:59:59"},
        {std::nextafter(-693594.0, 0.0), false, "1899-12-30"},  // rounds into the year 0
        {-693594.0, false, "1899-12-30"},
        {2958465.99998, true, "9999-12-31 23:59:58"},
        {std::nextafter(2958466.0, 0.0), false, "1899-12-30"},  // rounds into the year 10000
        {2958466.0, false, "1899-12-30"},
    };
    // Year bounds are checked for every case, invalid ones included, since decoding must still
    // yield a real date.
    for (const Case& c : cases) {
        EXPECT_EQ(isValidDateTime(c.value), c.valid) << c.value;
        const DateParts p = decodeDateTime(c.value);
        EXPECT_GE(p.year, 1) << c.value;
        EXPECT_LE(p.year, 9999) << c.value;
        // As the cases show, the time of day appears in the text only when it isn't midnight.
        EXPECT_EQ(formatIso(c.value), c.iso) << c.value;
    }
}
