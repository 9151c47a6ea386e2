// The remembered period shared by the listing and the dashboard requests.
#include "http/remembered_period.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace morvik {
namespace {

// Update replaces the remembered bounds only when both dates are given. Otherwise the remembered
// bounds stay, and when nothing is remembered yet both bounds become today. In the first step only
// an end date arrives on a fresh period, so both bounds become "2021-02-10" and the given end is
// dropped.
TEST(RememberedPeriodTest, BothDatesReplaceOtherwiseEmptyBoundsBecomeToday) {
  struct Step {
    std::string start, end, today;
    std::string expectedStart, expectedEnd;
  };
  // One period through a sequence of requests.
  const Step steps[] = {
      {"", "2021-01-31", "2021-02-10", "2021-02-10", "2021-02-10"},  // fresh: today both
      {"2021-01-01", "2021-01-31", "2021-02-10", "2021-01-01", "2021-01-31"},
      {"", "", "2021-02-11", "2021-01-01", "2021-01-31"},            // remembered stays
      {"2020-05-01", "", "2021-02-11", "2021-01-01", "2021-01-31"},  // one date changes nothing
      {"2020-05-01", "2020-05-31", "2021-02-11", "2020-05-01", "2020-05-31"},
  };
  RememberedPeriod period;
  // A fresh period starts with empty bounds.
  EXPECT_EQ(period.Get().start, "");
  for (const Step& s : steps) {
    const std::string label = s.start + "|" + s.end;
    // Update returns the bounds in force after the call, and Get must report the same bounds.
    RememberedPeriod::Bounds after = period.Update(s.start, s.end, s.today);
    EXPECT_EQ(after.start, s.expectedStart) << label;
    EXPECT_EQ(after.end, s.expectedEnd) << label;
    EXPECT_EQ(period.Get().start, s.expectedStart) << label;
    EXPECT_EQ(period.Get().end, s.expectedEnd) << label;
  }
}

// Each writer stores the start and end of a single year. A read whose start year differs from its
// end year would show one date from one update and one from another.
TEST(RememberedPeriodTest, ReadersNeverSeeHalfOfAnUpdate) {
  RememberedPeriod period;
  // An empty today is harmless here, because both dates are always given.
  period.Update("2000-01-01", "2000-12-31", "");
  std::vector<std::thread> writers;
  for (int year = 2001; year <= 2004; ++year) {
    writers.emplace_back([&period, year] {
      const std::string y = std::to_string(year);
      for (int i = 0; i < 2000; ++i) period.Update(y + "-01-01", y + "-12-31", "");
    });
  }
  int mixed = 0;
  for (int i = 0; i < 20000; ++i) {
    RememberedPeriod::Bounds bounds = period.Get();
    // Comparing the four-digit year prefixes detects a torn read.
    if (bounds.start.substr(0, 4) != bounds.end.substr(0, 4)) ++mixed;
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace morvik
