// Lot numbers handed out per branch from the counter row, alone and from several threads.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/rps_dao_core.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;

std::string Counter(const TestDatabase& db, int branch) {
  // The branch's lot counter exactly as stored, read back as text.
  return db.Scalar("SELECT VALOR FROM EST_RPS_CONFIG WHERE PARAM = 'ULTIMO_LOTE_ENVIADO' "
                   "AND CD_FILIAL = " + std::to_string(branch));
}

// A missing, empty or NULL counter starts at 1, and each call returns the stored value and writes
// the next. Exactly one counter row per branch remains afterwards, so the first call inserts a row
// and later calls update it.
TEST(RpsLotNumberTest, HandsOutTheStoredNumberAndStoresTheNext) {
  const struct {
    const char* fixture;  // counter rows before the calls
    std::vector<std::string> handed;
    const char* stored;
  } cases[] = {
      {"", {"1", "2", "3"}, "4"},
      {"(1, 'ULTIMO_LOTE_ENVIADO', '41')", {"41"}, "42"},
      {"(1, 'ULTIMO_LOTE_ENVIADO', '')", {"1", "2"}, "3"},
      {"(1, 'ULTIMO_LOTE_ENVIADO', NULL)", {"1"}, "2"},
      // Another branch's counter and a same-named key of the conversion are left alone.
      {"(2, 'ULTIMO_LOTE_ENVIADO', '90'), (1, 'RPS_SERIE', '7')", {"1"}, "2"},
  };
  for (const auto& c : cases) {
    // A fresh database per case. getidLote takes only the branch, so it works on whichever
    // database is current.
    TestDatabase db;
    // An empty fixture means no counter row exists before the calls.
    if (*c.fixture)
      db.Exec(std::string("INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) VALUES ") +
              c.fixture + ";");
    for (const std::string& expected : c.handed)
      EXPECT_EQ(TRpsDaoCore::getidLote(1), expected) << c.fixture;
    EXPECT_EQ(Counter(db, 1), c.stored) << c.fixture;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS_CONFIG WHERE CD_FILIAL = 1 AND "
                        "PARAM = 'ULTIMO_LOTE_ENVIADO'"),
              "1")
        << c.fixture;
  }
}

// A non-numeric counter throws a runtime_error wrapped like the conversion errors, and the stored
// value stays "x1".
TEST(RpsLotNumberTest, CounterThatIsNotANumberFailsAndIsLeftAsItWas) {
  TestDatabase db;
  db.Exec("INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) "
          "VALUES (1, 'ULTIMO_LOTE_ENVIADO', 'x1');");
  std::string message;
  try {
    TRpsDaoCore::getidLote(1);
  } catch (const std::runtime_error& e) {
    message = e.what();
  }
  EXPECT_EQ(message.rfind("ERRO AO INSERIR RPS [ ", 0), 0u) << message;
  // The size check keeps substr in range when the message has fewer than two characters.
  EXPECT_EQ(message.substr(message.size() < 2 ? 0 : message.size() - 2), " ]") << message;
  EXPECT_EQ(Counter(db, 1), "x1");
}

// 8 threads making 200 calls each must get 1600 distinct numbers, and the counter must end at
// 1601. That holds only if each read and write of the counter happens as one step.
TEST(RpsLotNumberTest, ConcurrentCallersNeverReceiveTheSameNumber) {
  TestDatabase db;
  constexpr int kThreads = 8;
  constexpr int kCalls = 200;
  std::vector<std::vector<std::string>> handed(kThreads);
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &handed, &failures] {
      try {
        for (int i = 0; i < kCalls; ++i) handed[t].push_back(TRpsDaoCore::getidLote(1));
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> distinct;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << "thread " << t;
    distinct.insert(handed[t].begin(), handed[t].end());
  }
  EXPECT_EQ(distinct.size(), size_t{kThreads * kCalls});
  EXPECT_EQ(Counter(db, 1), std::to_string(kThreads * kCalls + 1));
}

}  // namespace
}  // namespace morvik
