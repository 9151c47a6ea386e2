#ifndef MORVIK_DATA_RPS_MODEL_NFSE_H
#define MORVIK_DATA_RPS_MODEL_NFSE_H

// The flat image of one EST_RPS row. Its property list is the column catalogue of the JSON
// updates of EST_RPS (TFdaoNfse): every property name, matched without regard to case, is an
// accepted JSON key and the column it updates; the property's kind fixes the SQL type of the
// bound value. TEL_TOMADOR, EMAIL_TOMADOR and GUIDSEND are deliberately not properties, so the
// panel cannot change them.

#include <string>

#include "data/property_info.h"
#include "service/date_time.h"

namespace morvik {

class Tnfse {
 public:
  // The properties (name and kind) in declaration order. Constant; any thread.
  static const TPropertyList& Properties();

  int ID = 0;
  int CD_EMP = 0;
  int CD_FILIAL = 0;
  DateTime DT_COMP;
  DateTime DT_EMIS;
  std::string TP_RPS;
  std::string NUM_RPS;
  std::string SERIE_RPS;
  int CD_NT_OP_SERVICO = 0;
  std::string REG_ESP_TRIB;
  std::string OPT_SIMPLES;
  double INCENT_FISCAL = 0;
  int STATUS = 0;
  double TRIB_MUN = 0;
  double TRIB_PREST = 0;
  double VLR_SERVICOS = 0;
  double VLR_DEDUCOES = 0;
  double VLR_PIS = 0;
  double VLR_COFINS = 0;
  double VLR_INSS = 0;
  double VLR_IR = 0;
  double VLR_CSLL = 0;
  double VLR_ISS = 0;
  double VLR_ISS_RET = 0;
  double VLR_OTR_RETENCOES = 0;
  double VLR_BASE_CALCULO = 0;
  double PERC_ALQ_ISS = 0;
  double VLR_LIQUIDO_NFSE = 0;
  double VLR_DESC_INCONDICIONADO = 0;
  double VLR_DESC_CONDICIONADO = 0;
  double VLR_RED_BC = 0;
  double VLR_REPASSE = 0;
  std::string VLR_APROX_IMPOSTO;
  double PERC_ALQ_APROX_IMPOSTO = 0;
  std::string CNPJ_TOMADOR;
  std::string RZ_TOMADOR;
  std::string END_TOMADOR;
  std::string NR_TOMADOR;
  std::string CPL_TOMADOR;
  std::string BAIRRO_TOMADOR;
  int CD_MUN_TOMADOR = 0;
  std::string UF_TOMADOR;
  std::string CEP_TOMADOR;
  std::string CNPJ_PRESTADOR;
  std::string INSC_MUN_PRESTADOR;
  std::string END_PRESTADOR;
  std::string NR_PRESTADOR;
  std::string CPL_PRESTADOR;
  std::string BAIRRO_PRESTADOR;
  std::string UF_PRESTADOR;
  std::string CEP_PRESTADOR;
  int CD_PAIS_PRESTADOR = 0;
  std::string DDD_PRESTADOR;
  std::string TEL_PRESTADOR;
  std::string RZ_PRESTADOR;
  std::string EMAIL_PRESTADOR;
  std::string CIDADE_TOMADOR;
  std::string CIDADE_PRESTADOR;
};

}  // namespace morvik

#endif
