/*
 * Converts between Unix seconds and calendar fields and compares dates by day and by week.
 * Conversions go through a count of days since 1970-01-01 plus the seconds within the day.
 * UnixToDate and ToTimeStamp work in UTC, while Now and LocalDate use the system's time zone. Both
 * the current stamp and Now read g_now first, so a test setting replaces the system clock for
 * them.
 */
#include "framework/unix_utility.h"

#include <chrono>
#include <ctime>

namespace {

// The test clock: the harness's setting, kept across engine runs until it clears it.
std::optional<int64_t> g_now;

using namespace std::chrono;

// The month must be 1 to 12. Days before 1970 come out negative.
int64_t DaysFromCivil(int y, int m, int d) {
    return sys_days(year_month_day(year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))))
        .time_since_epoch()
        .count();
}

DateTime FromDays(int64_t days, int64_t secondsOfDay) {
    year_month_day ymd{sys_days(std::chrono::days(days))};
    DateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(secondsOfDay / 3600);
    t.minute = static_cast<int>(secondsOfDay / 60 % 60);
    t.second = static_cast<int>(secondsOfDay % 60);
    return t;
}

// Rounds down where plain division rounds toward zero. For stamp -1 this gives day -1, leaving
// 86399 seconds, which is 23:59:59 on 1969-12-31.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t NowSeconds() {
    if (g_now) return *g_now;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int DateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday (4).
    int64_t days = DaysFromCivil(year, month, day);
    // Adding 7 keeps the remainder from going negative: day -1 gives (-1 + 7 + 4) % 7 = 3, a
    // Wednesday. Sunday is 0.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

DateTime DateTime::Date() const {
    DateTime d = *this;
    d.hour = d.minute = d.second = d.millisecond = 0;
    return d;
}

// Going through the day count carries over month and year ends, so January 31 plus 1 is February
// 1. Negative counts go back, and the time of day is kept.
DateTime DateTime::AddDays(int days) const {
    DateTime d = FromDays(DaysFromCivil(year, month, day) + days, 0);
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    d.millisecond = millisecond;
    return d;
}

int64_t UnixUtility::GetCurrentStamp() {
    return NowSeconds();
}

int64_t UnixUtility::ToTimeStamp(const DateTime& t) {
    // Fields are read as UTC, with no zone shift: 1970-01-02 01:00 is 25 hours, or 90000 seconds.
    const int64_t ms = ((DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60000LL +
                       t.second * 1000LL + t.millisecond;
    return ms / 1000;  // integer division truncates toward zero
}

DateTime UnixUtility::UnixToDate(int64_t unixTimeStamp) {
    const int64_t s = unixTimeStamp;
    const int64_t days = FloorDiv(s, 86400);
    return FromDays(days, s - days * 86400);
}

DateTime UnixUtility::Now() {
    if (!g_now) {
        // The real clock, with milliseconds.
        auto now = system_clock::now();
        std::time_t tt = system_clock::to_time_t(now);
        std::tm local{};
        // tm counts years from 1900 and months from 0, hence the offsets below.
        localtime_r(&tt, &local);
        DateTime t{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
        t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
        return t;
    }
    return LocalDate(*g_now);
}

DateTime UnixUtility::LocalDate(int64_t unixSeconds) {
    std::time_t tt = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&tt, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

// Days are split at UTC midnight: 86399 and 86400 fall on different days.
bool UnixUtility::IsSameDay(int64_t timeStamp, int64_t anotherStamp) {
    return UnixToDate(timeStamp).Date() == UnixToDate(anotherStamp).Date();
}

bool UnixUtility::IsSameWeek(const DateTime& time1, const DateTime& time2) {
    // Each date moves back to the Sunday that begins its week. Date() clears the time first,
    // because AddDays would keep it and the comparison would fail within one week.
    DateTime s1 = time1.Date().AddDays(-time1.DayOfWeek());
    DateTime s2 = time2.Date().AddDays(-time2.DayOfWeek());
    return s1 == s2;
}

int64_t UnixUtility::GetHourStartOfDate(const DateTime& dateTime, int hour) {
    DateTime t = dateTime.Date();
    // The hour only enters the arithmetic of ToTimeStamp, so 24 gives the next midnight.
    t.hour = hour;
    return ToTimeStamp(t);
}

void UnixUtility::SetNowForTests(std::optional<int64_t> unixSeconds) {
    g_now = unixSeconds;
}
