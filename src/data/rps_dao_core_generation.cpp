// TRpsDaoCore::insertRpsPendentes: one pending point-of-sale coupon becomes one RPS.
#include "data/rps_dao_core.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/failed_coupons.h"
#include "data/query.h"
#include "data/rps_dao_core_statements.h"
#include "data/rps_loading.h"
#include "data/rps_model.h"
#include "service/log.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// A pending coupon: its key, and its branch and control number as read (for the log).
struct Candidate {
  CouponKey key;
  std::string filial;
  std::string ctr;
};

bool HasDecimalDigit(const std::string& text) {
  return text.find_first_of("0123456789") != std::string::npos;
}

// A customer value: NULL stays NULL.
void SetTextOrNull(Param& param, const Field& field) {
  if (field.IsNull()) {
    param.SetDataType(SqlType::Text);
    param.SetNull();
  } else {
    param.SetText(field.AsString());
  }
}

// Binds a column value with the type it was read with (NULL stays NULL).
void SetAsRead(Param& param, const Field& field) {
  const SqlValue& value = field.Value();
  if (auto* i = std::get_if<int64_t>(&value)) {
    param.SetInteger(*i);
  } else if (auto* d = std::get_if<double>(&value)) {
    param.SetFloat(*d);
  } else if (auto* t = std::get_if<DateTime>(&value)) {
    param.SetDateTime(*t);
  } else if (auto* s = std::get_if<std::string>(&value)) {
    param.SetText(*s);
  } else {
    param.SetNull();
  }
}

void BindCouponKey(Query& q, const CouponKey& key) {
  q.ParamByName("CD_CTR").SetInteger(key.ctr);
  q.ParamByName("CD_CX").SetInteger(key.cx);
  q.ParamByName("CD_FILIAL").SetInteger(key.filial);
}

std::vector<Candidate> SelectPendingCoupons(Query& q) {
  q.SetSql(PendingCouponsSql(q.Connection().Dialect()));
  q.Open();
  std::vector<Candidate> candidates;
  for (q.First(); !q.Eof(); q.Next()) {
    Candidate c;
    c.key.filial = q.FieldByName("CD_FILIAL").AsInteger();
    c.key.cx = q.FieldByName("CD_CX").AsInteger();
    c.key.ctr = q.FieldByName("CD_CTR").AsInteger();
    c.filial = q.FieldByName("CD_FILIAL").AsString();
    c.ctr = q.FieldByName("CD_CTR").AsString();
    candidates.push_back(std::move(c));
  }
  return candidates;
}

// Binds every EST_RPS value. `d` is on the coupon's last detail row; the series check comes
// first, so an empty detail (no line with a product) fails with the series message.
void BindRps(Query& ins, const Query& d, const TdadosFilial& b, int64_t n, double pis,
             double cofins, int64_t filial) {
  const std::string serie = d.Eof() ? std::string() : d.FieldByName("SERIE").AsString();
  if (!HasDecimalDigit(serie)) throw std::runtime_error("A serie informada no RPS e invalida");
  const int64_t serieRps = d.FieldByName("SERIE").AsInteger();
  const double total = d.FieldByName("VLR_TOT_CUPOM").AsFloat();
  const DateTime now = DateTime::Now();
  auto p = [&ins](const char* name) -> Param& { return ins.ParamByName(name); };

  p("ID").SetText(std::to_string(n));
  p("CD_EMP").SetInteger(1);
  p("CD_FILIAL").SetInteger(filial);
  p("DT_COMP").SetDateTime(now);
  p("DT_EMIS").SetDateTime(now);
  p("TP_RPS").SetInteger(1);
  p("NUM_RPS").SetInteger(n);
  p("SERIE_RPS").SetInteger(serieRps);
  p("CD_NT_OP_SERVICO").SetInteger(1);
  p("REG_ESP_TRIB").SetInteger(b.NFSE_REGIME_ESP_TRIBUTACAO);
  p("OPT_SIMPLES").SetInteger(0);
  p("INCENT_FISCAL").SetInteger(0);
  p("STATUS").SetInteger(0);
  p("TRIB_MUN").SetInteger(0);
  p("TRIB_PREST").SetInteger(0);
  p("VLR_SERVICOS").SetFloat(total);
  p("VLR_DEDUCOES").SetFloat(0);
  p("VLR_PIS").SetFloat(RoundAbnt5891(2, 0.00001, pis));
  p("VLR_COFINS").SetFloat(RoundAbnt5891(2, 0.00001, cofins));
  p("VLR_INSS").SetFloat(0);
  p("VLR_IR").SetFloat(b.PERC_IR > 0 ? total * b.PERC_IR / 100 : 0);
  p("VLR_CSLL").SetFloat(0);
  p("VLR_ISS").SetFloat(b.PERC_ISS > 0 ? total * b.PERC_ISS / 100 : 0);
  p("VLR_ISS_RET").SetFloat(0);
  p("VLR_OTR_RETENCOES").SetFloat(0);
  p("VLR_BASE_CALCULO").SetFloat(0);
  p("PERC_ALQ_ISS").SetFloat(b.PERC_ISS);
  p("VLR_LIQUIDO_NFSE").SetFloat(total);
  p("VLR_DESC_INCONDICIONADO").SetFloat(0);
  p("VLR_DESC_CONDICIONADO").SetFloat(0);
  p("VLR_RED_BC").SetFloat(0);
  p("VLR_REPASSE").SetFloat(0);
  p("VLR_APROX_IMPOSTO").SetFloat(0);
  p("PERC_ALQ_APROX_IMPOSTO").SetFloat(0);
  for (const char* column : {"CNPJ_TOMADOR", "RZ_TOMADOR", "END_TOMADOR", "NR_TOMADOR",
                             "CPL_TOMADOR", "BAIRRO_TOMADOR", "UF_TOMADOR", "CEP_TOMADOR",
                             "EMAIL_TOMADOR", "TEL_TOMADOR", "CIDADE_TOMADOR"})
    SetTextOrNull(p(column), d.FieldByName(column));
  // A customer without a city (or a coupon without a customer) reads "0": the service is
  // then taken as rendered in the branch's municipality.
  const std::string customerCity = d.FieldByName("CD_MUN_TOMADOR").AsString();
  p("CD_MUN_TOMADOR").SetText(TextToIntDef(customerCity) >= 1 ? customerCity
                                                              : b.CD_MUNICIPIO_IBGE);
  p("CNPJ_PRESTADOR").SetText(OnlyDigits(b.CGC));
  p("INSC_MUN_PRESTADOR").SetText(b.INSC_MUNI);
  p("END_PRESTADOR").SetText(b.END_FILIAL);
  p("NR_PRESTADOR").SetText("0");
  p("CPL_PRESTADOR").SetText(b.COMPLEMENTO);
  p("BAIRRO_PRESTADOR").SetText(b.BAIRRO);
  p("UF_PRESTADOR").SetText(b.UF);
  p("CEP_PRESTADOR").SetText(b.CEP);
  p("CD_PAIS_PRESTADOR").SetText("0");
  p("DDD_PRESTADOR").SetText("0");
  p("TEL_PRESTADOR").SetText(b.TEL);
  p("RZ_PRESTADOR").SetText(b.RZ_FILIAL);
  p("EMAIL_PRESTADOR").SetText("");
  p("CIDADE_PRESTADOR").SetText(b.DS_CID);
}

void InsertRpsLine(Query& ins, const Query& d, const TdadosFilial& b, int64_t r,
                   int64_t filial) {
  auto p = [&ins](const char* name) -> Param& { return ins.ParamByName(name); };
  p("ID").SetInteger(r);
  p("RPS_ID").SetInteger(r);
  p("CD_EMP").SetInteger(1);
  p("CD_FILIAL").SetInteger(filial);
  p("CD_CNAE").SetText(b.CNAE);
  p("CD_TRIB_MUNICIPIO").SetText(b.CD_TRIB_MUNICIPIO);
  SetAsRead(p("DESC_SERVICO"), d.FieldByName("DS_PROD"));
  p("VLR_ISS_RETIDO").SetFloat(0);
  SetAsRead(p("ITEM_LISTA_SERVICO"), d.FieldByName("NR_SERV"));
  p("CD_MUN_INCIDENCIA").SetInteger(0);
  SetAsRead(p("QTD_SERV"), d.FieldByName("QT_IT"));
  p("SERIE_PRESTACAO").SetInteger(0);
  p("SERV_TRIBUTAVEL").SetInteger(1);
  p("TP_RECOLHIMENTO").SetInteger(0);
  SetAsRead(p("VLR_DESCONTO"), d.FieldByName("VLR_DESCONTO"));
  SetAsRead(p("VLR_TOTAL"), d.FieldByName("VLR_TOTAL"));
  SetAsRead(p("VLR_UNITARIO"), d.FieldByName("VLR_UNITARIO"));
  SetAsRead(p("CD_PROD"), d.FieldByName("CD_PROD"));
  ins.ExecSql();
}

// Converts the coupon; throws on failure (see insertRpsPendentes).
void ConvertCoupon(DbConnection& connection, Query& q, Query& detail, const Candidate& coupon) {
  const SqlDialect& dialect = connection.Dialect();
  const CouponKey& key = coupon.key;
  const TdadosFilial branch = LoadBranchData(static_cast<int>(key.filial), q);
  WriteLog("Rps encontrado  inserindo dados  FILIAL  " + coupon.filial + " - CTR " + coupon.ctr);

  detail.SetSql(CouponDetailSql(dialect));
  detail.SetColumnTypeHint("VLR_PIS", SqlType::Float);
  detail.SetColumnTypeHint("VLR_COFINS", SqlType::Float);
  detail.SetColumnTypeHint("CD_UF_IBGE_CLI", SqlType::Integer);
  BindCouponKey(detail, key);
  detail.Open();

  double pis = 0;
  double cofins = 0;
  for (detail.First(); !detail.Eof(); detail.Next()) {
    cofins += detail.FieldByName("VLR_COFINS").AsFloat();
    pis += detail.FieldByName("VLR_PIS").AsFloat();
  }
  // Coupon-level values are the same on every line: they are read from the last one.
  detail.First();
  for (size_t i = 1; i < detail.RecordCount(); ++i) detail.Next();

  q.SetSql(MaxNumRpsSql(dialect));
  q.SetColumnTypeHint("NUM_RPS", SqlType::Integer);
  q.Open();
  const int64_t n = q.IsEmpty() ? 1 : q.FieldAt(0).AsInteger() + 1;

  std::string dump;
  connection.StartTransaction();
  try {
    Query ins(connection);
    const SqlDialect::InsertReturningId statements = InsertRpsStatements(dialect);
    ins.SetSql(statements.insert);
    BindRps(ins, detail, branch, n, pis, cofins, key.filial);
    for (const Param& param : ins.Params())
      dump += "\r\n     ->  PARAMETRO " + param.Name() + " VALOR -: " + param.ValueText();
    WriteLog("Inserindo RPS com os parametros: " + dump);
    const int64_t r = InsertAndReadId(ins, statements);
    WriteLog("Rps  inserido dados  FILIAL  " + coupon.filial + " - id" + std::to_string(r));

    ins.SetSql(InsertRpsLineSql(dialect));
    for (detail.First(); !detail.Eof(); detail.Next())
      InsertRpsLine(ins, detail, branch, r, key.filial);

    q.SetSql(CouponLinkSql(dialect));
    BindCouponKey(q, key);
    q.Open();
    const int64_t linked = q.IsEmpty() ? 0 : q.FieldAt(0).AsInteger();
    if (linked < 1) {
      q.SetSql(InsertCouponLinkSql(dialect));
      q.ParamByName("RPS_ID").SetInteger(r);
    } else {
      q.SetSql(UpdateCouponLinkSql(dialect));
    }
    q.ParamByName("RPS_GERADO").SetInteger(n);
    BindCouponKey(q, key);
    q.ExecSql();
    connection.Commit();
  } catch (const std::exception& e) {
    connection.Rollback();
    WriteLog(" erro ao inserir Rps  inserido dados  FILIAL  " + coupon.filial + " - SQL : " +
             dump);
    throw std::runtime_error("ERRO AO INSERIR RPS [ " + std::string(e.what()) + " ]");
  }
}

}  // namespace

// One pass converts one coupon. Candidates come in a fixed order (branch, terminal, control
// number), and a coupon whose conversion failed in this process is passed over in favour of
// the next candidate until every candidate has failed (see FailedCoupons): a coupon that keeps
// failing is still retried but never holds back the others. More candidates than the one
// converted are selected so that a few failing coupons do not hide the good ones behind them.
void TRpsDaoCore::insertRpsPendentes() {
  DbConnection connection;
  Query q(connection);
  Query detail(connection);
  const std::vector<Candidate> candidates = SelectPendingCoupons(q);
  if (candidates.empty()) return;

  std::vector<CouponKey> keys;
  keys.reserve(candidates.size());
  for (const Candidate& c : candidates) keys.push_back(c.key);
  FailedCoupons& failed = FailedCoupons::Process();
  const Candidate& coupon = candidates[static_cast<size_t>(failed.Pick(keys))];
  try {
    ConvertCoupon(connection, q, detail, coupon);
  } catch (...) {
    failed.Remember(coupon.key);
    throw;
  }
  failed.Forget(coupon.key);
}

}  // namespace morvik
