#include "data/failed_coupons.h"

namespace morvik {

FailedCoupons& FailedCoupons::Process() {
  static FailedCoupons memory;
  return memory;
}

int FailedCoupons::Pick(const std::vector<CouponKey>& candidates) {
  if (candidates.empty()) return -1;
  std::lock_guard lock(mutex_);
  // A coupon no longer offered (converted, deleted, or behind the candidates) is forgotten, so
  // the memory never holds more keys than one selection.
  const std::set<CouponKey> offered(candidates.begin(), candidates.end());
  std::erase_if(keys_, [&offered](const CouponKey& key) { return !offered.contains(key); });
  for (size_t i = 0; i < candidates.size(); ++i)
    if (!keys_.contains(candidates[i])) return static_cast<int>(i);
  keys_.clear();
  return 0;
}

void FailedCoupons::Remember(const CouponKey& key) {
  std::lock_guard lock(mutex_);
  keys_.insert(key);
}

void FailedCoupons::Forget(const CouponKey& key) {
  std::lock_guard lock(mutex_);
  keys_.erase(key);
}

bool FailedCoupons::Contains(const CouponKey& key) const {
  std::lock_guard lock(mutex_);
  return keys_.contains(key);
}

void FailedCoupons::Clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

}  // namespace morvik
