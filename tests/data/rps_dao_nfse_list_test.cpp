// The panel's RPS listing, the maintenance script and the dashboard figures, on a temporary
// SQLite database.
#include "data/rps_dao_nfse.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/data_set_to_json_array.h"
#include "data/odbc_error.h"
#include "service/program_info.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TempDir;
using testing::TestDatabase;
using Json = nlohmann::ordered_json;

// RPS of branches 3 and 4 around May 2021:
//   1: 05-03, issued, two lines of product 100, validated (access key)
//   2: 05-10 09:00, pending, one line, two errors of its own and one of another branch
//   3: 04-20, branch 4, cancelled with an access key
//   4: 06-01, rejected, no lines
//   5: 05-05, STATUS NULL (never listed), no lines
//   6: 05-10 09:00 like 2, NUM_RPS 6, sent (STATUS 4), one line
//   7: 05-20, cancelled with an access key, one line of product 101
void LoadRps(const TestDatabase& db) {
  // Line rows reuse the ID of their RPS, so RPS 1's two lines both have ID 1 and RPS 1 is listed
  // twice. The error of branch 9 is attached to RPS 2 but must never reach the listing of RPS 2 of
  // branch 3.
  db.Exec(R"sql(
    INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD) VALUES (1, 100, 'Consultoria'), (1, 101, 'Instalacao');
    INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, DT_EMIS, STATUS) VALUES
      (1, 1, 3, 1, '2021-05-03 10:00:00.000', 1),
      (2, 1, 3, 2, '2021-05-10 09:00:00.000', 0),
      (3, 1, 4, 3, '2021-04-20 11:00:00.000', 3),
      (4, 1, 3, 4, '2021-06-01 12:00:00.000', 2),
      (5, 1, 3, 5, '2021-05-05 12:00:00.000', NULL),
      (6, 1, 3, 6, '2021-05-10 09:00:00.000', 4),
      (7, 1, 3, 7, '2021-05-20 23:59:59.000', 3);
    INSERT INTO EST_RPS_IT (ID, RPS_ID, CD_EMP, CD_FILIAL, CD_PROD, DESC_SERVICO, VLR_TOTAL) VALUES
      (1, 1, 1, 3, 100, 'linha 1a', 10), (1, 1, 1, 3, 100, 'linha 1b', 20.5),
      (2, 2, 1, 3, 100, 'linha 2', 5), (3, 3, 1, 4, 100, 'linha 3', 7),
      (6, 6, 1, 3, 101, 'linha 6', 8), (7, 7, 1, 3, 101, 'linha 7', 9);
    INSERT INTO EST_RPS_NFSE_VALID (CD_EMP, CD_FILIAL, RPS_ID, CHAVE_ACESSO, CODIGO_VERIFICACAO) VALUES
      (1, 3, 1, 'CH1', 'CV1'), (1, 4, 3, 'CH3', 'CV3'), (1, 3, 7, 'CH7', 'CV7');
    INSERT INTO EST_RPS_NFSE_ERRO (CD_EMP, CD_FILIAL, RPS_ID, MSG_ERRO) VALUES
      (1, 3, 2, 'erro antigo'), (1, 3, 2, 'erro novo'), (1, 9, 2, 'erro de outra filial');
  )sql");
}

// The ID of every listed row, in order.
std::string ListedIds(const NfseListFilter& filter) {
  // A fresh connection and query per call; every row adds its ID, so an RPS with several lines
  // appears once per line, and no rows gives an empty string.
  DbConnection connection;
  Query rows(connection);
  TFdaoNfse::DMListaNfse(filter, rows);
  std::string ids;
  for (rows.First(); !rows.Eof(); rows.Next())
    ids += (ids.empty() ? "" : ",") + rows.FieldByName("ID").AsString();
  return ids;
}

// The version as the listing shows it: the ten digits as a number, grouped ##-##-##-####.
std::string ExpectedVersion() {
  // Worked example: a version text "0102030004" becomes 102030004 through stoll, so n is 9 and the
  // pieces are "1", "02", "03" and "0004", giving "1-02-03-0004".
  const std::string number = std::to_string(std::stoll(GetFileVersionText()));
  const size_t n = number.size();
  return number.substr(0, n - 8) + "-" + number.substr(n - 8, 2) + "-" + number.substr(n - 6, 2) +
         "-" + number.substr(n - 4);
}

TEST(TFdaoNfseListTest, FiltersSelectTheRowsNewestFirstOneRowPerLine) {
  TestDatabase db;
  LoadRps(db);
  // The May 2021 range, with the status selection left at None unless one is given; the "period"
  // case shows that None lists every status present but still leaves out RPS 5 with its NULL
  // status.
  auto period = [](NfseStatusSelection status = NfseStatusSelection::None) {
    NfseListFilter f;
    f.periodStart = "2021-05-01";
    f.periodEnd = "2021-05-31";
    f.status = status;
    return f;
  };
  // Sets the period and the Issued status first so that the expected rows can show
  // RestrictToBranch discarding both: branch 3 then lists its June and non-issued RPS as well.
  auto branchAlone = [&](const char* filial) {
    NfseListFilter f = period(NfseStatusSelection::Issued);
    f.RestrictToBranch(filial);
    return f;
  };
  // Takes the filter by value and returns the changed copy, so it can be applied to any of the
  // other filters.
  auto withId = [](NfseListFilter f, const char* id) {
    f.rpsId = id;
    return f;
  };
  // Both bounds on the same day: RPS 2 and 6 at 09:00 must be listed, and lastDay must list RPS 7
  // at 23:59:59, so an end bound covers its whole day.
  NfseListFilter oneDay;
  oneDay.periodStart = oneDay.periodEnd = "2021-05-10";
  NfseListFilter lastDay;
  lastDay.periodStart = lastDay.periodEnd = "2021-05-20";
  // Expected IDs are newest DT_EMIS first. RPS 6 and 2 share the same instant and come out 6
  // before 2. Issued selects status 1 only, and Open selects pending 0 and sent 4.
  const struct {
    const char* name;
    NfseListFilter filter;
    const char* ids;
  } cases[] = {
      {"no filter", NfseListFilter{}, "4,7,6,2,1,1,3"},
      {"period", period(), "7,6,2,1,1"},
      {"period issued", period(NfseStatusSelection::Issued), "1,1"},
      {"period open", period(NfseStatusSelection::Open), "6,2"},
      {"one day, both bounds included", oneDay, "6,2"},
      {"time of day does not matter", lastDay, "7"},
      {"branch alone drops period and status", branchAlone("3"), "4,7,6,2,1,1"},
      {"other branch", branchAlone("4"), "3"},
      {"rps", withId(NfseListFilter{}, "2"), "2"},
      {"rps of the branch", withId(branchAlone("3"), "6"), "6"},
      {"rps of another branch", withId(branchAlone("3"), "3"), ""},
      {"rps without status", withId(NfseListFilter{}, "5"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ListedIds(c.filter), c.ids) << c.name;
}

// ID is the first column and VERSAOINFO and ERRO are the last two, with 79 columns in all; every
// row must carry the same formatted version.
TEST(TFdaoNfseListTest, RowsCarryTheNewestErrorOfTheRpsAndTheVersion) {
  TestDatabase db;
  LoadRps(db);
  DbConnection connection;
  Query rows(connection);
  TFdaoNfse::DMListaNfse(NfseListFilter{}, rows);
  ASSERT_GT(rows.FieldCount(), 2);
  EXPECT_EQ(rows.FieldAt(0).Name(), "ID");
  EXPECT_EQ(rows.FieldAt(rows.FieldCount() - 2).Name(), "VERSAOINFO");
  EXPECT_EQ(rows.FieldAt(rows.FieldCount() - 1).Name(), "ERRO");
  EXPECT_EQ(rows.FieldCount(), 58 + 4 + 2 + 13 + 2);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string id = rows.FieldByName("ID").AsString();
    EXPECT_EQ(rows.FieldByName("VERSAOINFO").AsString(), ExpectedVersion()) << id;
    const Field erro = rows.FieldByName("ERRO");
    // Only RPS 2 has errors, and of its two branch-3 errors only "erro novo", inserted after "erro
    // antigo", is shown. The branch 9 error is never joined in, and every other RPS shows NULL.
    EXPECT_EQ(erro.IsNull() ? "<null>" : erro.AsString(), id == "2" ? "erro novo" : "<null>") << id;
    // RPS 4 has no lines yet is still listed, so lines are joined so that a missing line leaves
    // its columns NULL instead of dropping the RPS.
    if (id == "4") {
      EXPECT_TRUE(rows.FieldByName("DESC_SERVICO").IsNull());  // no lines: line columns NULL
    }
    if (id == "1") {
      EXPECT_EQ(rows.FieldByName("CHAVE_ACESSO").AsString(), "CH1");
    }
    if (id == "6") {
      EXPECT_EQ(rows.FieldByName("DS_PROD").AsString(), "Instalacao");
    }
  }
  // The seven rows, RPS 1 counted twice, go under "data". The first is the June RPS 4, with its ID
  // as a JSON number and DT_EMIS as ISO text without milliseconds.
  const Json json = Json::parse(DataSetToJsonArray(rows, "data"));
  ASSERT_EQ(json["data"].size(), 7u);
  EXPECT_EQ(json["data"][0]["ID"], 4);
  EXPECT_EQ(json["data"][0]["DT_EMIS"], "2021-06-01T12:00:00");
}

// A setting naming a missing file and an empty IniFile both run nothing, leaving the NULL status
// of RPS 5 untouched. The existing script then runs on the passed connection, and a script that
// fails raises DatabaseError to the caller.
TEST(TFdaoNfseListTest, MaintenanceScriptRunsOnTheListingsConnectionWhenItExists) {
  TestDatabase db;
  LoadRps(db);
  TempDir dir;
  const auto script = dir / "manutencao.sql";
  testing::WriteFile(script, "UPDATE EST_RPS SET STATUS = 0 WHERE STATUS IS NULL");
  auto settingsNaming = [&](const std::string& file) {
    // The settings file is written with CR LF line ends, holding the script path under
    // SCRIPT_MANUTENCAO in the OUTROS section.
    testing::WriteFile(dir / "tavo2.ini", "[OUTROS]\r\nSCRIPT_MANUTENCAO=" + file + "\r\n");
    return IniFile(dir / "tavo2.ini");
  };
  DbConnection connection;
  TFdaoNfse::RunMaintenanceScript(connection, settingsNaming((dir / "nao-existe.sql").string()));
  TFdaoNfse::RunMaintenanceScript(connection, IniFile());
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS WHERE STATUS IS NULL"), "1");
  TFdaoNfse::RunMaintenanceScript(connection, settingsNaming(script.string()));
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS WHERE STATUS IS NULL"), "0");
  testing::WriteFile(script, "UPDATE NAO_EXISTE SET X = 1");
  EXPECT_THROW(TFdaoNfse::RunMaintenanceScript(connection, settingsNaming(script.string())),
               DatabaseError);
}

// The dashboard text is three JSON objects joined as text. The find checks the seam between the
// first and second, and the whole must still parse as one object with its members in this order.
TEST(TFdaoNfseListTest, DashboardCountsJoinedRowsAndSplicesTheArraysIntoOneObject) {
  TestDatabase db;
  LoadRps(db);
  const std::string text = TFdaoNfse::DMgetInfoNfse("2021-05-01", "2021-05-31");
  // The first object without its closing brace, CR LF, "  ,", the next without its opening one.
  EXPECT_NE(text.find("\r\n]\r\n  , \"analissemensal\": ["), std::string::npos) << text;
  Json json;
  ASSERT_NO_THROW(json = Json::parse(text)) << text;
  std::vector<std::string> members;
  for (const auto& [key, value] : json.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"infonfse", "analissemensal", "itenvendas"}));

  ASSERT_EQ(json["infonfse"].size(), 1u);
  const Json& info = json["infonfse"][0];
  EXPECT_EQ(info["NFSE_VALIDAS"], 2);     // RPS 1 counts once per line
  EXPECT_EQ(info["NFSE_PENDENTES"], 3);   // 2, 6 and 5 (NULL status counts as 0)
  EXPECT_EQ(info["NFSE_CANCELADAS"], 1);  // 7; RPS 3 lies outside the period
  EXPECT_EQ(info["DT_EMIS"], DateTime::Today().IsoText());
  EXPECT_EQ(info["VERSAOINFO"], ExpectedVersion());

  Json mensal = json["analissemensal"];
  ASSERT_EQ(mensal.size(), 2u);
  // Sorted by TIPO descending so VALIDADAS comes before CANCELADAS whatever order the query
  // returns. Each DT_EMIS is cut to midnight of its day.
  std::sort(mensal.begin(), mensal.end(),
            [](const Json& a, const Json& b) { return a["TIPO"] > b["TIPO"]; });
  EXPECT_EQ(mensal[0]["TIPO"], "VALIDADAS");
  EXPECT_EQ(mensal[0]["DT_EMIS"], "2021-05-03T00:00:00");
  EXPECT_EQ(mensal[0]["VALOR"], 2);
  EXPECT_EQ(mensal[1]["TIPO"], "CANCELADAS");
  EXPECT_EQ(mensal[1]["DT_EMIS"], "2021-05-20T00:00:00");
  EXPECT_EQ(mensal[1]["VALOR"], 1);

  // Only lines of issued RPS count: RPS 1's two lines of product 100 give a quantity of 2 and a
  // value of 10 + 20.5 = 30.5. The lines of pending RPS 2, sent RPS 6 and cancelled RPS 7 add
  // nothing.
  ASSERT_EQ(json["itenvendas"].size(), 1u);
  EXPECT_EQ(json["itenvendas"][0]["DS_PROD"], "Consultoria");
  EXPECT_EQ(json["itenvendas"][0]["QUANTIDADE"], 2);
  EXPECT_EQ(json["itenvendas"][0]["VALOR"], 30.5);
}

// With no RPS in the period the monthly and item arrays are left out entirely, so the object holds
// only infonfse, whose counts are zero rather than missing.
TEST(TFdaoNfseListTest, DashboardOfAnEmptyPeriodHasOnlyTheCounts) {
  TestDatabase db;
  LoadRps(db);
  const Json json = Json::parse(TFdaoNfse::DMgetInfoNfse("2020-01-01", "2020-12-31"));
  ASSERT_EQ(json.size(), 1u);
  const Json& info = json["infonfse"][0];
  EXPECT_EQ(info["NFSE_VALIDAS"], 0);
  EXPECT_EQ(info["NFSE_PENDENTES"], 0);
  EXPECT_EQ(info["NFSE_CANCELADAS"], 0);
}

}  // namespace
}  // namespace morvik
