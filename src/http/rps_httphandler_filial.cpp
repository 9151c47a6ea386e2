/*
 * Answers GET on its path with TRpsDaoCore's branch list, unchanged; other paths and verbs are
 * left unanswered.
 */
#include "http/rps_httphandler_filial.h"

#include "data/rps_dao_core.h"
#include "service/rps_lib_util.h"

namespace morvik {

TFilialHttpHandler::TFilialHttpHandler() : FilterPath("/dfeapi/nfse/filial") {}

void TFilialHttpHandler::processrequest(RequestState& state) {
  if (!SameText(state.RequestInfo.Document, FilterPath)) return;
  if (state.Command == httpVerbs::vrGet) getFilias(state);
}

void TFilialHttpHandler::getFilias(RequestState& state) const {
  setResponse(state, 200, 200, TRpsDaoCore::DMgetFilias());
}

}  // namespace morvik
