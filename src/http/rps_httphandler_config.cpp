/*
 * Routes GET and POST on its path to two methods that build a TRpsControlConfig from the parsed
 * JSON. Each std::exception becomes the error envelope.
 */
#include "http/rps_httphandler_config.h"

#include <stdexcept>

#include "data/rps_control_config.h"
#include "service/rps_lib_util.h"

namespace morvik {

TConfigHttpHandler::TConfigHttpHandler() : FilterPath("/dfeapi/nfse/config") {}

void TConfigHttpHandler::processrequest(RequestState& state) {
  // The path is compared without regard to case; a miss returns without answering.
  if (!SameText(state.RequestInfo.Document, FilterPath)) return;
  if (state.Command == httpVerbs::vrGet) getRpsConfig(state);
  if (state.Command == httpVerbs::vrPost) setRpsConfig(state);
}

void TConfigHttpHandler::getRpsConfig(RequestState& state) const {
  try {
    // A JSON text that did not parse leaves no object to read the branch from.
    if (!state.isjason || !state.jValue) throw std::runtime_error("Json invalido");
    TRpsControlConfig config(*state.jValue);
    setResponse(state, 200, 200, config.getRspsConfig());
  } catch (const std::exception& e) {
    setResponse(state, 10, 201, e.what());
  }
}

void TConfigHttpHandler::setRpsConfig(RequestState& state) const {
  try {
    if (!state.jValue) throw std::runtime_error("Json invalido");
    TRpsControlConfig config(*state.jValue);
    config.setRpsConfig();
    // Success uses envelope code 1, unlike GET's 200.
    setResponse(state, 1, 200, "Parametros gravados");
  } catch (const std::exception& e) {
    setResponse(state, 10, 201, e.what());
  }
}

}  // namespace morvik
