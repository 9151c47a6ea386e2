// The JSON text of a query result: the exact CR LF layout and the column-type rules.
#include "data/data_set_to_json_array.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "service/regional_settings.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;

// The connection and query stay open until DataSetToJsonArray has built the text. An empty name
// falls back to "data".
std::string JsonOf(const std::string& sql, const std::string& name = "") {
  DbConnection connection;
  Query q(connection);
  q.SetSql(sql);
  q.Open();
  return DataSetToJsonArray(q, name);
}

TEST(DataSetToJsonArrayTest, EmptyResultGivesTheOpeningAndClosingTexts) {
  TestDatabase db;
  // Even with no rows, the text keeps its CR LF pair between the brackets.
  EXPECT_EQ(JsonOf("SELECT CD_FILIAL FROM PRC_FILIAL"), "{ \"data\": [\r\n\r\n]}");
  EXPECT_EQ(JsonOf("SELECT CD_FILIAL FROM PRC_FILIAL", "infonfse"), "{ \"infonfse\": [\r\n\r\n]}");
}

TEST(DataSetToJsonArrayTest, RowsAreLaidOutLineByLine) {
  TestDatabase db;
  db.Exec("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT) VALUES (1, 1, 'Loja \"A\"'), "
          "(1, 2, NULL)");
  // Each field ends with ",\r\n" and each row with "}\r\n". Rows after the first start with a
  // comma. A double quote inside a text becomes a single quote, and NULL text becomes "".
  EXPECT_EQ(JsonOf("SELECT CD_FILIAL, NM_FANT FROM PRC_FILIAL ORDER BY CD_FILIAL"),
            "{ \"data\": [\r\n"
            "{\"CD_FILIAL\":1,\r\n"
            "\"NM_FANT\":\"Loja 'A'\"}\r\n"
            ",{\"CD_FILIAL\":2,\r\n"
            "\"NM_FANT\":\"\"}\r\n"
            "\r\n]}");
}

TEST(DataSetToJsonArrayTest, ColumnTypesDecideNumbersDatesAndTexts) {
  TestDatabase db;
  db.Exec("INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, DT_EMIS, VLR_SERVICOS, VLR_PIS, "
          "RZ_TOMADOR, CNPJ_TOMADOR) VALUES (5, 1, 2, '2021-05-03 10:20:30.000', 150.25, NULL, "
          "'Ana\r\nMaria', '123')");
  // DT_COMP is never inserted, so it comes back NULL.
  std::string text = JsonOf(
      "SELECT ID, DT_EMIS, VLR_SERVICOS, VLR_PIS, RZ_TOMADOR, CNPJ_TOMADOR, DT_COMP FROM EST_RPS");
  EXPECT_NE(text.find("\"ID\":5,"), std::string::npos) << text;
  // A date is written as ISO text with a "T" and no milliseconds.
  EXPECT_NE(text.find("\"DT_EMIS\":\"2021-05-03T10:20:30\","), std::string::npos) << text;
  EXPECT_NE(text.find("\"VLR_SERVICOS\":150.25,"), std::string::npos) << text;
  // A NULL numeric column is written as an empty string, not as null.
  EXPECT_NE(text.find("\"VLR_PIS\":\"\","), std::string::npos) << text;
  // CR LF inside a text turns into one blank.
  EXPECT_NE(text.find("\"RZ_TOMADOR\":\"Ana Maria\","), std::string::npos) << text;
  // A text column keeps its quotes even when its value is all digits.
  EXPECT_NE(text.find("\"CNPJ_TOMADOR\":\"123\","), std::string::npos) << text;
  EXPECT_NE(text.find("\"DT_COMP\":\"\"}"), std::string::npos) << text;
  // The exact layout must still parse as valid JSON.
  EXPECT_NO_THROW((void)nlohmann::json::parse(text)) << text;
}

TEST(DataSetToJsonArrayTest, NumbersIgnoreTheRegionalDecimalComma) {
  TestDatabase db;
  RegionalSettings::SetCurrent(RegionalSettings::Brazilian());
  db.Exec("INSERT INTO EST_RPS (ID, VLR_SERVICOS) VALUES (1, 1234.5)");
  // The number keeps "." although the Brazilian settings use a decimal comma.
  EXPECT_NE(JsonOf("SELECT VLR_SERVICOS FROM EST_RPS").find("\"VLR_SERVICOS\":1234.5}"),
            std::string::npos);
}

TEST(DataSetToJsonArrayTest, FailuresCarryTheJsonMessage) {
  TestDatabase db;
  db.Exec("INSERT INTO EST_RPS (ID, DT_EMIS) VALUES (1, 'not a date')");
  try {
    JsonOf("SELECT DT_EMIS FROM EST_RPS");
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Error na geração do arquivo json ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace morvik
