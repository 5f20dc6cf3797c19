/*
 * Pins the text forms and tick arithmetic of the two time types, whose shared unit is a 100 ns
 * tick. Spans are parsed, written and parsed again, so a change to either direction breaks the
 * round trip. Dates are built from calendar fields, raw ticks, the system clock or ISO text, then
 * compared as ticks or strings. Each type is also given malformed or out-of-range input, where the
 * throwing and the Try forms must refuse alike for spans.
 */
#include "net/TimeSpan.h"

#include <gtest/gtest.h>

#include <limits>

using Tools::DateTime;
using Tools::TimeSpan;

namespace {

TEST(TimeSpanText, ParsesTheServerFormsAndWritesTheConstantForm) {
    struct Case {
        const char* text;
        std::int64_t ticks;
        const char* written;
    };
    constexpr std::int64_t S = Tools::TicksPerSecond;
    // A lone number is days and two fields are hours and minutes, so "3" is three days and "00:10"
    // is 600 seconds. In "1.02:03:04" the time part is 2 * 3600 + 3 * 60 + 4 = 7384 seconds on top
    // of one day. A leading minus covers the whole value, fraction included.
    const Case cases[] = {
        {"00:00:00", 0, "00:00:00"},
        {"01:00:00", 3600 * S, "01:00:00"},
        {"23:59:59", 86399 * S, "23:59:59"},
        {"1.02:03:04", (86400 + 7384) * S, "1.02:03:04"},
        {"-00:00:05", -5 * S, "-00:00:05"},
        {"-2.00:00:00.5", -(2 * 86400 * S + S / 2), "-2.00:00:00.5000000"},
        {"00:00:01.0000001", S + 1, "00:00:01.0000001"},
        {"00:10", 600 * S, "00:10:00"},
        {"3", 3 * 86400 * S, "3.00:00:00"},
        {" 12:00:00 ", 43200 * S, "12:00:00"},
        {"10675199.02:48:05.4775807", std::numeric_limits<std::int64_t>::max(),
         "10675199.02:48:05.4775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TimeSpan t = TimeSpan::Parse(c.text);
        EXPECT_EQ(t.Ticks(), c.ticks);
        EXPECT_EQ(t.ToString(), c.written);
        EXPECT_EQ(TimeSpan::Parse(t.ToString()), t);
    }
}

TEST(TimeSpanText, RejectsMalformedAndOutOfRangeText) {
    // The bounds are tight: seven fraction digits pass but eight do not, and the value ending in
    // 5808 is one tick above the int64 maximum. Spaces are accepted around the text, not inside
    // it.
    for (const char* bad : {"", " ", "-", "24:00:00", "00:60:00", "00:00:60", "1:2:3:4:5", "abc",
                            "01:00:00x", "1.", "00:00:00.", "00:00:00.12345678", "--1",
                            "10675199.02:48:05.4775808", "99999999.00:00:00", "1 .00:00:00"}) {
        SCOPED_TRACE(bad);
        TimeSpan t;
        EXPECT_FALSE(TimeSpan::TryParse(bad, t));
        EXPECT_THROW(TimeSpan::Parse(bad), Tools::TimeFormatError);
    }
}

// The minimum has no positive int64 counterpart, so negating it before formatting would overflow.
TEST(TimeSpanText, MostNegativeValueIsWrittenWithoutOverflow) {
    EXPECT_EQ(TimeSpan(std::numeric_limits<std::int64_t>::min()).ToString(),
              "-10675199.02:48:05.4775808");
    // Hours are not carried into days here, unlike in ToString.
    EXPECT_EQ(TimeSpan::FromHours(30).ToHms(), "30:00:00");
}

TEST(DateTimeTicks, CountsFromYearOneAndRoundTripsTheCalendar) {
    // Independently: (datetime(2026,12,23,1,30,44) - datetime(1,1,1)) in 100 ns units.
    const DateTime d = DateTime::FromDate(2026, 12, 23, 1, 30, 44);
    EXPECT_EQ(d.Ticks(), 639335862440000000LL);
    EXPECT_EQ(d.ToString(), "2026-12-23 01:30:44");
    EXPECT_EQ(DateTime::FromTicks(0).ToString(), "0001-01-01 00:00:00");
    EXPECT_EQ(DateTime::FromTicks(DateTime::MaxTicks).ToString(), "9999-12-31 23:59:59");
    EXPECT_EQ(DateTime::FromDate(2024, 2, 29).AddSeconds(86400).ToString(), "2024-03-01 00:00:00");
    // The Unix epoch lies 719162 days after 0001-01-01, at 864000000000 ticks a day.
    EXPECT_EQ(DateTime::FromSystemClock(std::chrono::system_clock::time_point{}).Ticks(),
              621355968000000000LL);
}

TEST(DateTimeTicks, OutOfRangeValuesThrow) {
    EXPECT_THROW(DateTime::FromTicks(-1), Tools::TimeFormatError);
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks + 1), Tools::TimeFormatError);
    EXPECT_THROW(DateTime::FromTicks(DateTime::MaxTicks).AddSeconds(1), Tools::TimeFormatError);
    EXPECT_THROW(DateTime::FromDate(2023, 2, 29), Tools::TimeFormatError);
}

TEST(DateTimeIso, ReadsTheRecordFormsAndWritesThemBack) {
    struct Case {
        const char* text;
        const char* iso;  // as written back, in UTC
    } cases[] = {
        {"2026-12-24T09:05:07", "2026-12-24T09:05:07"},
        {"2026-12-24T09:05", "2026-12-24T09:05:00"},
        {"2026-12-24 09:05:07Z", "2026-12-24T09:05:07"},
        {"2026-12-24T09:05:07.1234567", "2026-12-24T09:05:07.1234567"},
        {"2026-12-24T09:05:07.123456789", "2026-12-24T09:05:07.1234567"},
        {"2026-12-24T12:35:07+03:30", "2026-12-24T09:05:07"},
        {"2026-12-24T00:30:00-0100", "2026-12-24T01:30:00"},
        {"2026-01-01T01:00:00+02:00", "2025-12-31T23:00:00"},
    };
    // Offsets are subtracted to reach UTC: 12:35:07 at +03:30 becomes 09:05:07. Digits past the
    // seventh are cut, not rounded, so .123456789 ends in 7.
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::ParseIso(c.text).ToIsoString(), c.iso) << c.text;
    for (const char* bad :
         {"", "2026-12-24", "2026-12-24T9:05:07", "2026-13-01T00:00:00", "2026-02-29T00:00:00",
          "2026-12-24T24:00:00", "2026-12-24T09:05:07.", "2026-12-24T09:05:07+25:00",
          "2026-12-24T09:05:07 ", "yesterday", "0000-01-01T00:00:00"}) {
        DateTime d;
        EXPECT_FALSE(DateTime::TryParseIso(bad, d)) << bad;
    }
}

}  // namespace
