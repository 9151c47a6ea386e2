/*
 * Builds all four handlers first and only then starts the listener, so no request reaches a
 * handler that does not exist yet. Each request passes through every handler in a fixed order, and
 * each handler checks the path for itself.
 */
#include "http/rps_httpserver.h"

namespace morvik {

THttpHandlerBase::THttpHandlerBase() : THttpHandlerBase(ReadHostSettings()) {}

THttpHandlerBase::THttpHandlerBase(const HttpListenerSettings& settings)
    : THttpServerBase(settings),
      FDashBoadHttpHandler(std::make_unique<TDashBoadHttpHandler>()),
      FConfigHttpHandler(std::make_unique<TConfigHttpHandler>()),
      FFilialHttpHandler(std::make_unique<TFilialHttpHandler>()),
      FNfseHttpHandler(std::make_unique<TNfseHttpHandler>()) {
  // Requests reach the handlers only from here on, once all of them exist.
  ActivateListener();
}

// Stops the listener before the member handlers are destroyed, so no connection thread can still
// be calling them.
THttpHandlerBase::~THttpHandlerBase() { StopListener(); }

void THttpHandlerBase::processrequest(RequestState& state) {
  FDashBoadHttpHandler->processrequest(state);
  FConfigHttpHandler->processrequest(state);
  FFilialHttpHandler->processrequest(state);
  FNfseHttpHandler->processrequest(state);
}

}  // namespace morvik
