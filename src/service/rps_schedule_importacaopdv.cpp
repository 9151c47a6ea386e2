/*
 * Runs a repeating generation pass on its own thread until Terminar is set. Execute runs the pass,
 * logs anything it throws, then counts Ftimework down from 30 with one `second_` step per round,
 * so the next pass starts only after the previous one has returned.
 */
#include "service/rps_schedule_importacaopdv.h"

#include <exception>

#include "data/rps_dao_core.h"
#include "service/log.h"

namespace morvik {

// thread_ is declared last, so pass_ and second_ are already set when the thread first runs
// Execute.
TGeracaoRps::TGeracaoRps(Pass pass, std::chrono::milliseconds second)
    : pass_(std::move(pass)), second_(second), thread_([this] { Execute(); }) {}

TGeracaoRps::~TGeracaoRps() {
  Terminar = true;
  if (thread_.joinable()) thread_.join();
}

TGeracaoRps::Pass TGeracaoRps::DefaultPass() {
  return [] { TRpsDaoCore::insertRpsPendentes(); };
}

void TGeracaoRps::Execute() {
  const auto shortSleep = std::chrono::milliseconds(10);
  Ftimework = 0;
  while (!Terminar) {
    std::this_thread::sleep_for(shortSleep);
    if (Ftimework <= 0) {
      try {
        pass_();
      } catch (const std::exception& e) {
        WriteLog(std::string("ERRO AO CRIAR LEITURA RPS") + e.what());
      } catch (...) {
        WriteLog("ERRO AO CRIAR LEITURA RPS");
      }
      // The pass runs again once 30 decrements have brought this back to 0. The first decrement
      // falls in the same round as the pass.
      Ftimework = 30;
    }
    // The countdown step is cut short when the loop is told to stop.
    for (auto slept = std::chrono::milliseconds(0); slept < second_ && !Terminar;
         slept += shortSleep)
      std::this_thread::sleep_for(std::min(shortSleep, second_ - slept));
    --Ftimework;
  }
}

}  // namespace morvik
