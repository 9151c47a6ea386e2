/*
 * Dispatches its path by verb. GET lists RPS records through TNfseControl, using a filter built
 * from the JSON and the remembered period FPeriodo. POST passes the JSON to TNfseControl::SetNfse
 * once the branch and RPS keys are present, and PUT checks the requested operation. Caught errors
 * are answered with code 10 and status 201.
 */
#include "http/rps_httphandler_nfse.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "backends/rps_control_nfse.h"
#include "data/nfse_list_filter.h"
#include "service/date_time.h"
#include "service/log.h"
#include "service/program_info.h"
#include "service/rps_lib_util.h"
#include "service/text_encoding.h"

namespace morvik {
namespace {

// Log.txt beside the executable holds the last JSON listing's answer; listings running at
// the same time take turns replacing it.
void WriteListingFile(const std::string& text) noexcept {
  static std::mutex mutex;
  // The lock sits inside the try as well, so no exception reaches the noexcept boundary, which
  // would terminate the process.
  try {
    std::lock_guard<std::mutex> lock(mutex);
    // trunc replaces the previous content; binary writes the caller's "\r\n" unchanged.
    std::ofstream file(ProgramFolder() / "Log.txt", std::ios::binary | std::ios::trunc);
    const std::string bytes = Utf8ToAnsi(text);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  } catch (...) {
    // A diagnostic copy that cannot be written does not fail the listing.
  }
}

// substr returns the whole text when it is shorter than count.
std::string FirstCharacters(const std::string& text, size_t count) { return text.substr(0, count); }

}  // namespace

TNfseHttpHandler::TNfseHttpHandler() : FilterPath("/dfeapi/nfse") {}

void TNfseHttpHandler::processrequest(RequestState& state) {
  if (!SameText(state.RequestInfo.Document, FilterPath)) return;
  switch (state.Command) {
    case httpVerbs::vrGet:
      WriteLog("Requisi\u00E7\u00E3o: " + state.RequestInfo.ParamsText());
      ListaNfse(state);
      break;
    case httpVerbs::vrPost:
      SetNfse(state);
      break;
    case httpVerbs::vrPut:
      Operacao(state);
      break;
    default:
      break;  // DELETE, HEAD: nothing to do
  }
}

void TNfseHttpHandler::ListaNfse(RequestState& state) {
  const TRequestInfo& request = state.RequestInfo;
  // withJson decides whether filter fields apply and whether errors are answered or rethrown.
  const bool withJson = state.jValue.has_value();
  int stage = 1;  // reported with an error: period/status, branch, RPS, fetching
  try {
    std::optional<RememberedPeriod::Bounds> period;
    // Only a JSON parameter text updates the period; otherwise the remembered one is used below.
    if (request.ParamsCarryJson()) {
      // The query string's JSON is the request object unless a body took that place.
      const nlohmann::ordered_json params =
          (!request.HasBody && state.jValue) ? *state.jValue
                                             : nlohmann::ordered_json::parse(request.ParamsText());
      const std::string start = FirstCharacters(JsonMemberText(params, "dataInicial").value_or(""), 10);
      const std::string end = FirstCharacters(JsonMemberText(params, "dataFinal").value_or(""), 10);
      period = FPeriodo.Update(start, end, DateTime::Today().IsoDateText());
    }

    NfseListFilter filter;
    if (withJson) {
      const nlohmann::ordered_json& json = *state.jValue;
      const RememberedPeriod::Bounds bounds = period ? *period : FPeriodo.Get();
      if (!bounds.start.empty() && !bounds.end.empty()) {
        filter.periodStart = bounds.start;
        filter.periodEnd = bounds.end;
      }
      if (auto status = JsonMemberText(json, "status")) {
        // Any other status value leaves the filter's default selection.
        if (*status == "1") filter.status = NfseStatusSelection::Issued;
        if (*status == "0") filter.status = NfseStatusSelection::Open;
      }
      stage = 2;
      // An empty CD_FILIAL or ID is ignored, not matched.
      if (auto filial = JsonMemberText(json, "CD_FILIAL"); filial && !filial->empty())
        filter.RestrictToBranch(*filial);
      stage = 3;
      if (auto id = JsonMemberText(json, "ID"); id && !id->empty()) filter.rpsId = *id;
      WriteLog(DescribeNfseListFilter(filter));
    }

    stage = 4;
    TNfseControl control("0", "");
    std::string text = control.ListaNfse(filter);
    if (withJson) {
      // The CRLF goes into both the file and the response.
      text += "\r\n";
      WriteListingFile(text);
    }
    setResponse(state, 200, 200, text);
  } catch (const std::exception& e) {
    if (!withJson) throw;  // the listener answers 500
    // For example, a failure while applying CD_FILIAL is answered as "<message> - 2".
    setResponse(state, 10, 201, std::string(e.what()) + " - " + std::to_string(stage));
  }
}

void TNfseHttpHandler::SetNfse(RequestState& state) const {
  // Without a JSON body nothing is answered.
  if (!state.jValue) return;
  try {
    const nlohmann::ordered_json& json = *state.jValue;
    // Only the presence of cdfilial and idrps is checked; the whole JSON is re-serialised and
    // passed on.
    if (!JsonMemberText(json, "cdfilial")) throw std::runtime_error("Filial n\u00E3o informada");
    if (!JsonMemberText(json, "idrps")) throw std::runtime_error("Codigo do rps n\u00E3o informado");
    TNfseControl control("0", "");
    setResponse(state, 200, 200, control.SetNfse(json.dump()));
  } catch (const std::exception& e) {
    setResponse(state, 10, 201, e.what());
  }
}

void TNfseHttpHandler::Operacao(RequestState& state) const {
  try {
    const std::optional<std::string> operacao =
        state.jValue ? JsonMemberText(*state.jValue, "operacao") : std::nullopt;
    if (!operacao) throw std::runtime_error("Parametros de opera\u00E7\u00E3o n\u00E3o informados");
    if (*operacao == "validacao" || *operacao == "cancelamento" || *operacao == "imprimir") {
      // Sending, cancelling and printing need the issuing back-ends, which this build lacks.
      throw std::runtime_error("Operacao " + *operacao + " nao disponivel nesta instalacao");
    }
    // Every path here throws, so each PUT is answered with the error envelope.
    throw std::runtime_error("operacao desconhecida " + *operacao);
  } catch (const std::exception& e) {
    setResponse(state, 10, 201, e.what());
  }
}

}  // namespace morvik
