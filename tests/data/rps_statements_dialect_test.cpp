// The configuration and NFS-e record stores render each statement for both engines with the
// same parameters in the same order, so one binding routine serves both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/query.h"
#include "data/rps_dao_config.h"
#include "data/rps_dao_nfse.h"
#include "data/sql_dialect.h"
#include "support/param_names.h"

namespace morvik {
namespace {

using testing::ParamNames;

// Each pair is a statement name and its SQL text. Both lists must name the same statements in the
// same order, and each statement must reference the same parameter names on both engines, as
// ParamNames extracts them.
void ExpectSameParameters(const std::vector<std::pair<std::string, std::string>>& mssql,
                          const std::vector<std::pair<std::string, std::string>>& sqlite) {
  // The size ASSERT stops the test before the loop can index past the shorter list.
  ASSERT_EQ(mssql.size(), sqlite.size());
  for (size_t i = 0; i < mssql.size(); ++i) {
    ASSERT_EQ(mssql[i].first, sqlite[i].first);
    // On a mismatch, the message prints both SQL texts in full so the differing parameter can be
    // seen.
    EXPECT_EQ(ParamNames(mssql[i].second), ParamNames(sqlite[i].second))
        << "statement " << mssql[i].first << "\nSQL Server:\n"
        << mssql[i].second << "\nSQLite:\n"
        << sqlite[i].second;
    // Each statement must bind at least one parameter. Otherwise two empty parameter lists would
    // pass the comparison without testing anything.
    EXPECT_FALSE(ParamNames(mssql[i].second).empty()) << "statement " << mssql[i].first;
  }
}

TEST(RpsStatementsDialectTest, ConfigurationStatementsBindTheSameParametersOnBothEngines) {
  ExpectSameParameters(TRpsDaoConfig::AllStatements(MssqlDialect()),
                       TRpsDaoConfig::AllStatements(SqliteDialect()));
}

TEST(RpsStatementsDialectTest, NfseStatementsBindTheSameParametersOnBothEngines) {
  ExpectSameParameters(TFdaoNfse::AllStatements(MssqlDialect()),
                       TFdaoNfse::AllStatements(SqliteDialect()));
}

TEST(RpsStatementsDialectTest, ListingOfEveryFilterCombinationBindsTheSameParameters) {
  // Each of the five bits switches one optional filter field on, so the 32 masks cover every
  // combination. For example, mask 5 (bits 1 and 4) sets only periodStart and status.
  for (int mask = 0; mask < 32; ++mask) {
    NfseListFilter filter;
    if (mask & 1) filter.periodStart = "2021-05-01";
    if (mask & 2) filter.periodEnd = "2021-05-31";
    if (mask & 4) filter.status = NfseStatusSelection::Issued;
    if (mask & 8) filter.branch = "3";
    if (mask & 16) filter.rpsId = "7";
    // ListaNfseSql builds its text from whichever filter fields are set, so its parameters change
    // with the filter. Both engines must agree on every combination.
    EXPECT_EQ(ParamNames(TFdaoNfse::ListaNfseSql(MssqlDialect(), filter)),
              ParamNames(TFdaoNfse::ListaNfseSql(SqliteDialect(), filter)))
        << "filter " << DescribeNfseListFilter(filter);
  }
}

// Only the SQL Server text is checked here for its own date conversion, version formatting and
// current-time function.
TEST(RpsStatementsDialectTest, SqlServerTextUsesTheHostsFunctions) {
  NfseListFilter filter;
  filter.periodStart = "2021-05-01";
  const std::string lista = TFdaoNfse::ListaNfseSql(MssqlDialect(), filter);
  EXPECT_NE(lista.find("CONVERT(date, A.DT_EMIS) >= CONVERT(date, :DATAINICIAL)"),
            std::string::npos)
      << lista;
  EXPECT_NE(lista.find("FORMAT(CAST(:VERSAO AS BIGINT), '##-##-##-####')"), std::string::npos)
      << lista;
  // insereLote stays empty when no statement is named "insere lote". The find below then fails and
  // prints the empty text.
  std::string insereLote;
  for (const auto& [name, sql] : TFdaoNfse::AllStatements(MssqlDialect()))
    if (name == "insere lote") insereLote = sql;
  EXPECT_NE(insereLote.find("GETDATE()"), std::string::npos) << insereLote;
}

}  // namespace
}  // namespace morvik
