#ifndef MORVIK_DATA_RPS_DAO_CONFIG_H
#define MORVIK_DATA_RPS_DAO_CONFIG_H

// Reading and writing a branch's NFS-e configuration: the branch parameter lookup of
// PRC_FILIAL_CONFIG, the branch parameter row and its writer. Class operations only; each runs
// on its own pooled connection (or on the caller's Query), so they may run on several threads.
// Every value reaches SQL as a bound parameter. The statement texts come from the *Sql
// functions, which render the same parameters in the same order for every dialect.

#include <string>
#include <utility>
#include <vector>

#include "data/query.h"
#include "data/sql_dialect.h"

namespace morvik {

class TrpsConfig;

class TRpsDaoConfig {
 public:
  // Whether the branch parameter row carries the stored secrets (the municipal web-service
  // password and secret phrase, the certificate file and its password) or empty texts in their
  // place. Answers to the panel never carry them.
  enum class Secrets { Include, Blank };

  // VALOR of the first PRC_FILIAL_CONFIG row of the branch with that key (both compared as
  // text); "" when there is none. Throws std::runtime_error
  // "ERRO AO OBTER CHAVE [ " + cause + " ]" on any failure.
  static std::string GetParametroFilial(const std::string& filial, const std::string& chave);

  // Opens into (a query on the caller's connection) on the branch parameter row: always one
  // row, columns CD_MOV_OP, CD_TRIB_MUNICIPIO, SERIE, SENHA_WEBSERVER, AMBIENTE,
  // ULTIMO_LOTE_ENVIADO, ENVIO_AUTO, USUARIO_PREFEITURA, FRASE_SECRETA, PERC_IR, PERC_ISS,
  // ARQUIVOPFX, SENHA_CERTIFICADO, CGC, CNAE, INSC_MUNI, NOMECIDADE, COD_MUN,
  // SIMPLES_NACIONAL; each NULL when its source row is missing (SIMPLES_NACIONAL then 0).
  // The integer and floating-point columns carry those types on every engine.
  // Throws DatabaseError.
  static void DMGetParametros(int filial, Query& into, Secrets secrets = Secrets::Include);

  // Writes the record in one transaction: the eight EST_RPS_CONFIG parameters (updated, or
  // inserted when missing), PERC_IR, PERC_ISS and CNAE of PRC_FILIAL, PIN_CERT of
  // EST_NF_NFE_LICENCAS. ENVIO_AUTO and the certificate file are not written. Throws
  // DatabaseError; nothing is written then.
  static void DMSetParametros(const TrpsConfig& config);

  // The branch code (digits) of the PRC_FILIAL row whose CGC without "/", "\", "." and "-"
  // equals cnpj; "" when there is none. Throws DatabaseError.
  static std::string GecdfilialByCnpj(const std::string& cnpj);

  // Statement texts.
  static std::string ParametroFilialSql(const SqlDialect& dialect);
  static std::string GetParametrosSql(const SqlDialect& dialect, Secrets secrets);
  // The statements of DMSetParametros: per parameter an update and an insert of the missing
  // row (both binding VALOR, CD_FILIAL, PARAM), then the branch and certificate updates.
  struct SetParametrosStatements {
    std::string updateParam;
    std::string insertParam;
    std::string percIr;
    std::string percIss;
    std::string cnae;
    std::string pinCert;
    std::vector<std::string> All() const {
      return {updateParam, insertParam, percIr, percIss, cnae, pinCert};
    }
  };
  static SetParametrosStatements SetParametrosSql(const SqlDialect& dialect);
  static std::string FilialByCnpjSql(const SqlDialect& dialect);
  // Every statement above by name (both forms of the parameter row).
  static std::vector<std::pair<std::string, std::string>> AllStatements(const SqlDialect& dialect);
};

}  // namespace morvik

#endif
