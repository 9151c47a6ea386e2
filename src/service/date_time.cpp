/*
 * Fills and formats the calendar fields of DateTime. Now reads the real-time clock and converts it
 * to local fields, and Today zeroes the time part of that reading. The two text forms pad each
 * field to a fixed width. IsValid checks every field against its calendar range, with the
 * leap-year rule deciding February.
 */
#include "service/date_time.h"

#include <cstdio>
#include <ctime>

namespace morvik {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, which IsValid checks before it gets here because && stops early. February
// gives 29 in 2024, and 28 in 1900 because a century year must also divide by 400.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

DateTime DateTime::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  DateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  // A leap second (60) is folded into the last regular second so that the value stays valid.
  result.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  // Nanoseconds are truncated to whole milliseconds (123999999 ns gives 123), so the field stays
  // within 0 to 999.
  result.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return result;
}

DateTime DateTime::Today() {
  DateTime result = Now();
  result.hour = result.minute = result.second = result.millisecond = 0;
  return result;
}

std::string DateTime::IsoText() const {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                minute, second);
  return buffer;
}

std::string DateTime::IsoDateText() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

bool DateTime::IsValid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 &&
         minute <= 59 && second >= 0 && second <= 59 && millisecond >= 0 && millisecond <= 999;
}

}  // namespace morvik
