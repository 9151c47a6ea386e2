#ifndef MORVIK_HTTP_RPS_HTTPSERVER_H
#define MORVIK_HTTP_RPS_HTTPSERVER_H

#include <memory>

#include "http/rps_httpserver_base.h"
#include "http/rps_httphandler_config.h"
#include "http/rps_httphandler_dashboard.h"
#include "http/rps_httphandler_filial.h"
#include "http/rps_httphandler_nfse.h"

namespace morvik {

// The router: owns the process's one HTTP listener and the four endpoint handlers, and hands
// every API request to each handler in turn (dashboard, config, filial, nfse); a handler acts
// only on its own path, so at most one answers. Created once at start-up and kept for the
// life of the process.
//
// Thread safety: the listener's threads all run processrequest at once; the handlers keep
// per-request data in the RequestState only.
class THttpHandlerBase : public THttpServerBase {
 public:
  // Reads section "OUTROS" of the settings file (integrator base URL, PORTA_NFSE, limits) and
  // serves on that port. Throws std::runtime_error naming the port when it cannot be bound.
  THttpHandlerBase();
  // Serves with the given settings (port 0: any free port).
  explicit THttpHandlerBase(const HttpListenerSettings& settings);
  // Stops the listener (waiting for the requests in progress) before the handlers go.
  ~THttpHandlerBase() override;

  void processrequest(RequestState& state) override;

  const TDashBoadHttpHandler& DashBoad() const { return *FDashBoadHttpHandler; }
  const TNfseHttpHandler& Nfse() const { return *FNfseHttpHandler; }

 private:
  std::unique_ptr<TDashBoadHttpHandler> FDashBoadHttpHandler;
  std::unique_ptr<TConfigHttpHandler> FConfigHttpHandler;
  std::unique_ptr<TFilialHttpHandler> FFilialHttpHandler;
  std::unique_ptr<TNfseHttpHandler> FNfseHttpHandler;
};

}  // namespace morvik

#endif
