#ifndef MORVIK_DATA_RPS_CONTROL_CONFIG_H
#define MORVIK_DATA_RPS_CONTROL_CONFIG_H

// Maps the configuration screen's JSON onto a branch's TrpsConfig: a save loads the branch's
// stored configuration, overlays the members the panel sent and writes the whole record back.
// One object per request; not thread-safe.

#include <string>

#include <nlohmann/json.hpp>

#include "data/rps_model_config.h"

namespace morvik {

class TRpsControlConfig {
 public:
  // Copies the request's JSON object; the member "Filial" (exact name) gives the branch
  // (0 when absent), whose record is loaded when above 0. Then every member whose name is a
  // TrpsConfig property (letters compared without regard to case) sets it from the member's
  // value as text:
  //   text property: the text, except that an empty text never replaces a stored secret
  //     (Senha_webServer, Frase_secreta, SenhaCertificado, ArquivoPfx);
  //   integer property: "FALSE"/"TRUE" (any case) count as 0/1, an empty text keeps the loaded
  //     value, otherwise the text must be a whole integer;
  //   double property: TextToFloatFlex of the text.
  // Other members are ignored. Throws ConversionError ("Filial" or an integer member that is not
  // an integer, a double member that does not convert) and DatabaseError.
  explicit TRpsControlConfig(const nlohmann::ordered_json& request);

  // {"data": [ the branch parameter row ]} (DataSetToJsonArray) of the record's branch, with
  // SENHA_WEBSERVER, FRASE_SECRETA, ARQUIVOPFX and SENHA_CERTIFICADO answered as empty texts.
  // Throws DatabaseError, std::runtime_error from the conversion.
  std::string getRspsConfig() const;

  // Writes the record (TrpsConfig::updateConfig). Throws DatabaseError.
  void setRpsConfig() const;

  const TrpsConfig& Config() const { return config_; }
  const nlohmann::ordered_json& JsonObject() const { return json_; }

 private:
  nlohmann::ordered_json json_;
  TrpsConfig config_;
};

}  // namespace morvik

#endif
