// The statements of the RPS core bind the same parameters on both engines; only the engine's
// own pieces differ. Rendered without a database (parameters are parsed by Query::SetSql).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/query.h"
#include "data/rps_dao_core_statements.h"
#include "data/rps_loading.h"
#include "data/sql_dialect.h"
#include "support/param_names.h"

namespace morvik {
namespace {

using testing::ParamNames;

struct Statement {
  const char* name;
  std::function<std::string(const SqlDialect&)> render;
  std::vector<std::string> params;      // expected on both engines
  std::vector<std::string> mssqlParts;  // pieces only the SQL Server text carries
};

const std::vector<Statement>& Statements() {
  static const std::vector<Statement> statements = {
      {"PendingCoupons", PendingCouponsSql, {}, {"SELECT TOP 50 "}},
      {"CouponDetail",
       CouponDetailSql,
       {"CD_CTR", "CD_CX", "CD_FILIAL"},
       {"CROSS APPLY UFD_EST_PROD_TRIB(C.CD_EMP, C.CD_FILIAL, 0, 0, L.CD_PROD, 0, 0, 0, "
        "L.QT_IT, L.VLR_UNITARIO, L.VLR_DESCONTO, 0, 0, 0, 0, 0) T",
        "T.VLR_PIS AS VLR_PIS", "T.VLR_COFINS AS VLR_COFINS"}},
      {"MaxNumRps", MaxNumRpsSql, {}, {}},
      {"InsertRps",
       [](const SqlDialect& d) { return InsertRpsStatements(d).insert; },
       {"ID", "CD_EMP", "CD_FILIAL", "DT_COMP", "DT_EMIS", "TP_RPS", "NUM_RPS", "SERIE_RPS",
        "CD_NT_OP_SERVICO", "REG_ESP_TRIB", "OPT_SIMPLES", "INCENT_FISCAL", "STATUS",
        "TRIB_MUN", "TRIB_PREST", "VLR_SERVICOS", "VLR_DEDUCOES", "VLR_PIS", "VLR_COFINS",
        "VLR_INSS", "VLR_IR", "VLR_CSLL", "VLR_ISS", "VLR_ISS_RET", "VLR_OTR_RETENCOES",
        "VLR_BASE_CALCULO", "PERC_ALQ_ISS", "VLR_LIQUIDO_NFSE", "VLR_DESC_INCONDICIONADO",
        "VLR_DESC_CONDICIONADO", "VLR_RED_BC", "VLR_REPASSE", "VLR_APROX_IMPOSTO",
        "PERC_ALQ_APROX_IMPOSTO", "CNPJ_TOMADOR", "RZ_TOMADOR", "END_TOMADOR", "NR_TOMADOR",
        "CPL_TOMADOR", "BAIRRO_TOMADOR", "CD_MUN_TOMADOR", "UF_TOMADOR", "CEP_TOMADOR",
        "EMAIL_TOMADOR", "TEL_TOMADOR", "CNPJ_PRESTADOR", "INSC_MUN_PRESTADOR", "END_PRESTADOR",
        "NR_PRESTADOR", "CPL_PRESTADOR", "BAIRRO_PRESTADOR", "UF_PRESTADOR", "CEP_PRESTADOR",
        "CD_PAIS_PRESTADOR", "DDD_PRESTADOR", "TEL_PRESTADOR", "RZ_PRESTADOR",
        "EMAIL_PRESTADOR", "CIDADE_TOMADOR", "CIDADE_PRESTADOR"},
       {"OUTPUT INSERTED.ID"}},
      {"InsertRpsLine",
       InsertRpsLineSql,
       {"ID", "RPS_ID", "CD_EMP", "CD_FILIAL", "CD_CNAE", "CD_TRIB_MUNICIPIO", "DESC_SERVICO",
        "VLR_ISS_RETIDO", "ITEM_LISTA_SERVICO", "CD_MUN_INCIDENCIA", "QTD_SERV",
        "SERIE_PRESTACAO", "SERV_TRIBUTAVEL", "TP_RECOLHIMENTO", "VLR_DESCONTO", "VLR_TOTAL",
        "VLR_UNITARIO", "CD_PROD"},
       {}},
      {"CouponLink", CouponLinkSql, {"CD_CTR", "CD_CX", "CD_FILIAL"}, {}},
      {"InsertCouponLink",
       InsertCouponLinkSql,
       {"RPS_GERADO", "CD_CTR", "CD_CX", "RPS_ID", "CD_FILIAL"},
       {}},
      {"UpdateCouponLink",
       UpdateCouponLinkSql,
       {"RPS_GERADO", "CD_CTR", "CD_CX", "CD_FILIAL"},
       {}},
      {"LotCounter",
       LotCounterSql,
       {"CD_FILIAL"},
       {"SELECT TOP 1 VALOR FROM EST_RPS_CONFIG WITH (UPDLOCK, HOLDLOCK) WHERE"}},
      {"InsertLotCounter", InsertLotCounterSql, {"CD_FILIAL", "VALOR"}, {}},
      {"UpdateLotCounter", UpdateLotCounterSql, {"VALOR", "CD_FILIAL"}, {}},
      {"BranchList", BranchListSql, {}, {}},
      {"BranchData", BranchDataSql, {"CD_FILIAL"}, {"SELECT TOP 1 ", "CAST(FC.VALOR AS INT)"}},
      {"RpsHeaderById",
       [](const SqlDialect& d) { return RpsHeaderSql(d, true); },
       {"CD_FILIAL", "ID"},
       {"SELECT TOP 1 "}},
      {"RpsHeaderPending",
       [](const SqlDialect& d) { return RpsHeaderSql(d, false); },
       {"CD_FILIAL"},
       {"SELECT TOP 1 "}},
      {"RpsLines", RpsLinesSql, {"RPS_ID", "CD_FILIAL"}, {}},
  };
  return statements;
}

// Names are compared as ordered vectors, so a statement whose placeholders are the same set but in
// a different order on one engine fails; the message names the statement and the engine.
TEST(RpsDaoCoreStatementsTest, BothEnginesBindTheSameParametersInTheSameOrder) {
  for (const Statement& s : Statements()) {
    EXPECT_EQ(ParamNames(s.render(SqliteDialect())), s.params) << s.name << " (SQLite)";
    EXPECT_EQ(ParamNames(s.render(MssqlDialect())), s.params) << s.name << " (SQL Server)";
  }
}

// Every listed part must appear in the SQL Server text and be absent from the SQLite text; a
// statement with an empty part list only gets the check that follows.
TEST(RpsDaoCoreStatementsTest, SqlServerTextsCarryTheEnginePiecesAndSqliteTextsDoNot) {
  for (const Statement& s : Statements()) {
    const std::string mssql = s.render(MssqlDialect());
    const std::string sqlite = s.render(SqliteDialect());
    for (const std::string& part : s.mssqlParts) {
      EXPECT_NE(mssql.find(part), std::string::npos) << s.name << ": " << part << "\n" << mssql;
      EXPECT_EQ(sqlite.find(part), std::string::npos) << s.name << ": " << part << "\n" << sqlite;
    }
    // This runs for every statement, even those with no listed parts, so no SQL Server text may
    // use LIMIT, last_insert_rowid, date( or the || concatenation operator.
    for (const char* sqliteOnly : {"LIMIT", "last_insert_rowid", "||", "date("})
      EXPECT_EQ(mssql.find(sqliteOnly), std::string::npos) << s.name << ": " << sqliteOnly;
  }
}

// On SQLite the new ID is read by a second statement keyed on the last inserted ROWID, while SQL
// Server's selectId is empty because its insert carries OUTPUT INSERTED.ID. Only SQLite has a
// begin-lock text; on SQL Server the counter row is locked by the UPDLOCK, HOLDLOCK hint in
// LotCounter.
TEST(RpsDaoCoreStatementsTest, SqliteReadsTheNewRpsIdAndLocksTheCounterBeforeReadingIt) {
  EXPECT_EQ(InsertRpsStatements(SqliteDialect()).selectId,
            "SELECT ID FROM EST_RPS WHERE ROWID = last_insert_rowid()");
  EXPECT_EQ(InsertRpsStatements(MssqlDialect()).selectId, "");
  EXPECT_FALSE(SqliteDialect().BeginWriteLock().empty());
  EXPECT_TRUE(MssqlDialect().BeginWriteLock().empty());
  // LIMIT 50 is the SQLite counterpart of the TOP 50 that only the SQL Server PendingCoupons text
  // may carry.
  EXPECT_NE(PendingCouponsSql(SqliteDialect()).find(" LIMIT 50"), std::string::npos);
}

}  // namespace
}  // namespace morvik
