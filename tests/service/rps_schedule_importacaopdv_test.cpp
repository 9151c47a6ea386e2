// The generation loop's timing and failure logging, with the pass injected.
#include "service/rps_schedule_importacaopdv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "service/log_testing.h"
#include "support/temp_dir.h"

namespace morvik {
namespace {

using namespace std::chrono_literals;

// Counts passes and lets the test wait for the n-th one.
struct PassCounter {
  std::mutex mutex;
  std::condition_variable changed;
  int passes = 0;

  void Count() {
    std::lock_guard lock(mutex);
    ++passes;
    changed.notify_all();
  }
  bool WaitFor(int n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return passes >= n; });
  }
};

TEST(TGeracaoRpsTest, FirstPassRunsAtOnceAndLaterOnesAfterThirtySteps) {
  PassCounter counter;
  auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point second;
  {
    // A step of 1 ms: thirty steps and thirty 10 ms naps lie between two passes.
    TGeracaoRps thread([&] { counter.Count(); }, 1ms);
    ASSERT_TRUE(counter.WaitFor(1, 5s));
    ASSERT_TRUE(counter.WaitFor(2, 10s));
    second = std::chrono::steady_clock::now();
  }
  // Thirty rounds of at least 10 ms each separate the passes; the pass itself cannot take
  // the place of the countdown.
  EXPECT_GE(second - start, 300ms);
}

TEST(TGeracaoRpsTest, AFailingPassIsLoggedAndRetried) {
  testing::TempDir logs("morvik-log");
  SetLogFolderForTesting(logs.path());
  PassCounter counter;
  {
    TGeracaoRps thread(
        [&] {
          counter.Count();
          throw std::runtime_error("[SQLite]connect failed");
        },
        1ms);
    ASSERT_TRUE(counter.WaitFor(3, 20s));
  }
  SetLogFolderForTesting({});
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(logs.path()))
    log += testing::ReadFile(entry.path());
  EXPECT_NE(log.find(" - ERRO AO CRIAR LEITURA RPS[SQLite]connect failed\r\n"), std::string::npos)
      << log;
}

TEST(TGeracaoRpsTest, StopsPromptlyWhenTerminarIsSet) {
  PassCounter counter;
  auto thread = std::make_unique<TGeracaoRps>([&] { counter.Count(); });  // one-second steps
  ASSERT_TRUE(counter.WaitFor(1, 5s));
  auto before = std::chrono::steady_clock::now();
  thread.reset();  // sets Terminar and joins
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_EQ(counter.passes, 1);
}

}  // namespace
}  // namespace morvik
