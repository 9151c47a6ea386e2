#ifndef MORVIK_DATA_RPS_MODEL_CONFIG_H
#define MORVIK_DATA_RPS_MODEL_CONFIG_H

// One branch's NFS-e configuration, gathered from EST_RPS_CONFIG, PRC_FILIAL, GLB_CID,
// PRC_FILIAL_CONFIG and EST_NF_NFE_LICENCAS (see TRpsDaoConfig). The property names are also
// the JSON member names of the panel's configuration screen. A plain value; not thread-safe.

#include <string>

#include "data/property_info.h"

namespace morvik {

class TrpsConfig {
 public:
  int filial = 0;
  int CodMunicipio = 0;
  std::string CnpjFilial;  // digits only
  int cd_mov_op = 0;
  std::string Serie;
  std::string Senha_webServer;
  std::string Ambiente;  // "PRODUCAO" or "1": production
  int Ultimo_lote_enviado = 0;
  std::string Cd_trib_municipio;
  int Envio_auto = 0;
  std::string Usuario_prefeitura;
  std::string Frase_secreta;
  double Perc_Iss = 0;
  double perc_Ir = 0;
  std::string ArquivoPfx;  // the certificate file's content
  std::string SenhaCertificado;
  std::string Cnae;
  std::string NomeCidade;
  std::string InscricaoMunicipal;
  int SimplesNacional = 0;

  // The record of a branch: filled from the database (setRpsConfig) when filial is above 0,
  // empty otherwise. Throws DatabaseError.
  static TrpsConfig create(int filial);
  // The record of the branch whose CGC, without punctuation, equals cnpj. Throws
  // ConversionError when no branch has it (or cnpj is empty), DatabaseError.
  static TrpsConfig create(const std::string& cnpj);

  // Fills every property but filial from TRpsDaoConfig::DMGetParametros(filial); NULL columns
  // give empty texts and 0. Throws DatabaseError.
  void setRpsConfig();
  // Writes the record with TRpsDaoConfig::DMSetParametros. Throws DatabaseError.
  void updateConfig() const;

  // The properties (name and kind: text, integer or double) in declaration order.
  static const TPropertyList& Properties();
  // The property of that name, letters compared without regard to case; nullptr when none.
  static const TPropertyInfo* FindProperty(const std::string& name);

  // Property access by name (without regard to case). Throw std::runtime_error for an unknown
  // name or a property of another kind.
  std::string GetText(const std::string& name) const;
  void SetText(const std::string& name, std::string value);
  int GetInteger(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  double GetDouble(const std::string& name) const;
  void SetDouble(const std::string& name, double value);
};

// A whole decimal integer text (optional sign, blanks around it allowed) as an int. Throws
// ConversionError "'<text>' is not a valid integer value" otherwise, also for an empty text.
int ConfigTextToInteger(const std::string& text);

}  // namespace morvik

#endif
