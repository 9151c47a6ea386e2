/*
 * Builds the SQL texts for a branch's NFS-e settings and runs them on pooled connections. The *Sql
 * functions only render text from a SqlDialect. The DM* and lookup functions open a DbConnection,
 * set the text on a Query, bind every value by name and execute it. The parameter row is one
 * SELECT of scalar subqueries over EST_RPS_CONFIG, PRC_FILIAL, EST_NF_NFE_LICENCAS and the city
 * table. The writer walks kConfigParams, then updates the branch columns, all inside one
 * transaction.
 */
#include "data/rps_dao_config.h"

#include <exception>
#include <stdexcept>

#include "data/rps_model_config.h"
#include "service/program_info.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// The EST_RPS_CONFIG parameters written from the record, in writing order.
struct ConfigParam {
  const char* param;
  std::string (*value)(const TrpsConfig&);
};

// Each entry pairs a PARAM key with a reader that renders the record's value as text, because
// VALOR is written as text; integers go through std::to_string, so 12 is written as "12".
const ConfigParam kConfigParams[] = {
    {"CD_MOV_OP", [](const TrpsConfig& c) { return std::to_string(c.cd_mov_op); }},
    {"SENHA_WEBSERVER", [](const TrpsConfig& c) { return c.Senha_webServer; }},
    {"SERIE", [](const TrpsConfig& c) { return c.Serie; }},
    {"USUARIO_PREFEITURA", [](const TrpsConfig& c) { return c.Usuario_prefeitura; }},
    {"FRASE_SECRETA", [](const TrpsConfig& c) { return c.Frase_secreta; }},
    {"AMBIENTE", [](const TrpsConfig& c) { return c.Ambiente; }},
    {"ULTIMO_LOTE_ENVIADO", [](const TrpsConfig& c) { return std::to_string(c.Ultimo_lote_enviado); }},
    {"CD_TRIB_MUNICIPIO", [](const TrpsConfig& c) { return c.Cd_trib_municipio; }},
};

}  // namespace

std::string TRpsDaoConfig::ParametroFilialSql(const SqlDialect& d) {
  // Top(1) sits right after SELECT and Limit(1) at the very end, so one text serves a dialect that
  // limits the rows at either position.
  return "SELECT " + d.Top(1) +
         "VALOR FROM PRC_FILIAL_CONFIG WHERE CD_FILIAL = :CD_FILIAL AND CD_CHAVE = :CD_CHAVE" +
         d.Limit(1);
}

std::string TRpsDaoConfig::GetParametrosSql(const SqlDialect& d, Secrets secrets) {
  // One row of scalar subqueries: every column is NULL when its source row is missing, and
  // the row exists whatever is missing.
  auto first = [&](const std::string& expression, const std::string& from) {
    return "(SELECT " + d.Top(1) + expression + " FROM " + from + d.Limit(1) + ")";
  };
  auto param = [&](const char* name) {
    // The name is spliced in as a quoted literal, and it only ever comes from the fixed names in
    // this function; the branch stays a bound parameter.
    return first("VALOR", "EST_RPS_CONFIG WHERE CD_FILIAL = :CD_FILIAL AND PARAM = '" +
                              std::string(name) + "'");
  };
  // The cast applies to the value found only, never to other parameters' texts.
  auto intParam = [&](const char* name) { return d.CastToInteger(param(name)); };
  auto secret = [&](const std::string& stored) {
    // Blanking replaces the whole subquery with the literal '', so the stored value is never read
    // at all, not merely left out of the answer.
    return secrets == Secrets::Include ? stored : std::string("''");
  };
  const std::string filialRow = "PRC_FILIAL WHERE CD_FILIAL = :CD_FILIAL";
  const std::string certificado = "EST_NF_NFE_LICENCAS WHERE CD_FILIAL = :CD_FILIAL";
  const std::string cidade =
      "PRC_FILIAL F INNER JOIN GLB_CID C ON C.CD_CID = F.CD_CID WHERE F.CD_FILIAL = :CD_FILIAL";
  // Every subquery uses the same :CD_FILIAL, so one binding fills all of its markers.
  return "SELECT\n"
         "  " + intParam("CD_MOV_OP") + " AS CD_MOV_OP,\n"
         "  " + param("CD_TRIB_MUNICIPIO") + " AS CD_TRIB_MUNICIPIO,\n"
         "  " + param("SERIE") + " AS SERIE,\n"
         "  " + secret(param("SENHA_WEBSERVER")) + " AS SENHA_WEBSERVER,\n"
         "  " + param("AMBIENTE") + " AS AMBIENTE,\n"
         "  " + intParam("ULTIMO_LOTE_ENVIADO") + " AS ULTIMO_LOTE_ENVIADO,\n"
         "  " + intParam("ENVIO_AUTO") + " AS ENVIO_AUTO,\n"
         "  " + param("USUARIO_PREFEITURA") + " AS USUARIO_PREFEITURA,\n"
         "  " + secret(param("FRASE_SECRETA")) + " AS FRASE_SECRETA,\n"
         "  " + first("PERC_IR", filialRow) + " AS PERC_IR,\n"
         "  " + first("PERC_ISS", filialRow) + " AS PERC_ISS,\n"
         "  " + secret(first("ARQ_CERTIFICADO", certificado)) + " AS ARQUIVOPFX,\n"
         "  " + secret(first("PIN_CERT", certificado)) + " AS SENHA_CERTIFICADO,\n"
         "  " + first("CGC", filialRow) + " AS CGC,\n"
         "  " + first("CNAE", filialRow) + " AS CNAE,\n"
         "  " + first("INSC_MUNI", filialRow) + " AS INSC_MUNI,\n"
         "  " + first("C.DS_CID", cidade) + " AS NOMECIDADE,\n"
         "  " + first("C.CD_IBGE", cidade) + " AS COD_MUN,\n"
         "  COALESCE(" +
         d.CastToInteger(first("VALOR",
                               "PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = :CD_FILIAL "
                               "AND CD_CHAVE = 'FILIAL_OPTANTE_SIMPLES_NACIONAL'")) +
         ", 0) AS SIMPLES_NACIONAL";
}

TRpsDaoConfig::SetParametrosStatements TRpsDaoConfig::SetParametrosSql(const SqlDialect&) {
  // The same text serves every engine: an update that changes an existing row, then an insert
  // that adds the row only when it is still missing.
  SetParametrosStatements s;
  // For each parameter the update runs first and then the insert. When the row exists, the update
  // changes it and the insert's NOT EXISTS adds nothing. When it is missing, the update changes no
  // row and the insert adds it, so saving twice does not add a second row.
  s.updateParam =
      "UPDATE EST_RPS_CONFIG SET VALOR = :VALOR WHERE CD_FILIAL = :CD_FILIAL AND PARAM = :PARAM";
  // :PARAM and :CD_FILIAL each appear twice here; both markers of a name take the one value bound
  // to it.
  s.insertParam =
      "INSERT INTO EST_RPS_CONFIG (PARAM, VALOR, CD_FILIAL) SELECT :PARAM, :VALOR, :CD_FILIAL "
      "WHERE NOT EXISTS (SELECT 1 FROM EST_RPS_CONFIG WHERE CD_FILIAL = :CD_FILIAL AND PARAM = "
      ":PARAM)";
  s.percIr = "UPDATE PRC_FILIAL SET PERC_IR = :PERC_IR WHERE CD_FILIAL = :CD_FILIAL";
  s.percIss = "UPDATE PRC_FILIAL SET PERC_ISS = :PERC_ISS WHERE CD_FILIAL = :CD_FILIAL";
  s.cnae = "UPDATE PRC_FILIAL SET CNAE = :CNAE WHERE CD_FILIAL = :CD_FILIAL";
  s.pinCert = "UPDATE EST_NF_NFE_LICENCAS SET PIN_CERT = :PIN_CERT WHERE CD_FILIAL = :CD_FILIAL";
  return s;
}

std::string TRpsDaoConfig::FilialByCnpjSql(const SqlDialect& d) {
  // The C++ "\\" is a single backslash in the SQL text. Stripping "/", "\", "." and "-" from CGC
  // lets a stored text with that punctuation match the bound digits alone.
  return "SELECT " + d.Top(1) +
         "CD_FILIAL FROM PRC_FILIAL WHERE REPLACE(REPLACE(REPLACE(REPLACE(CGC, '/', ''), '\\', "
         "''), '.', ''), '-', '') = :CNPJ" +
         d.Limit(1);
}

std::vector<std::pair<std::string, std::string>> TRpsDaoConfig::AllStatements(
    const SqlDialect& d) {
  // Both forms of the parameter row and every writer statement are rendered with the one dialect,
  // each paired with a name.
  const SetParametrosStatements set = SetParametrosSql(d);
  return {
      {"parametro filial", ParametroFilialSql(d)},
      {"parametros", GetParametrosSql(d, Secrets::Include)},
      {"parametros sem segredos", GetParametrosSql(d, Secrets::Blank)},
      {"atualiza parametro", set.updateParam},
      {"insere parametro", set.insertParam},
      {"perc ir", set.percIr},
      {"perc iss", set.percIss},
      {"cnae", set.cnae},
      {"pin", set.pinCert},
      {"filial por cnpj", FilialByCnpjSql(d)},
  };
}

std::string TRpsDaoConfig::GetParametroFilial(const std::string& filial,
                                              const std::string& chave) {
  // Any std::exception, a database failure included, is rewrapped with the fixed prefix, so
  // callers only ever see std::runtime_error.
  try {
    DbConnection connection;
    Query q(connection);
    q.SetSql(ParametroFilialSql(connection.Dialect()));
    q.ParamByName("CD_FILIAL").SetText(filial);
    q.ParamByName("CD_CHAVE").SetText(chave);
    q.Open();
    // When no row matches, Eof is already true after Open and the answer is the empty text.
    return q.Eof() ? std::string() : q.FieldAt(0).AsString();
  } catch (const std::exception& e) {
    throw std::runtime_error("ERRO AO OBTER CHAVE [ " + std::string(e.what()) + " ]");
  }
}

void TRpsDaoConfig::DMGetParametros(int filial, Query& into, Secrets secrets) {
  const std::string sql = GetParametrosSql(into.Connection().Dialect(), secrets);
  SaveDebugDump("consultaconfig.sql", sql);
  // The hints are given after SetSql because SetSql discards earlier hints along with the
  // parameter list.
  into.SetSql(sql);
  into.ParamByName("CD_FILIAL").SetInteger(filial);
  // The embedded engine gives scalar subqueries no type; these are the host's types.
  for (const char* column :
       {"CD_MOV_OP", "ULTIMO_LOTE_ENVIADO", "ENVIO_AUTO", "COD_MUN", "SIMPLES_NACIONAL"})
    into.SetColumnTypeHint(column, SqlType::Integer);
  // Hints only touch columns read as text or unknown, so on an engine that types the subqueries
  // they change nothing.
  into.SetColumnTypeHint("PERC_IR", SqlType::Float);
  into.SetColumnTypeHint("PERC_ISS", SqlType::Float);
  into.Open();
}

void TRpsDaoConfig::DMSetParametros(const TrpsConfig& config) {
  DbConnection connection;
  const SetParametrosStatements statements = SetParametrosSql(connection.Dialect());
  std::string dump;
  for (const std::string& sql : statements.All()) dump += sql + ";\r\n";
  SaveDebugDump("saveconfig.sql", dump);

  Query q(connection);
  // One query object serves every statement. Each SetSql rebuilds its parameter list, which is why
  // every value is bound again after it.
  connection.StartTransaction();
  try {
    for (const ConfigParam& p : kConfigParams) {
      for (const std::string* sql : {&statements.updateParam, &statements.insertParam}) {
        q.SetSql(*sql);
        // Example: for the SERIE entry, the update and then the insert each run with VALOR =
        // config.Serie, CD_FILIAL = config.filial and PARAM = "SERIE".
        q.ParamByName("VALOR").SetText(p.value(config));
        q.ParamByName("CD_FILIAL").SetInteger(config.filial);
        q.ParamByName("PARAM").SetText(p.param);
        q.ExecSql();
      }
    }
    // The branch's own columns, one statement each.
    auto updateBranch = [&](const std::string& sql, const char* column, auto setValue) {
      q.SetSql(sql);
      setValue(q.ParamByName(column));
      q.ParamByName("CD_FILIAL").SetInteger(config.filial);
      q.ExecSql();
    };
    updateBranch(statements.percIr, "PERC_IR", [&](Param& p) { p.SetFloat(config.perc_Ir); });
    updateBranch(statements.percIss, "PERC_ISS", [&](Param& p) { p.SetFloat(config.Perc_Iss); });
    updateBranch(statements.cnae, "CNAE", [&](Param& p) { p.SetText(config.Cnae); });
    updateBranch(statements.pinCert, "PIN_CERT",
                 [&](Param& p) { p.SetText(config.SenhaCertificado); });
    // Commit comes only after the last certificate update. An exception from any statement reaches
    // the catch, which rolls back every value written so far and rethrows the same exception.
    connection.Commit();
  } catch (...) {
    connection.Rollback();
    throw;
  }
}

std::string TRpsDaoConfig::GecdfilialByCnpj(const std::string& cnpj) {
  DbConnection connection;
  Query q(connection);
  q.SetSql(FilialByCnpjSql(connection.Dialect()));
  q.ParamByName("CNPJ").SetText(cnpj);
  q.Open();
  return q.Eof() ? std::string() : OnlyDigits(q.FieldAt(0).AsString());
}

}  // namespace morvik
