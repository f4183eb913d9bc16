#pragma once
// Unix time stamps (64-bit whole seconds since 1970-01-01 00:00:00 UTC, so they go on past 2038)
// and day / week checks.
// Tests can fix "now" with SetNowForTests; the local date then comes from that instant through the
// C library's local time (so set TZ for a deterministic zone).
#include <cstdint>
#include <optional>

/// A calendar date and wall-clock time, taken as it is (no zone attached).
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    /// Sunday = 0 ... Saturday = 6.
    int DayOfWeek() const;
    /// The same day at 00:00:00.
    DateTime Date() const;
    DateTime AddDays(int days) const;
    bool operator==(const DateTime&) const = default;
};

class UnixUtility {
  public:
    /// Whole seconds from 1970-01-01 00:00:00 UTC to now, the fraction cut off.
    static int64_t GetCurrentStamp();
    /// Whole seconds from 1970-01-01 00:00:00 to `dateTime`'s fields (no zone conversion),
    /// truncated toward zero.
    static int64_t ToTimeStamp(const DateTime& dateTime);
    /// 1970-01-01 00:00:00 plus `unixTimeStamp` seconds (a UTC wall-clock value).
    static DateTime UnixToDate(int64_t unixTimeStamp);
    /// The device's local date and time now.
    static DateTime Now();
    /// The device's local date and time of a Unix stamp.
    static DateTime LocalDate(int64_t unixSeconds);
    /// The same calendar date by UnixToDate.
    static bool IsSameDay(int64_t timeStamp, int64_t anotherStamp);
    /// Weeks run Sunday to Saturday: true when the Sundays on or before both dates are equal.
    static bool IsSameWeek(const DateTime& time1, const DateTime& time2);
    /// ToTimeStamp of `dateTime`'s date at hour:00:00.
    static int64_t GetHourStartOfDate(const DateTime& dateTime, int hour);

    /// Fixes "now" (Unix seconds) for GetCurrentStamp and Now; nullopt restores the clock.
    static void SetNowForTests(std::optional<int64_t> unixSeconds);
};
