#ifndef MORVIK_HTTP_RPS_HTTPHANDLER_DASHBOARD_H
#define MORVIK_HTTP_RPS_HTTPHANDLER_DASHBOARD_H

#include <string>

#include "http/remembered_period.h"
#include "http/rps_httpserver_base.h"

namespace morvik {

// The endpoint /dfeapi/nfse/info: GET with a JSON query string holding "Periodo" (two dates
// YYYY-MM-DD separated by one character) answers the dashboard figures of the remembered
// period. Without such a query string nothing is written (the listener's empty answer).
// A query failure is answered with status 201 and the envelope with code 10.
//
// Thread safety: shared by every listener thread; its only state is the remembered dashboard
// period, read and written as a pair under a lock.
class TDashBoadHttpHandler : public THttpServerBase {
 public:
  TDashBoadHttpHandler();

  void processrequest(RequestState& state) override;

  void getInfo(RequestState& state, const std::string& ADataInicial,
               const std::string& ADataFinal) const;

  std::string DataInicial() const { return FPeriodo.Get().start; }
  std::string DataFinal() const { return FPeriodo.Get().end; }

  std::string FilterPath;

 private:
  RememberedPeriod FPeriodo;
};

}  // namespace morvik

#endif
