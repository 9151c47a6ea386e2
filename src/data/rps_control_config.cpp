#include "data/rps_control_config.h"

#include "data/data_set_to_json_array.h"
#include "data/json_value_text.h"
#include "data/query.h"
#include "data/rps_dao_base.h"
#include "data/rps_dao_config.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// Secrets the panel never reads back: it sends them empty unless the user typed a new one.
bool IsWriteOnlySecret(const std::string& property) {
  for (const char* name : {"Senha_webServer", "Frase_secreta", "SenhaCertificado", "ArquivoPfx"})
    if (SameText(name, property)) return true;
  return false;
}

}  // namespace

TRpsControlConfig::TRpsControlConfig(const nlohmann::ordered_json& request) : json_(request) {
  // The branch is looked up in any letter case: the overlay below accepts "filial" as the
  // branch too, and a record that was not loaded first would write empty values over the
  // branch's stored configuration. The exact name wins when both are sent.
  int filial = 0;
  if (json_.is_object()) {
    auto member = json_.find("Filial");
    if (member == json_.end())
      for (auto it = json_.begin(); it != json_.end() && member == json_.end(); ++it)
        if (SameText(it.key(), "Filial")) member = it;
    if (member != json_.end()) filial = ConfigTextToInteger(JsonValueText(*member));
  }
  config_ = TrpsConfig::create(filial);
  if (!json_.is_object()) return;

  for (const auto& [key, value] : json_.items()) {
    const TPropertyInfo* property = TrpsConfig::FindProperty(key);
    if (!property) continue;
    const std::string text = JsonValueText(value);
    switch (property->Kind) {
      case TPropertyKind::Text:
        if (text.empty() && IsWriteOnlySecret(property->Name)) break;
        config_.SetText(property->Name, text);
        break;
      case TPropertyKind::Integer:
        // An empty field on the panel must not reset a stored number (the lot counter above all).
        if (text.empty()) break;
        if (SameText(text, "FALSE"))
          config_.SetInteger(property->Name, 0);
        else if (SameText(text, "TRUE"))
          config_.SetInteger(property->Name, 1);
        else
          config_.SetInteger(property->Name, ConfigTextToInteger(text));
        break;
      case TPropertyKind::Double:
        config_.SetDouble(property->Name, TextToFloatFlex(text));
        break;
      default:
        break;
    }
  }
}

std::string TRpsControlConfig::getRspsConfig() const {
  DbConnection connection;
  Query row(connection);
  TRpsDaoConfig::DMGetParametros(config_.filial, row, TRpsDaoConfig::Secrets::Blank);
  return DataSetToJsonArray(row, "data");
}

void TRpsControlConfig::setRpsConfig() const { config_.updateConfig(); }

}  // namespace morvik
