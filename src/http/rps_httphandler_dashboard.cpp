/*
 * Serves dashboard figures for a period kept across requests in FPeriodo. A GET's JSON parameters
 * carry "Periodo", which updates the remembered period, and the figures come from TFdaoNfse for
 * the resulting bounds.
 */
#include "http/rps_httphandler_dashboard.h"

#include <stdexcept>

#include "data/rps_dao_nfse.h"
#include "service/date_time.h"
#include "service/rps_lib_util.h"

namespace morvik {

TDashBoadHttpHandler::TDashBoadHttpHandler() : FilterPath("/dfeapi/nfse/info") {}

void TDashBoadHttpHandler::processrequest(RequestState& state) {
  if (!SameText(state.RequestInfo.Document, FilterPath)) return;
  if (state.Command != httpVerbs::vrGet) return;
  const TRequestInfo& request = state.RequestInfo;
  if (!request.ParamsCarryJson()) return;

  // A parameter text that is not a JSON object fails the request (500).
  const nlohmann::ordered_json params =
      (!request.HasBody && state.jValue) ? *state.jValue
                                         : nlohmann::ordered_json::parse(request.ParamsText());
  if (!params.is_object()) throw std::runtime_error("Conteudo json nao e um objeto");
  const std::optional<std::string> periodo = JsonMemberText(params, "Periodo");
  // Without Periodo, nothing is answered and the remembered period is untouched.
  if (!periodo) return;

  // Start is characters 0–9 and end is characters 11–20. A Periodo of 11 characters or fewer gives
  // an empty end, so Update keeps the remembered bounds or fills them with today.
  const std::string start = periodo->substr(0, 10);
  const std::string end = periodo->size() > 11 ? periodo->substr(11, 10) : "";
  const RememberedPeriod::Bounds bounds =
      FPeriodo.Update(start, end, DateTime::Today().IsoDateText());
  if (!bounds.start.empty() && !bounds.end.empty()) getInfo(state, bounds.start, bounds.end);
}

void TDashBoadHttpHandler::getInfo(RequestState& state, const std::string& ADataInicial,
                                   const std::string& ADataFinal) const {
  try {
    setResponse(state, 200, 200, TFdaoNfse::DMgetInfoNfse(ADataInicial, ADataFinal));
  } catch (const std::exception& e) {
    setResponse(state, 10, 201, e.what());
  }
}

}  // namespace morvik
