// The panel's edit of an RPS through the JSON-to-SQL layer, on a temporary SQLite database.
#include "data/rps_dao_nfse.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "service/regional_settings.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;
using Json = nlohmann::ordered_json;

// The success answer is compared as exact text, member order and spacing included.
const std::string kSucesso = R"({"codretorno":"200","msgretorno":"Nfse atualizada com sucesso"})";

// Replaces the RPS rows with two RPS of branch 3; RPS 7 has two lines.
void LoadRps(const TestDatabase& db) {
  // Deleting first lets every case start from the same rows. Both lines of RPS 7 carry the same
  // description, so a line update must visibly reach each of them.
  db.Exec(R"sql(
    DELETE FROM EST_RPS; DELETE FROM EST_RPS_IT;
    INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, STATUS, DT_EMIS, VLR_SERVICOS, RZ_TOMADOR, TEL_TOMADOR)
      VALUES (7, 1, 3, 7, 0, '2021-05-01 08:00:00.000', 100, 'Cliente', '4133330000'),
             (8, 1, 3, 8, 0, '2021-05-01 08:00:00.000', 200, 'Outro', '4133331111');
    INSERT INTO EST_RPS_IT (ID, RPS_ID, CD_EMP, CD_FILIAL, DESC_SERVICO) VALUES
      (7, 7, 1, 3, 'Descricao antiga'), (7, 7, 1, 3, 'Descricao antiga'), (8, 8, 1, 3, 'Da outra');
  )sql");
}

// The stored columns a save may change, of RPS 7 and of the untouched RPS 8.
std::string Row(const TestDatabase& db, int id = 7) {
  // Joins the columns a save may touch with "|", then the descriptions of all lines of the RPS
  // with ";", into one comparable string.
  const std::string where = " WHERE ID = " + std::to_string(id);
  return db.Scalar("SELECT CD_FILIAL || '|' || VLR_SERVICOS || '|' || RZ_TOMADOR || '|' || "
                   "TEL_TOMADOR || '|' || DT_EMIS || '|' || STATUS FROM EST_RPS" + where) +
         " / " +
         db.Scalar("SELECT group_concat(DESC_SERVICO, ';') FROM EST_RPS_IT WHERE RPS_ID = " +
                   std::to_string(id));
}

// Brazilian settings make "12,50" parse as 12.5. Member names match whatever their case, and a
// non-numeric CD_FILIAL "12a" stores 0. DESC_SERVICO rewrites every line of the RPS, while an
// empty one leaves the lines alone. TEL_TOMADOR is never written, and RPS 8 must stay unchanged in
// every case.
TEST(TFdaoNfseSetTest, SaveWritesTheCatalogueMembersOfTheRps) {
  RegionalSettings::SetCurrent(RegionalSettings::Brazilian());
  const std::string keys = R"("idrps":7,"cdEmp":1,"cdfilial":3)";
  const struct {
    std::string members;
    std::string row;
  } cases[] = {
      {R"("VLR_SERVICOS":"12,50")",
       "3|12.5|Cliente|4133330000|2021-05-01 08:00:00.000|0 / Descricao antiga;Descricao antiga"},
      {R"("vlr_servicos":99)",
       "3|99.0|Cliente|4133330000|2021-05-01 08:00:00.000|0 / Descricao antiga;Descricao antiga"},
      {R"("RZ_TOMADOR":"Novo \"nome\"","TEL_TOMADOR":"999")",
       "3|100.0|Novo \"nome\"|4133330000|2021-05-01 08:00:00.000|0 / Descricao antiga;Descricao antiga"},
      {R"("DT_EMIS":"2021-05-03 10:20:30","Status":"4")",
       "3|100.0|Cliente|4133330000|2021-05-03 10:20:30.000|4 / Descricao antiga;Descricao antiga"},
      {R"("CD_FILIAL":"12a")",
       "0|100.0|Cliente|4133330000|2021-05-01 08:00:00.000|0 / Descricao antiga;Descricao antiga"},
      {R"("RZ_TOMADOR":"X","DESC_SERVICO":"Nova descricao")",
       "3|100.0|X|4133330000|2021-05-01 08:00:00.000|0 / Nova descricao;Nova descricao"},
      {R"("RZ_TOMADOR":"X","DESC_SERVICO":"")",
       "3|100.0|X|4133330000|2021-05-01 08:00:00.000|0 / Descricao antiga;Descricao antiga"},
  };
  TestDatabase db;
  for (const auto& c : cases) {
    LoadRps(db);
    const std::string other = Row(db, 8);
    const std::string request = "{" + keys + "," + c.members + "}";
    EXPECT_EQ(TFdaoNfse().DMSetNfse(request), kSucesso) << request;
    EXPECT_EQ(Row(db), c.row) << request;
    EXPECT_EQ(Row(db, 8), other) << request;
  }
}

// Every failure answers code 500 with a non-empty message and leaves the row unchanged. That holds
// even when a valid member such as RZ_TOMADOR accompanies the bad one, so nothing is partly saved.
// Failures here include TEL_TOMADOR or DESC_SERVICO with no written member, a missing key, an
// impossible date, text that is not JSON, and a JSON array.
TEST(TFdaoNfseSetTest, FailureAnswersTheErrorAndWritesNothing) {
  RegionalSettings::SetCurrent(RegionalSettings::Brazilian());
  const struct {
    const char* request;
    const char* message;  // exact message, or nullptr when only its presence is checked
  } cases[] = {
      {R"({"idrps":7,"cdEmp":1,"cdfilial":3,"DESC_SERVICO":"Nova"})", nullptr},
      {R"({"idrps":7,"cdEmp":1,"cdfilial":3,"TEL_TOMADOR":"1"})", nullptr},
      {R"({"idrps":7,"cdEmp":1,"cdfilial":3,"RZ_TOMADOR":"X","VLR_SERVICOS":"abc","DESC_SERVICO":"Nova"})",
       "Valor abc Nao pode ser covertido para float"},
      {R"({"cdEmp":1,"cdfilial":3,"RZ_TOMADOR":"X"})", nullptr},
      {R"({"idrps":7,"cdfilial":3,"RZ_TOMADOR":"X"})", nullptr},
      {R"({"idrps":7,"cdEmp":1,"RZ_TOMADOR":"X"})", nullptr},
      {R"({"idrps":7,"cdEmp":1,"cdfilial":3,"DT_EMIS":"2021-13-45 10:00:00","DESC_SERVICO":"Nova"})",
       nullptr},
      {R"(nao e json)", nullptr},
      {R"([1,2])", nullptr},
  };
  TestDatabase db;
  for (const auto& c : cases) {
    LoadRps(db);
    const std::string before = Row(db);
    const std::string answer = TFdaoNfse().DMSetNfse(c.request);
    Json parsed;
    ASSERT_NO_THROW(parsed = Json::parse(answer)) << c.request << " -> " << answer;
    EXPECT_EQ(parsed["codretorno"], "500") << c.request;
    EXPECT_FALSE(parsed["msgretorno"].get<std::string>().empty()) << c.request;
    if (c.message) {
      EXPECT_EQ(parsed["msgretorno"], c.message) << c.request;
    }
    EXPECT_EQ(Row(db), before) << c.request;
  }
}

// The trigger aborts the update with a message holding quotes and a backslash. The answer must
// still parse, with the message text carried inside it unchanged.
TEST(TFdaoNfseSetTest, DatabaseErrorWithQuotesIsAnsweredAsValidJson) {
  TestDatabase db;
  LoadRps(db);
  db.Exec("CREATE TRIGGER recusa BEFORE UPDATE ON EST_RPS BEGIN "
          "SELECT RAISE(ABORT, 'recusado \"aspas\" e \\barra'); END;");
  const std::string answer =
      TFdaoNfse().DMSetNfse(R"({"idrps":7,"cdEmp":1,"cdfilial":3,"RZ_TOMADOR":"X"})");
  Json parsed;
  ASSERT_NO_THROW(parsed = Json::parse(answer)) << answer;
  EXPECT_EQ(parsed["codretorno"], "500");
  EXPECT_NE(parsed["msgretorno"].get<std::string>().find("recusado \"aspas\" e \\barra"),
            std::string::npos)
      << answer;
}

// Keys may also arrive as strings. A key set that matches no RPS still answers success, and a save
// for RPS 8 changes only RPS 8.
TEST(TFdaoNfseSetTest, KeysSelectOnlyTheirRps) {
  TestDatabase db;
  LoadRps(db);
  const std::string before = Row(db);
  // RPS 7 is not of branch 4: nothing matches, which is no error.
  EXPECT_EQ(TFdaoNfse().DMSetNfse(R"({"idrps":"7","cdEmp":"1","cdfilial":"4","RZ_TOMADOR":"X"})"),
            kSucesso);
  EXPECT_EQ(Row(db), before);
  EXPECT_EQ(TFdaoNfse().DMSetNfse(R"({"idrps":"8","cdEmp":"1","cdfilial":"3","RZ_TOMADOR":"Y"})"),
            kSucesso);
  EXPECT_EQ(Row(db), before);
  EXPECT_EQ(db.Scalar("SELECT RZ_TOMADOR FROM EST_RPS WHERE ID = 8"), "Y");
}

}  // namespace
}  // namespace morvik
