#pragma once
// Time spans and date-times as the server writes them: spans as text
// [-][d.]hh:mm:ss[.fffffff], instants as 100-nanosecond ticks from 0001-01-01.
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Tools {

inline constexpr std::int64_t TicksPerSecond = 10'000'000;
inline constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;

// Thrown for a text that is not a time span or a value out of range.
class TimeFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TimeSpan {
  public:
    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks(ticks) {}
    static TimeSpan FromSeconds(double seconds);
    static constexpr TimeSpan FromDays(std::int64_t d) { return TimeSpan(d * TicksPerDay); }
    static constexpr TimeSpan FromHours(std::int64_t h) {
        return TimeSpan(h * 3600 * TicksPerSecond);
    }
    static constexpr TimeSpan FromMinutes(std::int64_t m) {
        return TimeSpan(m * 60 * TicksPerSecond);
    }

    constexpr std::int64_t Ticks() const { return ticks; }
    double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }

    // Reads [ws][-]d or [ws][-][d.]hh:mm[:ss[.f…]][ws] (hours 0-23, minutes and
    // seconds 0-59, 1-7 fraction digits); throws TimeFormatError otherwise.
    static TimeSpan Parse(std::string_view text);
    static bool TryParse(std::string_view text, TimeSpan& result) noexcept;
    // The constant form: [-][d.]hh:mm:ss[.fffffff], fraction only when non-zero.
    std::string ToString() const;
    // hours:minutes:seconds with the hours not wrapped into days.
    std::string ToHms() const;

    constexpr auto operator<=>(const TimeSpan&) const = default;
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks + o.ticks); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks - o.ticks); }

  private:
    std::int64_t ticks = 0;
};

// A date-time without a time zone, counted in ticks from midnight of
// 1 January of year 1 (proleptic Gregorian calendar).
class DateTime {
  public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 end

    constexpr DateTime() = default;
    // Throws TimeFormatError outside 0..MaxTicks.
    static DateTime FromTicks(std::int64_t ticks);
    static DateTime FromDate(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);
    // Wall-clock conversion (UTC).
    static DateTime FromSystemClock(std::chrono::system_clock::time_point t);
    // The local date-time of the engine's one injectable clock.
    static DateTime Now();

    constexpr std::int64_t Ticks() const { return ticks; }
    // Adding past either end of the range throws TimeFormatError.
    DateTime Add(TimeSpan span) const;
    DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks / (3600 * TicksPerSecond) % 24); }
    int Minute() const { return static_cast<int>(ticks / (60 * TicksPerSecond) % 60); }
    int Second() const { return static_cast<int>(ticks / TicksPerSecond % 60); }
    // "yyyy-MM-dd HH:mm:ss"
    std::string ToString() const;
    // ISO 8601 as records carry it: yyyy-MM-ddTHH:mm:ss[.f…] with an optional "Z" or
    // ±hh:mm (the offset is taken off, giving UTC). Throws TimeFormatError otherwise.
    static DateTime ParseIso(std::string_view text);
    static bool TryParseIso(std::string_view text, DateTime& result) noexcept;
    // yyyy-MM-ddTHH:mm:ss, with .fffffff when there is a fraction of a second.
    std::string ToIsoString() const;

    constexpr auto operator<=>(const DateTime&) const = default;
    TimeSpan operator-(DateTime o) const { return TimeSpan(ticks - o.ticks); }

  private:
    constexpr explicit DateTime(std::int64_t t) : ticks(t) {}
    void Civil(int& y, int& m, int& d) const;
    std::int64_t ticks = 0;
};

}  // namespace Tools
