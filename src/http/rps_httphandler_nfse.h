#ifndef MORVIK_HTTP_RPS_HTTPHANDLER_NFSE_H
#define MORVIK_HTTP_RPS_HTTPHANDLER_NFSE_H

#include <string>

#include "http/remembered_period.h"
#include "http/rps_httpserver_base.h"

namespace morvik {

// The endpoint /dfeapi/nfse (path compared without regard to case): GET lists RPS, POST saves
// the customer data and service description of one RPS, PUT runs the operation named by
// "operacao"; other methods get the listener's empty answer. Errors are answered with status
// 201 and the envelope with code 10, except a listing without a JSON object, whose errors go
// to the listener (500).
//
// Thread safety: shared by every listener thread; its only state is the remembered listing
// period, read and written as a pair under a lock.
class TNfseHttpHandler : public THttpServerBase {
 public:
  TNfseHttpHandler();

  void processrequest(RequestState& state) override;

  // The remembered listing period (empty bounds until the first JSON listing).
  RememberedPeriod::Bounds Periodo() const { return FPeriodo.Get(); }

 private:
  void ListaNfse(RequestState& state);
  void SetNfse(RequestState& state) const;
  void Operacao(RequestState& state) const;

  std::string FilterPath;
  RememberedPeriod FPeriodo;
};

}  // namespace morvik

#endif
