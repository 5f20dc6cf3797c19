/*
 * Converts time spans and date-times between tick counts, text and calendar fields. Each value
 * holds a single tick count, and its fields and texts are worked out from that on every call. Span
 * parsing walks a Cursor over the text, while ISO parsing moves a position with Digits and Expect
 * and then builds the result through FromDate and Add. DaysFromCivil and Civil are the two
 * directions of the calendar arithmetic, so their constants must change together. Bad input ends
 * in TimeFormatError, or in false from the Try variants.
 */
#include "net/TimeSpan.h"

#include "engine/Time.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace Tools {
namespace {

struct Cursor {
    std::string_view s;
    std::size_t i = 0;
    bool End() const { return i >= s.size(); }
    // Yields NUL at the end of the text, so Eat needs no bounds check of its own for ordinary
    // characters.
    char Peek() const { return End() ? '\0' : s[i]; }
    bool Eat(char c) {
        if (Peek() != c) return false;
        ++i;
        return true;
    }
    // Reads 1..maxDigits decimal digits; false when none.
    bool Number(std::int64_t& v, int maxDigits, int* count = nullptr) {
        // Surplus digits stay unread and make the caller's next check fail: in "00:123" the
        // minutes take "12" and the "3" is refused.
        int n = 0;
        v = 0;
        while (!End() && s[i] >= '0' && s[i] <= '9' && n < maxDigits) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        if (count) *count = n;
        return n > 0;
    }
    void SkipSpace() {
        while (!End() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    }
};

[[noreturn]] void Bad(std::string_view text) {
    throw TimeFormatError("String '" + std::string(text.substr(0, 64)) +
                          "' was not recognized as a valid TimeSpan.");
}

// 10,675,199 days, the most whole days whose ticks fit in 64 bits.
constexpr std::int64_t kMaxDays = std::numeric_limits<std::int64_t>::max() / TicksPerDay;

// Days from 0001-01-01 to y-m-d (proleptic Gregorian), after H. Hinnant.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, 1 January gives 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0 and the
    // function returns 719162.
    const std::int64_t fromEpoch1970 = era * 146097 + doe - 719468;
    return fromEpoch1970 + 719162;  // days from 0001-01-01 to 1970-01-01
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    // 1.5 s becomes 1500 ms and then 15,000,000 ticks; 0.0004 s rounds to zero.
    const double t = std::round(seconds * 1000.0) * 10'000.0;  // whole milliseconds
    // Written as a negated comparison so that NaN fails too. The limit lies just below the 64-bit
    // maximum, which keeps the cast in range.
    if (!(std::fabs(t) < 9.2e18)) throw TimeFormatError("TimeSpan overflowed.");
    return TimeSpan(static_cast<std::int64_t>(t));
}

bool TimeSpan::TryParse(std::string_view text, TimeSpan& result) noexcept {
    Cursor c{text};
    c.SkipSpace();
    const bool negative = c.Eat('-');
    std::int64_t first = 0;
    // Whether this is days or hours is known only from the character that follows, so up to eight
    // digits are taken.
    if (!c.Number(first, 8)) return false;
    std::int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
    if (c.End() || c.Peek() == ' ' || c.Peek() == '\t' || c.Peek() == '\r' || c.Peek() == '\n') {
        days = first;  // a bare number is days
    } else {
        // "1.02:03:04" is one day and two hours, while "02:03:04" has no day part and its first
        // number is the hours.
        if (c.Eat('.')) {
            days = first;
            if (!c.Number(hours, 2)) return false;
        } else {
            hours = first;
        }
        if (!c.Eat(':') || !c.Number(minutes, 2)) return false;
        if (c.Eat(':')) {
            if (!c.Number(seconds, 2)) return false;
            if (c.Eat('.')) {
                int digits = 0;
                if (!c.Number(fraction, 7, &digits)) return false;
                // Pads the fraction to seven places: ".5" is read as 5 and multiplied by ten six
                // times, giving 5,000,000 ticks.
                for (int k = digits; k < 7; ++k) fraction *= 10;
            }
        }
        // Fields do not carry over: "24:00" is refused and one day has to be written "1.00:00".
        if (hours > 23 || minutes > 59 || seconds > 59) return false;
    }
    c.SkipSpace();
    if (!c.End()) return false;
    // Must come before the multiplication, since eight digits of days could overflow it.
    if (days > kMaxDays) return false;
    const std::int64_t dayTicks = days * TicksPerDay;
    const std::int64_t rest = ((hours * 60 + minutes) * 60 + seconds) * TicksPerSecond + fraction;
    // Compares with the room left, because the sum itself could overflow.
    if (dayTicks > std::numeric_limits<std::int64_t>::max() - rest) return false;
    const std::int64_t total = dayTicks + rest;
    // The result is written only here, so a failed parse leaves the caller's value untouched.
    result = TimeSpan(negative ? -total : total);
    return true;
}

TimeSpan TimeSpan::Parse(std::string_view text) {
    TimeSpan t;
    if (!TryParse(text, t)) Bad(text);
    return t;
}

std::string TimeSpan::ToString() const {
    // Work on the magnitude as unsigned so the most negative value is safe.
    const bool negative = ticks < 0;
    const std::uint64_t mag = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(ticks)
                                       : static_cast<std::uint64_t>(ticks);
    // 937,840,000,000 ticks split into 1 day and 7384 seconds, printed as "1.02:03:04".
    const std::uint64_t days = mag / TicksPerDay;
    const std::uint64_t rem = mag % TicksPerDay;
    const unsigned h = static_cast<unsigned>(rem / (3600 * TicksPerSecond));
    const unsigned m = static_cast<unsigned>(rem / (60 * TicksPerSecond) % 60);
    const unsigned s = static_cast<unsigned>(rem / TicksPerSecond % 60);
    const unsigned f = static_cast<unsigned>(rem % TicksPerSecond);
    char buf[64];
    int n = 0;
    if (negative) buf[n++] = '-';
    if (days > 0) n += std::snprintf(buf + n, sizeof buf - n, "%llu.", (unsigned long long)days);
    n += std::snprintf(buf + n, sizeof buf - n, "%02u:%02u:%02u", h, m, s);
    // Padding to seven digits keeps the place value: 500 ticks print as ".0000500".
    if (f > 0) n += std::snprintf(buf + n, sizeof buf - n, ".%07u", f);
    return std::string(buf, n);
}

std::string TimeSpan::ToHms() const {
    const bool negative = ticks < 0;
    const std::uint64_t mag = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(ticks)
                                       : static_cast<std::uint64_t>(ticks);
    // Whole seconds only, the fraction being cut off; 25 hours print as "25:00:00".
    const std::uint64_t total = mag / TicksPerSecond;
    char buf[48];
    const int n =
        std::snprintf(buf, sizeof buf, "%s%02llu:%02u:%02u", negative ? "-" : "",
                      (unsigned long long)(total / 3600), static_cast<unsigned>(total / 60 % 60),
                      static_cast<unsigned>(total % 60));
    return std::string(buf, n);
}

DateTime DateTime::FromTicks(std::int64_t t) {
    if (t < 0 || t > MaxTicks)
        throw TimeFormatError("Ticks must be between 0 and 3155378975999999999.");
    return DateTime(t);
}

DateTime DateTime::FromDate(int year, int month, int day, int hour, int minute, int second) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. The leap-year test adds 1 to the 28 days
    // of February.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && IsLeap(year)) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        throw TimeFormatError(
            "Year, Month, and Day parameters describe an un-representable DateTime.");
    const std::int64_t d = DaysFromCivil(year, month, day);
    return DateTime(d * TicksPerDay + ((hour * 60LL + minute) * 60 + second) * TicksPerSecond);
}

DateTime DateTime::FromSystemClock(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // A microsecond is ten ticks; anything finer in the system clock is dropped.
    const auto since = duration_cast<microseconds>(t.time_since_epoch()).count();
    return FromTicks(DaysFromCivil(1970, 1, 1) * TicksPerDay + since * 10);
}

DateTime DateTime::Add(TimeSpan span) const {
    const std::int64_t d = span.Ticks();
    // Tests the room left at either end before adding, because the private constructor checks
    // nothing.
    if ((d > 0 && ticks > MaxTicks - d) || (d < 0 && ticks < -d))
        throw TimeFormatError(
            "The added or subtracted value results in an un-representable DateTime.");
    return DateTime(ticks + d);
}

void DateTime::Civil(int& y, int& m, int& d) const {
    // Inverse of DaysFromCivil, after H. Hinnant.
    const std::int64_t z = ticks / TicksPerDay - 719162 + 719468;
    // Splits the days since 1 March of year 0 into eras of 400 years, each exactly 146097 days
    // long.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. For 1970-01-01 doe is 135080, which gives
    // (135080 - 92 + 3 - 0) / 365 = 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. In the same example doy is 306 and mp is 10, so the day is 1,
    // the month January and the year 369 + 1600 + 1 = 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}

std::string DateTime::ToString() const {
    int y, m, d;
    Civil(y, m, d);
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, Hour(),
                                Minute(), Second());
    return std::string(buf, n);
}

namespace {

// Reads exactly `n` decimal digits at `pos`.
bool Digits(std::string_view s, std::size_t& pos, int n, int& out) {
    // The position moves only on success, but the output may already hold a partial number after a
    // failure.
    if (pos + n > s.size()) return false;
    out = 0;
    for (int i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

DateTime DateTime::ParseIso(std::string_view s) {
    auto bad = [&] { return TimeFormatError("not an ISO 8601 date-time: " + std::string(s)); };
    std::size_t pos = 0;
    // Seconds start at zero because the text may leave them out.
    int y, mo, d, h, mi, sec = 0;
    if (!Digits(s, pos, 4, y) || !Expect(s, pos, '-') || !Digits(s, pos, 2, mo) ||
        !Expect(s, pos, '-') || !Digits(s, pos, 2, d))
        throw bad();
    if (pos >= s.size() || (s[pos] != 'T' && s[pos] != 't' && s[pos] != ' ')) throw bad();
    ++pos;
    if (!Digits(s, pos, 2, h) || !Expect(s, pos, ':') || !Digits(s, pos, 2, mi)) throw bad();
    // Once a colon follows the minutes, two digits of seconds are required.
    if (pos < s.size() && s[pos] == ':' && (++pos, !Digits(s, pos, 2, sec))) throw bad();
    std::int64_t fraction = 0;
    if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        ++pos;
        int digits = 0;
        // The first digit is worth 1,000,000 ticks, so ".25" adds 2,000,000 and 500,000. After
        // seven digits the scale is 0, so a long fraction cannot overflow.
        std::int64_t scale = TicksPerSecond / 10;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            fraction += (s[pos] - '0') * scale;  // beyond 100 ns the digits count for nothing
            scale /= 10;
            ++pos;
            ++digits;
        }
        if (digits == 0) throw bad();
    }
    std::int64_t offset = 0;
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const int sign = s[pos] == '-' ? -1 : 1;
        ++pos;
        int oh, om = 0;
        if (!Digits(s, pos, 2, oh)) throw bad();
        // The colon and the minutes are optional: "+02", "+0230" and "+02:30" are all read.
        if (pos < s.size() && s[pos] == ':') ++pos;
        if (pos < s.size() && !Digits(s, pos, 2, om)) throw bad();
        if (oh > 14 || om > 59) throw bad();
        offset = sign * (oh * 60LL + om) * 60 * TicksPerSecond;
    }
    if (pos != s.size()) throw bad();
    // Digits checks only the form; FromDate refuses values such as month 13 or 30 February.
    DateTime t = FromDate(y, mo, d, h, mi, sec);
    t = t.Add(TimeSpan(fraction));
    // The offset is ahead of UTC when positive, so it is subtracted: 12:00+02:00 becomes 10:00.
    // Near either end of the range this step can throw.
    return t.Add(TimeSpan(-offset));
}

bool DateTime::TryParseIso(std::string_view text, DateTime& result) noexcept {
    // Exceptions must be caught here, since one leaving a noexcept function ends the program. The
    // result is assigned only after a full parse.
    try {
        result = ParseIso(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string DateTime::ToIsoString() const {
    int y, m, d;
    Civil(y, m, d);
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, m, d, Hour(),
                          Minute(), Second());
    const auto fraction = static_cast<long long>(ticks % TicksPerSecond);
    if (fraction != 0) n += std::snprintf(buf + n, sizeof buf - n, ".%07lld", fraction);
    return std::string(buf, n);
}

DateTime DateTime::Now() {
    const auto now = engine::Time::Now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is the local offset in seconds east of UTC, daylight saving included, so adding it
    // turns UTC into local time.
    return FromSystemClock(now).Add(TimeSpan(local.tm_gmtoff * TicksPerSecond));
}

}  // namespace Tools
