/*
 * Builds the read statements of a branch and of an RPS from the caller's dialect and runs them on
 * a query the caller owns. LoadBranchData turns the branch row into a TdadosFilial and reduces its
 * codes to digits. OpenRpsHeader and OpenRpsLines only bind parameters and open, leaving the rows
 * for the caller to read. Each routine replaces the query's statement, so one query can serve
 * these calls one after another.
 */
#include "data/rps_loading.h"

#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// The EST_RPS columns a reader of an RPS gets, besides the ones computed in the statement.
constexpr const char* kHeaderColumns =
    "A.ID, A.CD_EMP, A.CD_FILIAL, A.DT_COMP, A.DT_EMIS, A.TP_RPS, A.NUM_RPS, A.SERIE_RPS, "
    "A.CD_NT_OP_SERVICO, A.OPT_SIMPLES, A.INCENT_FISCAL, A.STATUS, A.TRIB_MUN, A.TRIB_PREST, "
    "A.VLR_SERVICOS, A.VLR_DEDUCOES, A.VLR_PIS, A.VLR_COFINS, A.VLR_INSS, A.VLR_IR, A.VLR_CSLL, "
    "A.VLR_ISS, A.VLR_ISS_RET, A.VLR_OTR_RETENCOES, A.VLR_BASE_CALCULO, A.PERC_ALQ_ISS, "
    "A.VLR_LIQUIDO_NFSE, A.VLR_DESC_INCONDICIONADO, A.VLR_DESC_CONDICIONADO, A.VLR_RED_BC, "
    "A.VLR_REPASSE, A.VLR_APROX_IMPOSTO, A.PERC_ALQ_APROX_IMPOSTO, "
    "A.CNPJ_TOMADOR, A.RZ_TOMADOR, A.END_TOMADOR, A.NR_TOMADOR, A.CPL_TOMADOR, "
    "A.BAIRRO_TOMADOR, A.CD_MUN_TOMADOR, A.UF_TOMADOR, A.CEP_TOMADOR, A.CIDADE_TOMADOR, "
    "A.EMAIL_TOMADOR, A.TEL_TOMADOR, "
    "A.CNPJ_PRESTADOR, A.INSC_MUN_PRESTADOR, A.END_PRESTADOR, A.NR_PRESTADOR, A.CPL_PRESTADOR, "
    "A.BAIRRO_PRESTADOR, A.UF_PRESTADOR, A.CEP_PRESTADOR, A.CD_PAIS_PRESTADOR, A.DDD_PRESTADOR, "
    "A.TEL_PRESTADOR, A.RZ_PRESTADOR, A.EMAIL_PRESTADOR, A.CIDADE_PRESTADOR";

}  // namespace

std::string BranchDataSql(const SqlDialect& d) {
  // The inner joins to city and municipality mean a branch lacking either is not returned.
  // REGIME_ESPECIAL_TRIBUTACAO is 12 when the branch has no NFSE_REGIME_ESP_TRIBUTACAO config row
  // or its value is null. CD_UF_IBGE is always the constant 0.
  return "SELECT " + d.Top(1) +
         "COALESCE(MU.COD_MUNICIPIO_SINTEGRA, '0') AS CD_MUNICIPIO_IBGE, 0 AS CD_UF_IBGE, "
         "COALESCE(F.CEP, '') AS CEP, COALESCE(F.CGC, '') AS CGC, "
         "COALESCE(F.INSC_MUNI, '') AS INSC_MUNI, COALESCE(F.TEL, '') AS TEL, C.UF, F.CNAE, "
         "F.EMAIL, F.BAIRRO, F.COMPLEMENTO, F.END_FILILAL AS END_FILIAL, C.DS_CID, F.NM_FANT, "
         "F.PERC_ISS, F.PERC_IR, F.RZ_FILIAL, F.REGIME_TRIBUTARIO, "
         "COALESCE(" + d.CastToInteger("FC.VALOR") + ", 12) AS REGIME_ESPECIAL_TRIBUTACAO "
         "FROM PRC_FILIAL F "
         "INNER JOIN GLB_CID C ON C.CD_CID = F.CD_CID "
         "INNER JOIN GLB_CID_GLB_MUNICIPIO IM ON IM.CD_CID = C.CD_CID "
         "INNER JOIN GLB_MUNICIPIO MU ON MU.CD_MUNICIPIO = IM.CD_MUNICIPIO "
         "LEFT JOIN PRC_FILIAL_CONFIG FC ON FC.CD_FILIAL = F.CD_FILIAL AND FC.CD_EMP = F.CD_EMP "
         "AND FC.CD_CHAVE = 'NFSE_REGIME_ESP_TRIBUTACAO' "
         "WHERE F.CD_EMP = 1 AND F.CD_FILIAL = :CD_FILIAL" +
         d.Limit(1);
}

std::string RpsHeaderSql(const SqlDialect& d, bool byId) {
  // A REG_ESP_TRIB of 0 or null reads as 12, the same default as the branch's special regime. The
  // inner join with the lines gives one row per line and there is no ORDER BY, so the engine picks
  // which line comes back, and also which pending RPS when byId is false.
  return "SELECT " + d.Top(1) + kHeaderColumns +
         ", CASE WHEN A.REG_ESP_TRIB IS NULL OR A.REG_ESP_TRIB = 0 THEN 12 "
         "ELSE A.REG_ESP_TRIB END AS REG_ESP_TRIB, "
         "V.INDENTIFICACAO, V.RPS_SUBSTITUIDO, V.CODIGO_VERIFICACAO, V.CHAVE_ACESSO, "
         "I.CD_TRIB_MUNICIPIO, I.VLR_ISS_RETIDO "
         "FROM EST_RPS A "
         "INNER JOIN EST_RPS_IT I ON I.RPS_ID = A.ID AND I.CD_FILIAL = A.CD_FILIAL "
         "AND I.CD_EMP = A.CD_EMP "
         "LEFT JOIN EST_RPS_NFSE_VALID V ON V.RPS_ID = I.RPS_ID AND V.CD_FILIAL = I.CD_FILIAL "
         "AND V.CD_EMP = I.CD_EMP "
         "WHERE A.CD_FILIAL = :CD_FILIAL AND " +
         std::string(byId ? "A.ID = :ID" : "A.STATUS = 0") + d.Limit(1);
}

std::string RpsLinesSql(const SqlDialect&) {
  // There is no ORDER BY, so the engine decides the order of the lines.
  return "SELECT I.ID, I.RPS_ID, I.CD_CNAE, I.CD_TRIB_MUNICIPIO, I.CD_PROD, I.DESC_SERVICO, "
         "I.VLR_ISS_RETIDO, I.ITEM_LISTA_SERVICO, I.CD_MUN_INCIDENCIA, I.QTD_SERV, "
         "I.SERIE_PRESTACAO, I.SERV_TRIBUTAVEL, I.TP_RECOLHIMENTO, I.VLR_DESCONTO, "
         "I.VLR_TOTAL, I.VLR_UNITARIO "
         "FROM EST_RPS_IT I "
         "LEFT JOIN EST_PROD P ON P.CD_EMP = I.CD_EMP AND P.CD_PROD = I.CD_PROD "
         "WHERE I.RPS_ID = :RPS_ID AND I.CD_FILIAL = :CD_FILIAL";
}

TdadosFilial LoadBranchData(int cdFilial, Query& query) {
  query.SetSql(BranchDataSql(query.Connection().Dialect()));
  // The hints are set before Open, for the two columns that the statement computes rather than
  // reads from a table.
  query.SetColumnTypeHint("CD_UF_IBGE", SqlType::Integer);
  query.SetColumnTypeHint("REGIME_ESPECIAL_TRIBUTACAO", SqlType::Integer);
  query.ParamByName("CD_FILIAL").SetInteger(cdFilial);
  query.Open();

  TdadosFilial branch;
  branch.ID = std::to_string(cdFilial);
  // ID is set before this check, so a branch that is not found still carries its code.
  if (query.IsEmpty()) return branch;
  auto text = [&query](const char* name) { return query.FieldByName(name).AsString(); };
  branch.CD_MUNICIPIO_IBGE = OnlyDigits(text("CD_MUNICIPIO_IBGE"));
  const std::string uf = text("CD_UF_IBGE");
  // The column is the literal 0, so this yields 0: "0" is not empty, OnlyDigits keeps "0" and
  // TextToIntDef gives 0.
  if (!uf.empty()) branch.CD_UF_IBGE = TextToIntDef(OnlyDigits(uf));
  // Postal code, CNPJ and municipal registration keep only their digits, so a stored "01234-567"
  // becomes "01234567". The telephone and the texts below are kept as stored.
  branch.CEP = OnlyDigits(text("CEP"));
  branch.CGC = OnlyDigits(text("CGC"));
  branch.INSC_MUNI = OnlyDigits(text("INSC_MUNI"));
  branch.TEL = text("TEL");
  branch.UF = text("UF");
  branch.BAIRRO = text("BAIRRO");
  branch.COMPLEMENTO = text("COMPLEMENTO");
  branch.END_FILIAL = text("END_FILIAL");
  branch.DS_CID = text("DS_CID");
  branch.EMAIL = text("EMAIL");
  branch.NM_FANT = text("NM_FANT");
  branch.CNAE = text("CNAE");
  branch.RZ_FILIAL = text("RZ_FILIAL");
  branch.PERC_ISS = query.FieldByName("PERC_ISS").AsFloat();
  branch.PERC_IR = query.FieldByName("PERC_IR").AsFloat();
  branch.REGIME_TRIBUTARIO = static_cast<int>(query.FieldByName("REGIME_TRIBUTARIO").AsInteger());
  branch.NFSE_REGIME_ESP_TRIBUTACAO =
      static_cast<int>(query.FieldByName("REGIME_ESPECIAL_TRIBUTACAO").AsInteger());
  return branch;
}

void OpenRpsHeader(int idRps, int cdFilial, Query& query) {
  // Any idRps of 0 or below selects a pending RPS instead of a specific one, and then :ID is never
  // bound.
  const bool byId = idRps > 0;
  query.SetSql(RpsHeaderSql(query.Connection().Dialect(), byId));
  query.SetColumnTypeHint("REG_ESP_TRIB", SqlType::Integer);
  query.ParamByName("CD_FILIAL").SetInteger(cdFilial);
  if (byId) query.ParamByName("ID").SetInteger(idRps);
  query.Open();
}

void OpenRpsLines(int idRps, int cdFilial, Query& query) {
  query.SetSql(RpsLinesSql(query.Connection().Dialect()));
  query.ParamByName("RPS_ID").SetInteger(idRps);
  query.ParamByName("CD_FILIAL").SetInteger(cdFilial);
  query.Open();
}

}  // namespace morvik
