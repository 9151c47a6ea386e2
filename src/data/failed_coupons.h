#ifndef MORVIK_DATA_FAILED_COUPONS_H
#define MORVIK_DATA_FAILED_COUPONS_H

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

namespace morvik {

// The key of a point-of-sale coupon as the conversion holds it.
struct CouponKey {
  int64_t filial = 0;  // CD_FILIAL
  int64_t cx = 0;      // CD_CX, the terminal
  int64_t ctr = 0;     // CD_CTR, the control number

  auto operator<=>(const CouponKey&) const = default;
};

// The coupons whose conversion failed in this process, so that one coupon that keeps failing
// cannot hold back the coupons behind it: a pass takes the first candidate that has not
// failed; when every candidate has failed before, the memory is cleared and the first one is
// tried again (failed coupons are retried, and never starve the others). Thread-safe.
class FailedCoupons {
 public:
  // The one memory of the process.
  static FailedCoupons& Process();

  // The index of the candidate to convert (candidates in their offered order); -1 when there
  // is none. Forgets the keys that are not among the candidates, and clears the memory when
  // every candidate has failed before.
  int Pick(const std::vector<CouponKey>& candidates);
  void Remember(const CouponKey& key);
  void Forget(const CouponKey& key);
  bool Contains(const CouponKey& key) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::set<CouponKey> keys_;
};

}  // namespace morvik

#endif
