/*
 * Builds the SQL texts for TRpsDaoCore's coupon conversion, lot counter and branch list. The
 * column lists of the two RPS inserts sit in fixed arrays, which are turned into matching column
 * and ":NAME" lists, so every parameter carries its column's name and the conversion binds by
 * column. Engine differences such as row caps, lock hints, tax expressions and insert-with-id come
 * from the SqlDialect passed in; statements without such differences ignore it. Global
 * configuration values are read through scalar subqueries so the coupon detail keeps one row per
 * coupon line.
 */
#include "data/rps_dao_core_statements.h"

namespace morvik {
namespace {

// EST_RPS columns written by the conversion, in the order their parameters are bound (and
// dumped to the log).
constexpr const char* kRpsColumns[] = {
    "ID", "CD_EMP", "CD_FILIAL", "DT_COMP", "DT_EMIS", "TP_RPS", "NUM_RPS", "SERIE_RPS",
    "CD_NT_OP_SERVICO", "REG_ESP_TRIB", "OPT_SIMPLES", "INCENT_FISCAL", "STATUS", "TRIB_MUN",
    "TRIB_PREST", "VLR_SERVICOS", "VLR_DEDUCOES", "VLR_PIS", "VLR_COFINS", "VLR_INSS", "VLR_IR",
    "VLR_CSLL", "VLR_ISS", "VLR_ISS_RET", "VLR_OTR_RETENCOES", "VLR_BASE_CALCULO",
    "PERC_ALQ_ISS", "VLR_LIQUIDO_NFSE", "VLR_DESC_INCONDICIONADO", "VLR_DESC_CONDICIONADO",
    "VLR_RED_BC", "VLR_REPASSE", "VLR_APROX_IMPOSTO", "PERC_ALQ_APROX_IMPOSTO", "CNPJ_TOMADOR",
    "RZ_TOMADOR", "END_TOMADOR", "NR_TOMADOR", "CPL_TOMADOR", "BAIRRO_TOMADOR",
    "CD_MUN_TOMADOR", "UF_TOMADOR", "CEP_TOMADOR", "EMAIL_TOMADOR", "TEL_TOMADOR",
    "CNPJ_PRESTADOR", "INSC_MUN_PRESTADOR", "END_PRESTADOR", "NR_PRESTADOR", "CPL_PRESTADOR",
    "BAIRRO_PRESTADOR", "UF_PRESTADOR", "CEP_PRESTADOR", "CD_PAIS_PRESTADOR", "DDD_PRESTADOR",
    "TEL_PRESTADOR", "RZ_PRESTADOR", "EMAIL_PRESTADOR", "CIDADE_TOMADOR", "CIDADE_PRESTADOR"};

// EST_RPS_IT columns written once per coupon line; the line insertion binds each of these names,
// and their order only shapes the statement text.
constexpr const char* kRpsLineColumns[] = {
    "ID", "RPS_ID", "CD_EMP", "CD_FILIAL", "CD_CNAE", "CD_TRIB_MUNICIPIO", "DESC_SERVICO",
    "VLR_ISS_RETIDO", "ITEM_LISTA_SERVICO", "CD_MUN_INCIDENCIA", "QTD_SERV", "SERIE_PRESTACAO",
    "SERV_TRIBUTAVEL", "TP_RECOLHIMENTO", "VLR_DESCONTO", "VLR_TOTAL", "VLR_UNITARIO", "CD_PROD"};

// "A, B, C" and ":A, :B, :C".
template <size_t N>
void ColumnsAndParams(const char* const (&columns)[N], std::string& names, std::string& params) {
  // A separator goes before every column but the first, so N columns give N-1 commas in each list;
  // both strings are appended to rather than cleared, so callers pass empty ones.
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) {
      names += ", ";
      params += ", ";
    }
    names += columns[i];
    params += std::string(":") + columns[i];
  }
}

// The keys read without a branch may have several rows; a scalar aggregate reads one value
// whatever their number, where a join would repeat every line once per extra row.
std::string GlobalConfigValue(const std::string& param) {
  // The key is spliced into the text as a literal, so only the fixed keys written in this file are
  // passed. MIN yields NULL when no row matches, and callers wrap it in COALESCE where a default
  // is needed.
  return "(SELECT MIN(G.VALOR) FROM EST_RPS_CONFIG G WHERE G.PARAM = '" + param + "')";
}

}  // namespace

// Candidates are coupons with TP_CUPOM_NAO_FISCAL 7 that have at least one line and no link row
// whose RPS_GERADO names an existing EST_RPS number, so a link to a number missing from EST_RPS
// leaves the coupon pending. Top and Limit both receive the cap, and the dialect decides where it
// goes. Ordering by the full key keeps the candidate list stable between passes.
std::string PendingCouponsSql(const SqlDialect& d) {
  return "SELECT " + d.Top(kPendingCouponCandidates) +
         "C.CD_FILIAL, C.CD_CX, C.CD_CTR "
         "FROM PDV_CUPOM_NAO_FISCAL C "
         "WHERE C.TP_CUPOM_NAO_FISCAL = 7 "
         "AND EXISTS (SELECT 1 FROM PDV_CUPOM_NAO_FISCAL_EST_RPS_IT L "
         "WHERE L.CD_EMP = C.CD_EMP AND L.CD_FILIAL = C.CD_FILIAL AND L.CD_CTR = C.CD_CTR "
         "AND L.CD_CX = C.CD_CX) "
         "AND NOT EXISTS (SELECT 1 FROM PDV_CUPOM_NAO_FISCAL_EST_RPS K "
         "INNER JOIN EST_RPS R ON R.NUM_RPS = K.RPS_GERADO "
         "WHERE K.CD_EMP = C.CD_EMP AND K.CD_FILIAL = C.CD_FILIAL AND K.CD_CTR = C.CD_CTR "
         "AND K.CD_CX = C.CD_CX) "
         "ORDER BY C.CD_FILIAL, C.CD_CX, C.CD_CTR" +
         d.Limit(kPendingCouponCandidates);
}

// Yields one row per coupon line. Lines and products are inner joins, so a line whose product is
// missing from EST_PROD drops out. Customer and city are left joins and come back NULL for a
// coupon without a customer. A missing city gives CD_MUN_TOMADOR '0', and a missing RPS_SERIE
// setting gives series '1'. The dialect supplies the PIS/COFINS value expressions and the join
// they need.
std::string CouponDetailSql(const SqlDialect& d) {
  return "SELECT C.CD_CTR, C.CD_CX, C.CD_FILIAL, C.DT_CUPOM, C.CD_CLI, C.CD_USU, "
         "C.TP_CUPOM_NAO_FISCAL, C.VLR_TOT_CUPOM, "
         "CL.RZ_CLI AS RZ_TOMADOR, CL.CGC_CPF AS CNPJ_TOMADOR, CL.CEP AS CEP_TOMADOR, "
         "CL.BAIRRO AS BAIRRO_TOMADOR, CL.COMPLEMENTO AS CPL_TOMADOR, CL.END_CLI AS END_TOMADOR, "
         "CL.NUMERO AS NR_TOMADOR, CL.TEL AS TEL_TOMADOR, CL.EMAIL AS EMAIL_TOMADOR, "
         "COALESCE(CI.CD_MUNICIPIO_IBGE, '0') AS CD_MUN_TOMADOR, "
         "COALESCE(CI.CD_UF_IBGE, 0) AS CD_UF_IBGE_CLI, CI.DS_CID AS CIDADE_TOMADOR, "
         "CI.UF AS UF_TOMADOR, "
         "L.CD_PROD, L.QT_IT, L.VLR_DESCONTO, L.VLR_TOTAL, L.VLR_UNITARIO, "
         "P.DS_PROD, P.NR_SERV, " +
         GlobalConfigValue("RPS_CD_MOV_OP") + " AS RPS_CD_MOV_OP, "
         "COALESCE(" + GlobalConfigValue("RPS_SERIE") + ", '1') AS SERIE, "
         "T.NR_NCM, T.CD_CLASS_FISC, T.CD_TRIB, T.CD_TRIB_FC AS CST, T.ISENTO, T.CD_NT_OP_FC, "
         "T.CST_PIS, T.PERC_PIS, T.CST_COFINS, T.PERC_COFINS, T.VLR_BASE_COFINS, "
         "T.PROD_LISTA_PROD, T.NT_OP_CST, T.CST_TP_TRIB_PIS, T.CST_TP_TRIB_COFINS, TP_LISTA, " +
         d.TaxValue("PIS") + " AS VLR_PIS, " + d.TaxValue("COFINS") + " AS VLR_COFINS "
         "FROM PDV_CUPOM_NAO_FISCAL C "
         "INNER JOIN PDV_CUPOM_NAO_FISCAL_EST_RPS_IT L ON L.CD_EMP = C.CD_EMP "
         "AND L.CD_FILIAL = C.CD_FILIAL AND L.CD_CTR = C.CD_CTR AND L.CD_CX = C.CD_CX "
         "INNER JOIN EST_PROD P ON P.CD_EMP = C.CD_EMP AND P.CD_PROD = L.CD_PROD "
         "LEFT JOIN RC_CLI CL ON CL.CD_EMP = C.CD_EMP AND CL.CD_CLI = C.CD_CLI "
         "LEFT JOIN GLB_CID CI ON CI.CD_CID = CL.CD_CID " +
         d.TaxFunctionJoin() +
         " WHERE C.CD_CTR = :CD_CTR AND C.CD_CX = :CD_CX AND C.CD_FILIAL = :CD_FILIAL "
         "ORDER BY C.CD_CTR";
}

// Numbering spans every branch; the caller takes this value plus one as the new RPS number.
std::string MaxNumRpsSql(const SqlDialect&) {
  return "SELECT MAX(NUM_RPS) AS NUM_RPS FROM EST_RPS";
}

// The dialect wraps the insert so the generated ID can be read back. Parameters follow kRpsColumns
// order, which is also the order of the logged dump.
SqlDialect::InsertReturningId InsertRpsStatements(const SqlDialect& d) {
  std::string columns, params;
  ColumnsAndParams(kRpsColumns, columns, params);
  return d.InsertReturningIdStatements("EST_RPS", columns, params);
}

std::string InsertRpsLineSql(const SqlDialect&) {
  std::string columns, params;
  ColumnsAndParams(kRpsLineColumns, columns, params);
  return "INSERT INTO EST_RPS_IT (" + columns + ") VALUES (" + params + ")";
}

// Any row for the coupon key counts as an existing link, and the caller then updates it instead of
// inserting a new one.
std::string CouponLinkSql(const SqlDialect&) {
  return "SELECT CD_CTR FROM PDV_CUPOM_NAO_FISCAL_EST_RPS "
         "WHERE CD_CTR = :CD_CTR AND CD_CX = :CD_CX AND CD_FILIAL = :CD_FILIAL";
}

// CD_EMP is fixed at 1, the same company value the conversion writes on EST_RPS.
std::string InsertCouponLinkSql(const SqlDialect&) {
  return "INSERT INTO PDV_CUPOM_NAO_FISCAL_EST_RPS "
         "(RPS_GERADO, CD_CTR, CD_CX, RPS_ID, CD_FILIAL, CD_EMP) "
         "VALUES (:RPS_GERADO, :CD_CTR, :CD_CX, :RPS_ID, :CD_FILIAL, 1)";
}

// Only RPS_GERADO is rewritten; an existing link keeps its earlier RPS_ID.
std::string UpdateCouponLinkSql(const SqlDialect&) {
  return "UPDATE PDV_CUPOM_NAO_FISCAL_EST_RPS SET RPS_GERADO = :RPS_GERADO "
         "WHERE CD_CTR = :CD_CTR AND CD_CX = :CD_CX AND CD_FILIAL = :CD_FILIAL";
}

// The dialect's lock hint holds the counter row for the rest of the caller's transaction, and the
// cap of one row guards against duplicate counter rows.
std::string LotCounterSql(const SqlDialect& d) {
  return "SELECT " + d.Top(1) + "VALOR FROM EST_RPS_CONFIG" + d.UpdateLockHint() +
         " WHERE PARAM = 'ULTIMO_LOTE_ENVIADO' AND CD_FILIAL = :CD_FILIAL" + d.Limit(1);
}

// Used only when the branch has no counter row yet.
std::string InsertLotCounterSql(const SqlDialect&) {
  return "INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) "
         "VALUES (:CD_FILIAL, 'ULTIMO_LOTE_ENVIADO', :VALOR)";
}

std::string UpdateLotCounterSql(const SqlDialect&) {
  return "UPDATE EST_RPS_CONFIG SET VALOR = :VALOR "
         "WHERE PARAM = 'ULTIMO_LOTE_ENVIADO' AND CD_FILIAL = :CD_FILIAL";
}

std::string BranchListSql(const SqlDialect&) {
  return "SELECT CD_FILIAL, NM_FANT, CGC, BAIRRO, TEL FROM PRC_FILIAL";
}

}  // namespace morvik
