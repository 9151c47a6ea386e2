#ifndef MORVIK_SERVICE_RPS_SCHEDULE_IMPORTACAOPDV_H
#define MORVIK_SERVICE_RPS_SCHEDULE_IMPORTACAOPDV_H

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace morvik {

// The background generation thread: runs one pass (by default
// TRpsDaoCore::insertRpsPendentes) at once and then 30 rounds of (10 ms + 1 s) after the end
// of each pass, so passes never overlap. A pass that throws is logged as
// "ERRO AO CRIAR LEITURA RPS" + message and retried on the next round; nothing ends the loop
// but Terminar.
class TGeracaoRps {
 public:
  using Pass = std::function<void()>;

  // Starts the thread at once. `second` is the length of one countdown step (1 s in service;
  // shorter in tests).
  explicit TGeracaoRps(Pass pass = DefaultPass(),
                       std::chrono::milliseconds second = std::chrono::milliseconds(1000));
  TGeracaoRps(const TGeracaoRps&) = delete;
  TGeracaoRps& operator=(const TGeracaoRps&) = delete;
  // Sets Terminar and waits for the loop to end.
  ~TGeracaoRps();

  // Stop flag; the loop ends when it becomes true.
  std::atomic<bool> Terminar{false};

  static Pass DefaultPass();

 private:
  void Execute();

  Pass pass_;
  std::chrono::milliseconds second_;
  int Ftimework = 0;
  std::thread thread_;
};

}  // namespace morvik

#endif
