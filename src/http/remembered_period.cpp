/*
 * Keeps the period under a mutex; both methods return a copy taken while locked.
 */
#include "http/remembered_period.h"

namespace morvik {

RememberedPeriod::Bounds RememberedPeriod::Update(const std::string& start,
                                                  const std::string& end,
                                                  const std::string& today) {
  std::lock_guard<std::mutex> lock(mutex_);
  // If one date is missing, both given dates are ignored, and only empty bounds take today.
  if (!start.empty() && !end.empty()) {
    bounds_ = Bounds{start, end};
  } else {
    if (bounds_.start.empty()) bounds_.start = today;
    if (bounds_.end.empty()) bounds_.end = today;
  }
  return bounds_;
}

RememberedPeriod::Bounds RememberedPeriod::Get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bounds_;
}

}  // namespace morvik
