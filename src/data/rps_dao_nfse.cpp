/*
 * Serves the NFS-e screens and the back-end's results. It lists RPS rows with their lines,
 * validation and last error, builds the dashboard JSON, updates EST_RPS from a JSON object, and
 * records a transmission outcome into the lot, status, validation, DANFE and error tables.
 * Statement texts are built per dialect by free functions, and AllStatements renders each one with
 * a fixed filter so every engine's text can be inspected without a database. The recording steps
 * read the TRpsModel held by a TRpsClass and run through RunStep, so a failure message names the
 * table that failed. Large XML texts are stored as Windows-1252 bytes with CRLF line ends.
 */
#include "data/rps_dao_nfse.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "backends/rps_model_rpsclass.h"
#include "data/data_set_to_json_array.h"
#include "data/host_settings.h"
#include "data/json_value_text.h"
#include "data/odbc_error.h"
#include "service/log.h"
#include "service/program_info.h"
#include "service/rps_lib_util.h"
#include "service/text_encoding.h"

namespace morvik {
namespace {

// Returned unchanged by DMSetNfse when its updates ran; failures go through processError instead.
const char* const kSucesso = "{\"codretorno\":\"200\",\"msgretorno\":\"Nfse atualizada com sucesso\"}";

// ---------------------------------------------------------------------------------------------
// Statement texts

const char* const kListaColunas =
    "A.ID, A.CD_EMP, A.CD_FILIAL, A.DT_COMP, A.DT_EMIS, A.TP_RPS, A.NUM_RPS, A.SERIE_RPS,\n"
    " A.CD_NT_OP_SERVICO, A.REG_ESP_TRIB, A.OPT_SIMPLES, A.INCENT_FISCAL, A.STATUS, A.TRIB_MUN,\n"
    " A.TRIB_PREST, A.VLR_SERVICOS, A.VLR_DEDUCOES, A.VLR_PIS, A.VLR_COFINS, A.VLR_INSS, A.VLR_IR,\n"
    " A.VLR_CSLL, A.VLR_ISS, A.VLR_ISS_RET, A.VLR_OTR_RETENCOES, A.VLR_BASE_CALCULO, A.PERC_ALQ_ISS,\n"
    " A.VLR_LIQUIDO_NFSE, A.VLR_DESC_INCONDICIONADO, A.VLR_DESC_CONDICIONADO, A.VLR_RED_BC,\n"
    " A.VLR_REPASSE, A.VLR_APROX_IMPOSTO, A.PERC_ALQ_APROX_IMPOSTO, A.CNPJ_TOMADOR, A.RZ_TOMADOR,\n"
    " A.END_TOMADOR, A.NR_TOMADOR, A.CPL_TOMADOR, A.BAIRRO_TOMADOR, A.CD_MUN_TOMADOR, A.UF_TOMADOR,\n"
    " A.CEP_TOMADOR, A.CNPJ_PRESTADOR, A.INSC_MUN_PRESTADOR, A.END_PRESTADOR, A.NR_PRESTADOR,\n"
    " A.CPL_PRESTADOR, A.BAIRRO_PRESTADOR, A.UF_PRESTADOR, A.CEP_PRESTADOR, A.CD_PAIS_PRESTADOR,\n"
    " A.DDD_PRESTADOR, A.TEL_PRESTADOR, A.RZ_PRESTADOR, A.EMAIL_PRESTADOR, A.CIDADE_TOMADOR,\n"
    " A.CIDADE_PRESTADOR,\n"
    " V.INDENTIFICACAO, V.RPS_SUBSTITUIDO, V.CODIGO_VERIFICACAO, V.CHAVE_ACESSO,\n"
    " P.CD_PROD, P.DS_PROD,\n"
    " I.CD_CNAE, I.CD_TRIB_MUNICIPIO, I.DESC_SERVICO, I.VLR_ISS_RETIDO, I.ITEM_LISTA_SERVICO,\n"
    " I.CD_MUN_INCIDENCIA, I.QTD_SERV, I.SERIE_PRESTACAO, I.SERV_TRIBUTAVEL, I.TP_RECOLHIMENTO,\n"
    " I.VLR_DESCONTO, I.VLR_TOTAL, I.VLR_UNITARIO";

// Conditions come from NfseListConditions and are joined with AND after one WHERE; with no
// condition the statement has no WHERE. Lines join on I.RPS_ID = A.NUM_RPS, and validation and
// product rows hang off the line, so an RPS with three lines yields three rows and one without
// lines yields a single row with NULL line columns. ERRO is the newest EST_RPS_NFSE_ERRO message
// by ID.
std::string ListaSql(const SqlDialect& d, const NfseListFilter& filter) {
  std::string where;
  for (const NfseListCondition& condition : NfseListConditions(filter, d))
    where += (where.empty() ? "WHERE " : "\n  AND ") + condition.sql;
  return std::string("SELECT ") + kListaColunas + ",\n " + d.VersionPattern(":VERSAO") +
         " AS VERSAOINFO,\n (SELECT " + d.Top(1) +
         "E.MSG_ERRO FROM EST_RPS_NFSE_ERRO E WHERE E.RPS_ID = A.ID AND E.CD_EMP = A.CD_EMP AND "
         "E.CD_FILIAL = A.CD_FILIAL ORDER BY E.ID DESC" +
         d.Limit(1) +
         ") AS ERRO\n"
         "FROM EST_RPS A\n"
         "LEFT JOIN EST_RPS_IT I ON I.RPS_ID = A.NUM_RPS AND I.CD_FILIAL = A.CD_FILIAL AND "
         "I.CD_EMP = A.CD_EMP\n"
         "LEFT JOIN EST_RPS_NFSE_VALID V ON V.RPS_ID = I.RPS_ID AND V.CD_FILIAL = I.CD_FILIAL AND "
         "V.CD_EMP = I.CD_EMP\n"
         "LEFT JOIN EST_PROD P ON P.CD_EMP = A.CD_EMP AND P.CD_PROD = I.CD_PROD\n" +
         where + "\nORDER BY A.DT_EMIS DESC, A.NUM_RPS DESC";
}

// The dashboard's joins and period; every count is a count of joined rows.
std::string PainelFrom(const SqlDialect& d) {
  // Here lines join on I.ID = A.ID, unlike the list, and validation hangs off the line, so an RPS
  // with no matching line has no V row and can only count as pending. The period compares dates
  // only, so both bounds are inclusive whole days.
  return " FROM EST_RPS A"
         " LEFT JOIN EST_RPS_IT I ON I.ID = A.ID AND I.CD_FILIAL = A.CD_FILIAL AND I.CD_EMP = A.CD_EMP"
         " LEFT JOIN EST_RPS_NFSE_VALID V ON V.RPS_ID = I.RPS_ID AND V.CD_FILIAL = I.CD_FILIAL AND "
         "V.CD_EMP = I.CD_EMP"
         " LEFT JOIN EST_PROD P ON P.CD_EMP = A.CD_EMP AND P.CD_PROD = I.CD_PROD"
         " WHERE " +
         d.DateOf("A.DT_EMIS") + " >= " + d.DateOf(":DATAINICIAL") + " AND " +
         d.DateOf("A.DT_EMIS") + " <= " + d.DateOf(":DATAFINAL");
}

// Validated means a validation row with an access key and STATUS 1; a NULL STATUS is read as 0.
const char* const kValidadas = " AND V.CHAVE_ACESSO IS NOT NULL AND COALESCE(A.STATUS,0) = 1";
// Pending means no access key and a STATUS other than 1 and 3, so keyless rows with STATUS 2 or 4
// fall here.
const char* const kPendentes = " AND V.CHAVE_ACESSO IS NULL AND COALESCE(A.STATUS,0) NOT IN (1,3)";
// Cancelled means a key and STATUS 3, the value updatePedCancelamento writes.
const char* const kCanceladas = " AND V.CHAVE_ACESSO IS NOT NULL AND COALESCE(A.STATUS,0) = 3";

// Three independent scalar subqueries over the same joins and period give one summary row, with
// counts of zero when no RPS falls in the period.
std::string InfoResumoSql(const SqlDialect& d) {
  const std::string from = PainelFrom(d);
  return "SELECT " + d.CurrentDate() + " AS DT_EMIS, " + d.VersionPattern(":VERSAO") +
         " AS VERSAOINFO,\n (SELECT COUNT(*)" + from + kValidadas + ") AS NFSE_VALIDAS,\n (SELECT COUNT(*)" +
         from + kPendentes + ") AS NFSE_PENDENTES,\n (SELECT COUNT(*)" + from + kCanceladas +
         ") AS NFSE_CANCELADAS";
}

// One row per day and kind; days without validated or cancelled rows are missing rather than shown
// as zero.
std::string InfoAnaliseMensalSql(const SqlDialect& d) {
  const std::string from = PainelFrom(d);
  const std::string day = d.DateOf("A.DT_EMIS");
  return "SELECT 'VALIDADAS' AS TIPO, " + day + " AS DT_EMIS, COUNT(*) AS VALOR" + from +
         kValidadas + " GROUP BY " + day + "\nUNION ALL\nSELECT 'CANCELADAS' AS TIPO, " + day +
         " AS DT_EMIS, COUNT(*) AS VALOR" + from + kCanceladas + " GROUP BY " + day;
}

// Counts validated rows only. QUANTIDADE counts joined lines that have a product code, not
// quantities sold.
std::string InfoItensVendasSql(const SqlDialect& d) {
  return "SELECT P.DS_PROD, COUNT(I.CD_PROD) AS QUANTIDADE, SUM(I.VLR_TOTAL) AS VALOR" +
         PainelFrom(d) + kValidadas + " GROUP BY P.DS_PROD";
}

// Shared key filter; BindRpsKeys fills these three names from the model, with RPS_ID taken from
// IdGestao.
const char* const kChaveRps = " WHERE RPS_ID = :RPS_ID AND CD_EMP = :CD_EMP AND CD_FILIAL = :CD_FILIAL";

// MAX over every lot row of the RPS gives the newest protocol; the caller skips the lot lookup
// when the text read is empty.
std::string ProtocoloSql(const SqlDialect&) {
  return std::string("SELECT MAX(NR_PROTOCOLO) AS NR_PROTOCOLO FROM EST_RPS_LOTE") + kChaveRps;
}

// Reads one lot row of the RPS. No order is given, so when there are several rows the engine picks
// which one comes back.
std::string LoteDoRpsSql(const SqlDialect& d) {
  return "SELECT " + d.Top(1) + "LOTE_ID, XML_ENVIO, XML_RETORNO FROM EST_RPS_LOTE" + kChaveRps +
         d.Limit(1);
}

// Reads one validation row of the RPS; the guarded insert below allows only one per key.
std::string ValidDoRpsSql(const SqlDialect& d) {
  return "SELECT " + d.Top(1) +
         "INDENTIFICACAO, CODIGO_VERIFICACAO, CHAVE_ACESSO, NUMERO_NFSE, SERIE_NFSE FROM "
         "EST_RPS_NFSE_VALID" +
         kChaveRps + d.Limit(1);
}

// The lot row: an update of the existing row, then an insert that adds it only when missing.
std::string AtualizaLoteSql(const SqlDialect& d) {
  // The row is found by LOTE_ID rather than by RPS_ID. DT_RECEBIMENTO takes the server's time at
  // each write.
  return "UPDATE EST_RPS_LOTE SET XML_RETORNO = :XML_RETORNO, XML_ENVIO = :XML_ENVIO, "
         "NR_PROTOCOLO = :NR_PROTOCOLO, COD_RETORNO = :COD_RETORNO, MSG_RETORNO = :MSG_RETORNO, "
         "DT_RECEBIMENTO = " +
         d.CurrentDateTime() + " WHERE LOTE_ID = :LOTE_ID AND CD_EMP = :CD_EMP AND CD_FILIAL = :CD_FILIAL";
}

// Runs after the update with the same parameters. NOT EXISTS makes it do nothing when the update
// found the row, so after the pair a row for the lot key exists either way.
std::string InsereLoteSql(const SqlDialect& d) {
  return "INSERT INTO EST_RPS_LOTE (CD_EMP, CD_FILIAL, RPS_ID, LOTE_ID, XML_RETORNO, XML_ENVIO, "
         "NR_PROTOCOLO, COD_RETORNO, MSG_RETORNO, DT_RECEBIMENTO) SELECT :CD_EMP, :CD_FILIAL, "
         ":RPS_ID, :LOTE_ID, :XML_RETORNO, :XML_ENVIO, :NR_PROTOCOLO, :COD_RETORNO, :MSG_RETORNO, " +
         d.CurrentDateTime() +
         " WHERE NOT EXISTS (SELECT 1 FROM EST_RPS_LOTE WHERE LOTE_ID = :LOTE_ID AND CD_EMP = "
         ":CD_EMP AND CD_FILIAL = :CD_FILIAL)";
}

// Matches EST_RPS.ID against RPS_ID, which is bound from the model's IdGestao.
std::string StatusSql(const SqlDialect&) {
  return "UPDATE EST_RPS SET STATUS = :STATUS WHERE ID = :RPS_ID AND CD_EMP = :CD_EMP AND "
         "CD_FILIAL = :CD_FILIAL";
}

// Inserted only once per RPS, so a later validation keeps the first row. RPS_SUBSTITUIDO is
// written empty and STATUS as 1.
std::string InsereValidSql(const SqlDialect&) {
  return std::string(
             "INSERT INTO EST_RPS_NFSE_VALID (CD_EMP, CD_FILIAL, RPS_ID, INDENTIFICACAO, "
             "NUMERO_NFSE, SERIE_NFSE, RPS_SUBSTITUIDO, CODIGO_VERIFICACAO, CHAVE_ACESSO, STATUS) "
             "SELECT :CD_EMP, :CD_FILIAL, :RPS_ID, :INDENTIFICACAO, :NUMERO_NFSE, :SERIE_NFSE, '', "
             ":CODIGO_VERIFICACAO, :CHAVE_ACESSO, 1 WHERE NOT EXISTS (SELECT 1 FROM "
             "EST_RPS_NFSE_VALID") +
         kChaveRps + ")";
}

// Also inserted once per RPS; a later DANFE for the same RPS is dropped.
std::string InsereDanfeSql(const SqlDialect& d) {
  return "INSERT INTO EST_RPS_NFSE_ARQ_DANFE (CD_EMP, CD_FILIAL, RPS_ID, ARQUIVO_DANFE, DT_CAD) "
         "SELECT :CD_EMP, :CD_FILIAL, :RPS_ID, :ARQUIVO_DANFE, " +
         d.CurrentDateTime() + " WHERE NOT EXISTS (SELECT 1 FROM EST_RPS_NFSE_ARQ_DANFE" +
         kChaveRps + ")";
}

// A plain insert: every failure adds a row, and the list shows the newest one by ID.
std::string InsereErroSql(const SqlDialect&) {
  return "INSERT INTO EST_RPS_NFSE_ERRO (CD_EMP, CD_FILIAL, RPS_ID, MSG_ERRO, RPS_ERRO) VALUES "
         "(:CD_EMP, :CD_FILIAL, :RPS_ID, :MSG_ERRO, :RPS_ERRO)";
}

// Its parameters carry the JSON key names DMSetNfse requires, so the same object fills them. It
// rewrites the description on every line whose RPS_ID equals idrps.
const char* const kDescricaoSql =
    "UPDATE EST_RPS_IT SET DESC_SERVICO = :DESC_SERVICO WHERE RPS_ID = :idrps AND CD_EMP = "
    ":cdEmp AND CD_FILIAL = :cdfilial";
// Key filter appended to the generated EST_RPS update; it matches EST_RPS.ID against idrps.
const char* const kChaveNfse = " WHERE ID = :idrps AND CD_EMP = :cdEmp AND CD_FILIAL = :cdfilial";

// ---------------------------------------------------------------------------------------------
// Helpers

TRpsModel& ModelOf(TRpsClass& rpsClass) {
  // Every recording step needs the model. A back-end without one fails here, which updateInfoLote
  // logs and updatePedCancelamento passes on.
  if (!rpsClass.RpsModel) throw std::runtime_error("back-end sem RPS carregado");
  return *rpsClass.RpsModel;
}

// Binds the three keys of an RPS (RPS_ID, CD_EMP, CD_FILIAL) that the statement names.
void BindRpsKeys(Query& q, const TRpsModel& m) {
  // FindParam lets statements that name only some of the keys share this helper; names absent from
  // the text are skipped.
  if (Param* p = q.FindParam("RPS_ID")) p->SetInteger(m.IdGestao);
  if (Param* p = q.FindParam("CD_EMP")) p->SetInteger(m.cdEmp);
  if (Param* p = q.FindParam("CD_FILIAL")) p->SetInteger(m.cdFilial);
}

// A large text read back: bytes are Windows-1252, a text column is already UTF-8.
std::vector<std::string> StoredLines(const Field& field) {
  // A NULL column gives no lines. Binary columns hold what StoredBytes wrote in Windows-1252 and
  // are converted back; text columns are split as read.
  if (field.IsNull()) return {};
  const std::string value = field.AsString();
  return TFdaoNfse::TextLines(field.Type() == SqlType::Binary ? AnsiToUtf8(value) : value);
}

// Runs one step of a recording, turning its failure into prefix + cause + suffix.
template <typename Step>
void RunStep(const std::string& prefix, const std::string& suffix, Step step) {
  // Keeps the cause's text but not its type: every failure leaves as std::runtime_error.
  try {
    step();
  } catch (const std::exception& e) {
    throw std::runtime_error(prefix + e.what() + suffix);
  }
}

// Runs on the caller's connection without starting a transaction of its own.
void SetStatus(DbConnection& connection, const TRpsModel& m, int status) {
  Query q(connection);
  q.SetSql(StatusSql(connection.Dialect()));
  q.ParamByName("STATUS").SetInteger(status);
  BindRpsKeys(q, m);
  q.ExecSql();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TFdaoNfse::TFdaoNfse() : TDaobase(&Tnfse::Properties()) {}

TFdaoNfse::~TFdaoNfse() = default;

std::string TFdaoNfse::ListaNfseSql(const SqlDialect& dialect, const NfseListFilter& filter) {
  return ListaSql(dialect, filter);
}

// The filter sets a period, status, branch and RPS id, so the rendered list text carries the
// conditions they produce. The texts are only built, never run.
std::vector<std::pair<std::string, std::string>> TFdaoNfse::AllStatements(const SqlDialect& d) {
  NfseListFilter everything;
  everything.periodStart = "2021-01-01";
  everything.periodEnd = "2021-12-31";
  everything.status = NfseStatusSelection::Open;
  everything.branch = "1";
  everything.rpsId = "1";
  return {
      {"lista", ListaSql(d, everything)},
      {"info resumo", InfoResumoSql(d)},
      {"info analise mensal", InfoAnaliseMensalSql(d)},
      {"info itens vendas", InfoItensVendasSql(d)},
      {"protocolo", ProtocoloSql(d)},
      {"lote do rps", LoteDoRpsSql(d)},
      {"valid do rps", ValidDoRpsSql(d)},
      {"atualiza lote", AtualizaLoteSql(d)},
      {"insere lote", InsereLoteSql(d)},
      {"status", StatusSql(d)},
      {"insere valid", InsereValidSql(d)},
      {"insere danfe", InsereDanfeSql(d)},
      {"insere erro", InsereErroSql(d)},
      {"descricao", kDescricaoSql},
  };
}

// Every line, the last one included, ends with CRLF, so TextLines returns the same lines. Example:
// {"a",""} becomes "a\r\n\r\n" and splits back into "a" and "".
std::string TFdaoNfse::StoredBytes(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return Utf8ToAnsi(text);
}

std::vector<std::string> TFdaoNfse::TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // CR, LF and CRLF each end one line, and a CR followed by LF counts once. Example: "a\r\n\nb"
  // gives "a", "", "b". A final line without a terminator is kept only when it is non-empty, so
  // "a\n" gives just "a".
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// SCRIPT_MANUTENCAO names a file, with relative paths resolved against the program folder. A
// missing setting, a missing or non-regular file, or a blank file does nothing. Otherwise the
// whole file runs as one batch on every call, so the script has to tolerate repeated runs.
void TFdaoNfse::RunMaintenanceScript(DbConnection& connection, const IniFile& settings) {
  const std::string name = settings.ReadString(HostSettings::kOtherSection, "SCRIPT_MANUTENCAO");
  if (name.empty()) return;
  std::filesystem::path path(name);
  if (path.is_relative()) path = ProgramFolder() / path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  const std::string script = text.str();
  if (script.find_first_not_of(" \t\r\n") == std::string::npos) return;
  connection.ExecuteBatch(script);
}

// The maintenance script runs before every listing, on the caller's connection. Parameters are
// bound from the same NfseListConditions the text was built from, so the names match. Conditions
// without a parameter need no binding, and date conditions are parsed with TextToDateTime and
// bound as dates.
void TFdaoNfse::DMListaNfse(const NfseListFilter& filter, Query& into) {
  DbConnection& connection = into.Connection();
  RunMaintenanceScript(connection, HostSettings::Load());
  const std::string sql = ListaSql(connection.Dialect(), filter);
  SaveDebugDump("consultarps.sql", sql);
  into.SetSql(sql);
  into.ParamByName("VERSAO").SetText(GetFileVersionText());
  for (const NfseListCondition& condition : NfseListConditions(filter, connection.Dialect())) {
    if (condition.param.empty()) continue;
    Param& param = into.ParamByName(condition.param);
    if (condition.isDate)
      param.SetDate(TextToDateTime(condition.value));
    else
      param.SetText(condition.value);
  }
  into.Open();
}

// The parsed object is kept in JsonOb for the base-class helpers. idrps, cdEmp and cdfilial are
// required and are set to integer after setparamtype has typed the parameters. Any failure, a
// parse error included, comes back as processError's text rather than as an exception.
std::string TFdaoNfse::DMSetNfse(const std::string& value) {
  try {
    JsonOb() = nlohmann::ordered_json::parse(value);
    if (!JsonOb().is_object()) throw std::runtime_error("O conteudo nao e um objeto JSON");
    for (const char* key : {"idrps", "cdEmp", "cdfilial"})
      if (!JsonOb().contains(key)) throw std::runtime_error(std::string(key) + " nao informado");

    std::string sql = "UPDATE EST_RPS SET\n";
    // An empty assignment list would be an invalid statement: refuse it before any write.
    if (parseJsonToUpdate(sql) == 0)
      throw std::runtime_error("Nenhum campo de EST_RPS informado para atualizar");
    sql += kChaveNfse;

    auto prepare = [this](const std::string& text) {
      Qry().SetSql(text);
      setparamtype();
      for (const char* key : {"idrps", "cdEmp", "cdfilial"})
        Qry().ParamByName(key).SetDataType(SqlType::Integer);
      setqryparam();
    };
    prepare(sql);
    // The description update runs only when DESC_SERVICO is present with non-empty text.
    const bool descricao =
        !JsonValueText(JsonOb().value("DESC_SERVICO", nlohmann::ordered_json())).empty();
    // No transaction is started here, so a failure in the description update does not undo this
    // EST_RPS update.
    Qry().ExecSql();
    if (descricao) {
      prepare(kDescricaoSql);
      Qry().ExecSql();
    }
    return kSucesso;
  } catch (const std::exception& e) {
    return processError(e.what());
  }
}

// Builds one JSON object. The summary array is always present; the monthly and product arrays
// appear only when their query returned rows. One query object is reused, so the parameters and
// type hints are set again after each SetSql.
std::string TFdaoNfse::DMgetInfoNfse(const std::string& ADataInicial,
                                     const std::string& ADataFinal) {
  const DateTime inicio = TextToDateTime(ADataInicial);
  const DateTime fim = TextToDateTime(ADataFinal);
  DbConnection connection;
  const SqlDialect& d = connection.Dialect();
  Query q(connection);
  auto bindPeriod = [&] {
    q.ParamByName("DATAINICIAL").SetDate(inicio);
    q.ParamByName("DATAFINAL").SetDate(fim);
  };

  const std::string resumo = InfoResumoSql(d);
  SaveDebugDump("sqlDashBoard.sql", resumo);
  q.SetSql(resumo);
  q.ParamByName("VERSAO").SetText(GetFileVersionText());
  bindPeriod();
  // Types the host reports, where the embedded engine reports none for expressions.
  q.SetColumnTypeHint("DT_EMIS", SqlType::Date);
  for (const char* column : {"NFSE_VALIDAS", "NFSE_PENDENTES", "NFSE_CANCELADAS"})
    q.SetColumnTypeHint(column, SqlType::Integer);
  q.Open();
  std::string result = DataSetToJsonArray(q, "infonfse");

  // Each further array joins the object: drop its closing brace, then append the next object
  // without its opening brace.
  auto append = [&](const std::string& name) {
    // Example: {"infonfse":[...]} loses its final brace and gets "\r\n  ," plus
    // "analissemensal":[...]}, keeping one outer object. Each text is taken to start with { and
    // end with }.
    if (q.IsEmpty()) return;
    const std::string more = DataSetToJsonArray(q, name);
    result.pop_back();
    result += "\r\n  ," + more.substr(1);
  };

  q.SetSql(InfoAnaliseMensalSql(d));
  bindPeriod();
  q.SetColumnTypeHint("DT_EMIS", SqlType::Date);
  q.SetColumnTypeHint("VALOR", SqlType::Integer);
  q.Open();
  append("analissemensal");

  q.SetSql(InfoItensVendasSql(d));
  bindPeriod();
  q.SetColumnTypeHint("QUANTIDADE", SqlType::Integer);
  q.SetColumnTypeHint("VALOR", SqlType::Float);
  q.Open();
  append("itenvendas");
  return result;
}

// Returns the highest protocol of the RPS's lots, or empty text when there is none. Only with a
// protocol is a lot row read, filling idLote and the stored send and reply XML. The validation
// fields are always overwritten, with empty text when no validation row exists.
std::string TFdaoNfse::GetProtocoloByRps(TRpsModel& model, TRpsClass& oclass) {
  DbConnection connection;
  const SqlDialect& d = connection.Dialect();
  Query q(connection);
  q.SetSql(ProtocoloSql(d));
  BindRpsKeys(q, model);
  q.Open();
  const std::string protocolo = q.Eof() ? std::string() : q.FieldAt(0).AsString();

  if (!protocolo.empty()) {
    q.SetSql(LoteDoRpsSql(d));
    BindRpsKeys(q, model);
    q.Open();
    if (!q.Eof()) {
      model.idLote = static_cast<int>(q.FieldByName("LOTE_ID").AsInteger());
      oclass.xmlEnvio = StoredLines(q.FieldByName("XML_ENVIO"));
      oclass.xmlRetorno = StoredLines(q.FieldByName("XML_RETORNO"));
    }
  }

  q.SetSql(ValidDoRpsSql(d));
  BindRpsKeys(q, model);
  q.Open();
  auto text = [&](const char* column) {
    return q.Eof() ? std::string() : q.FieldByName(column).AsString();
  };
  model.Indentificacao = text("INDENTIFICACAO");
  model.codigoVerificacao = text("CODIGO_VERIFICACAO");
  model.ChaveAcesso = text("CHAVE_ACESSO");
  model.NumeroNfse = text("NUMERO_NFSE");
  model.SerieNfse = text("SERIE_NFSE");
  return protocolo;
}

// noexcept: any failure, a missing model included, goes to the log and stops the remaining steps.
// Earlier steps stay written, since no transaction is started.
void TFdaoNfse::updateInfoLote(TRpsClass& orpsClass) noexcept {
  try {
    const TRpsModel& m = ModelOf(orpsClass);
    DbConnection connection;
    const SqlDialect& d = connection.Dialect();

    RunStep(" ----> Ero ao atualizar/inserir EST_RPS_LOTE ", " [ " + orpsClass.Msgresposta + " ]",
            [&] {
              // An empty digit string is stored as "0".
              std::string codigo = OnlyDigits(orpsClass.Codigoresposta);
              if (codigo.empty()) codigo = "0";
              Query q(connection);
              // The update runs first, then the guarded insert, both with the same bindings, so
              // the lot row is rewritten when it exists and added otherwise.
              for (const std::string& sql : {AtualizaLoteSql(d), InsereLoteSql(d)}) {
                q.SetSql(sql);
                q.ParamByName("XML_RETORNO").SetBytes(StoredBytes(orpsClass.xmlRetorno));
                q.ParamByName("XML_ENVIO").SetBytes(StoredBytes(orpsClass.xmlEnvio));
                q.ParamByName("NR_PROTOCOLO").SetText(orpsClass.protocoloEnvio);
                q.ParamByName("COD_RETORNO").SetText(codigo);
                q.ParamByName("MSG_RETORNO").SetText(orpsClass.Msgresposta);
                q.ParamByName("LOTE_ID").SetInteger(m.idLote);
                BindRpsKeys(q, m);
                q.ExecSql();
              }
            });

    // Success means code "200" or a verification code. STATUS goes to 4, then to 1 together with
    // the validation and DANFE rows when a verification code exists. Example: "200" without a
    // verification code leaves STATUS 4; any code with a verification code ends at 1.
    if (orpsClass.Codigoresposta == "200" || !m.codigoVerificacao.empty()) {
      RunStep(" ----> Ero ao gravar status ", "", [&] { SetStatus(connection, m, 4); });
      if (!m.codigoVerificacao.empty()) {
        RunStep(" ----> Ero ao gravar status ", "", [&] { SetStatus(connection, m, 1); });
        RunStep(" ----> Ero ao gravar  EST_RPS_NFSE_VALID  ", "", [&] {
          Query q(connection);
          q.SetSql(InsereValidSql(d));
          BindRpsKeys(q, m);
          // INDENTIFICACAO falls back to the NFS-e number when it is empty.
          q.ParamByName("INDENTIFICACAO").SetText(m.Indentificacao.empty() ? m.NumeroNfse
                                                                           : m.Indentificacao);
          q.ParamByName("NUMERO_NFSE").SetText(m.NumeroNfse);
          q.ParamByName("SERIE_NFSE").SetText(m.SerieNfse);
          q.ParamByName("CODIGO_VERIFICACAO").SetText(m.codigoVerificacao);
          // CHAVE_ACESSO gets the verification code; that column is what the list and dashboard
          // test.
          q.ParamByName("CHAVE_ACESSO").SetText(m.codigoVerificacao);
          q.ExecSql();
        });
        RunStep(" ----> Ero ao gravar danfe ", "", [&] {
          Query q(connection);
          q.SetSql(InsereDanfeSql(d));
          BindRpsKeys(q, m);
          // xmlNfse is split into lines and stored with CRLF ends in Windows-1252, like the lot
          // XML.
          q.ParamByName("ARQUIVO_DANFE").SetBytes(StoredBytes(TextLines(orpsClass.xmlNfse)));
          q.ExecSql();
        });
      }
    } else {
      // Any other outcome sets STATUS 2 and adds an error row whose MSG_ERRO and RPS_ERRO are both
      // "code - message".
      RunStep(" ----> Ero ao gravar status ", "", [&] { SetStatus(connection, m, 2); });
      RunStep(" ----> Ero ao gravar EST_RPS_NFSE_ERRO ", "", [&] {
        const std::string erro = orpsClass.Codigoresposta + " - " + orpsClass.Msgresposta;
        Query q(connection);
        q.SetSql(InsereErroSql(d));
        BindRpsKeys(q, m);
        q.ParamByName("MSG_ERRO").SetText(erro);
        q.ParamByName("RPS_ERRO").SetText(erro);
        q.ExecSql();
      });
    }
  } catch (const std::exception& e) {
    WriteLog("[DAO NFSE] " + std::string(e.what()));
  }
}

// Only a "200" reply sets STATUS 3, the value the cancelled count looks for; any other reply
// writes nothing. Unlike updateInfoLote, failures propagate to the caller.
void TFdaoNfse::updatePedCancelamento(TRpsClass& orpsClass) {
  if (orpsClass.Codigoresposta != "200") return;
  DbConnection connection;
  SetStatus(connection, ModelOf(orpsClass), 3);
}

}  // namespace morvik
