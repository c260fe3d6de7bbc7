/*
 * Tests that decoding refuses fixture packets with date-times out of range or unknown header
 * flags, naming the reason, and that loading the same bytes leaves a dataset inactive. Encoding
 * refuses DateTime values outside the runtime's years, while a Double column keeps any value.
 */
#include "kadrix/platform/data_packet.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "hostile_fixtures.h"
#include "kadrix/platform/client_dataset.h"
#include "kadrix/platform/date_time.h"

using namespace kadrix::platform;
using kadrix::test::hostileBytes;

namespace {

// Builds a one-cell DateTime packet around the given value.
DataPacket oneDateTime(double when) {
    DataPacket p;
    p.columns = {{"EditTime", FieldType::DateTime}};
    p.rows = {{Variant::dateTime(when)}};
    return p;
}

}  // namespace

TEST(DataPacket, HostilePacketsAreRefusedAndLeaveTheDatasetClosed) {
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"packet_datetime_1e300.kxdp", "date-time out of range"},
        {"packet_datetime_nan.kxdp", "date-time out of range"},
        {"packet_flags_nonzero_accepted.kxdp", "unknown header flags"},
    };
    for (const Case& c : cases) {
        const std::string bytes = hostileBytes(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        const auto decoded = DataPacket::decode(bytes);
        ASSERT_FALSE(decoded.ok()) << c.file;
        EXPECT_NE(decoded.message().find(c.reason), std::string::npos)
            << c.file << ": " << decoded.message();
        ClientDataset ds;
        EXPECT_FALSE(ds.load(std::string_view(bytes)).ok()) << c.file;
        EXPECT_FALSE(ds.active()) << c.file;
    }
}

TEST(DataPacket, OnlyDateTimesTheRuntimeHoldsAreEncoded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Besides NaN, infinities and huge values, 2958466.0 and -693594.0 fall just outside the
    // runtime's years.
    const double refused[] = {nan, inf, -inf, 1e300, -1e300, 2958466.0, -693594.0};
    for (double when : refused) {
        const auto bytes = oneDateTime(when).encode();
        EXPECT_FALSE(bytes.ok()) << when;
    }
    // The first and last millisecond of years 1 to 9999, zero and -0.5 must compare equal after
    // the round trip.
    const double kept[] = {encodeDateTime({1, 1, 1}), encodeDateTime({1, 1, 1, 23, 59, 59, 999}),
                           encodeDateTime({9999, 12, 31, 23, 59, 59, 999}), 0.0, -0.5};
    for (double when : kept) {
        const auto bytes = oneDateTime(when).encode();
        ASSERT_TRUE(bytes.ok()) << when << ": " << bytes.message();
        const auto back = DataPacket::decode(*bytes);
        ASSERT_TRUE(back.ok()) << when << ": " << back.message();
        EXPECT_EQ(back->rows[0][0].toDateTime(), when);
    }
    // A plain number column keeps whatever double it was given.
    DataPacket number;
    number.columns = {{"MeasureValue", FieldType::Double}};
    // Values a DateTime column refuses pass here.
    number.rows = {{Variant(nan)}, {Variant(1e300)}};
    const auto bytes = number.encode();
    ASSERT_TRUE(bytes.ok());
    const auto back = DataPacket::decode(*bytes);
    ASSERT_TRUE(back.ok()) << back.message();
    // NaN is checked with isnan because it never compares equal.
    EXPECT_TRUE(std::isnan(back->rows[0][0].toDouble()));
    EXPECT_EQ(back->rows[1][0].toDouble(), 1e300);
}
