#ifndef MORVIK_HTTP_REMEMBERED_PERIOD_H
#define MORVIK_HTTP_REMEMBERED_PERIOD_H

#include <mutex>
#include <string>

namespace morvik {

// A period the panel set once and later requests reuse: two dates written YYYY-MM-DD, both
// empty at the start. Read and written as one pair under a lock, so a reader sees either the
// old or the new pair, never half of each. Safe to share between threads.
class RememberedPeriod {
 public:
  struct Bounds {
    std::string start;
    std::string end;
  };

  // Both dates given (non-empty): they become the period. Otherwise each remembered bound
  // that is still empty becomes today; a bound already remembered stays. Returns the period
  // after the update.
  Bounds Update(const std::string& start, const std::string& end, const std::string& today);
  Bounds Get() const;

 private:
  mutable std::mutex mutex_;
  Bounds bounds_;
};

}  // namespace morvik

#endif
