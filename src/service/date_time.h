#ifndef MORVIK_SERVICE_DATE_TIME_H
#define MORVIK_SERVICE_DATE_TIME_H

#include <compare>
#include <string>

namespace morvik {

// A local calendar date and time, as the host's database and documents hold it (no time zone).
// The zero value is 1899-12-30 00:00, the epoch of the host's date-time values.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // The current local date and time, to the millisecond.
  static DateTime Now();
  // Today at 00:00.
  static DateTime Today();

  // yyyy-mm-ddThh:mm:ss (the first 19 characters of the ISO 8601 form).
  std::string IsoText() const;
  // yyyy-mm-dd.
  std::string IsoDateText() const;
  // True when the fields form a real calendar date and time.
  bool IsValid() const;

  auto operator<=>(const DateTime&) const = default;
};

}  // namespace morvik

#endif
