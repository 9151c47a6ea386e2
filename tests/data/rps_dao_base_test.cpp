// The generic JSON-to-SQL layer bound to the EST_RPS record: catalogue, assignment list,
// parameter types, value binding and the error answer.
#include "data/rps_dao_base.h"

#include <gtest/gtest.h>

#include "data/rps_model_nfse.h"
#include "service/regional_settings.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

using Json = nlohmann::ordered_json;

// The helpers follow the order binding needs: JSON into JsonOb, the SET list from
// parseJsonToUpdate, the SQL into Qry, parameter types from the catalogue, then the values.
class TDaobaseTest : public ::testing::Test {
 protected:
  // A fresh DAO per test keeps JsonOb and the query from carrying over between tests.
  TDaobase dao{&Tnfse::Properties()};

  // The assignment list of a JSON object, and the number of assignments.
  std::string Assignments(const char* json, int* count = nullptr) {
    dao.JsonOb() = Json::parse(json);
    std::string sql;
    // The return is the count of assignments written; members outside the catalogue add none.
    const int n = dao.parseJsonToUpdate(sql);
    if (count) *count = n;
    return sql;
  }

  // Parameter bound from the JSON object after typing (UPDATE ... SET <list> WHERE ID = :idrps).
  Param& Bind(const char* json) {
    // The key parameter :idrps comes after the list, so front() is the first assignment's
    // parameter.
    const std::string sql = "UPDATE EST_RPS SET\n" + Assignments(json) + " WHERE ID = :idrps";
    dao.Qry().SetSql(sql);
    // Types come from the catalogue first; setqryparam then converts each member's value to the
    // type of its parameter.
    dao.setparamtype();
    dao.setqryparam();
    return dao.Qry().Params().front();
  }
};

TEST_F(TDaobaseTest, CatalogueHasOneLowerCaseEntryPerPropertyWithItsTypeCode) {
  const auto& fields = dao.Fields();
  // One entry per property in property order, keyed and named by the lower-cased property name.
  ASSERT_EQ(fields.size(), Tnfse::Properties().size());
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].first, LowerCase(Tnfse::Properties()[i].Name));
    EXPECT_EQ(fields[i].second.FieldName, fields[i].first);
  }
  const std::pair<const char*, int> codes[] = {
      {"DT_EMIS", 1}, {"id", 2}, {"Status", 2}, {"VLR_SERVICOS", 3}, {"rz_tomador", 4}};
  for (const auto& [name, code] : codes) {
    // FindField ignores case; codes 1 to 4 stand for DateTime, Integer, Double and Text, as the
    // next test maps them.
    ASSERT_NE(dao.FindField(name), nullptr) << name;
    EXPECT_EQ(dao.FindField(name)->FieldType, code) << name;
  }
  EXPECT_EQ(dao.FindField("TEL_TOMADOR"), nullptr);
  // A DAO built without a property list has an empty catalogue.
  EXPECT_TRUE(TDaobase(nullptr).Fields().empty());
}

TEST_F(TDaobaseTest, TypeCodesFollowThePropertyKinds) {
  const std::pair<TPropertyKind, int> codes[] = {
      {TPropertyKind::DateTime, 1}, {TPropertyKind::Integer, 2}, {TPropertyKind::Double, 3},
      {TPropertyKind::Text, 4},     {TPropertyKind::Guid, 5},    {TPropertyKind::Variant, 6},
      {TPropertyKind::Other, 0}};
  for (const auto& [kind, code] : codes)
    EXPECT_EQ(TDaobase::TypeCode(kind), code) << static_cast<int>(kind);
}

TEST_F(TDaobaseTest, AssignmentListHasOneLinePerCatalogueMember) {
  const struct {
    const char* json;
    const char* expected;
    int count;
  } cases[] = {
      {R"({"VLR_SERVICOS":1})", " vlr_servicos= :VLR_SERVICOS\n", 1},
      {R"({"vlr_servicos":1})", " vlr_servicos= :vlr_servicos\n", 1},
      {R"({"idrps":7,"RZ_TOMADOR":"x","cdEmp":1,"Status":2})",
       " rz_tomador= :RZ_TOMADOR\n  , status= :Status\n", 2},
      {R"({"TEL_TOMADOR":"1","EMAIL_TOMADOR":"a@b","idrps":7})", "", 0},
      {R"({})", "", 0},
  };
  // In the third case idrps and cdEmp are not in the catalogue and are skipped; the first line
  // starts with one space, each later line with two spaces and a comma, and every line ends in a
  // newline.
  for (const auto& c : cases) {
    int count = -1;
    std::string sql = Assignments(c.json, &count);
    // The column is the catalogue's name; the parameter keeps the member's own spelling.
    EXPECT_EQ(sql, c.expected) << c.json;
    EXPECT_EQ(count, c.count) << c.json;
  }
}

TEST_F(TDaobaseTest, ValuesAreBoundByTheirCatalogueType) {
  // Comma decimals such as "12,50" parse as 12.5 only because the Brazilian settings are made
  // current first.
  RegionalSettings::SetCurrent(RegionalSettings::Brazilian());
  const struct {
    const char* json;
    SqlType type;
    SqlValue value;
  } cases[] = {
      {R"({"DT_EMIS":"2021-05-03 10:20:30"})", SqlType::DateTime,
       DateTime{2021, 5, 3, 10, 20, 30, 0}},
      {R"({"CD_FILIAL":"12a"})", SqlType::Integer, int64_t{0}},
      {R"({"CD_FILIAL":"12"})", SqlType::Integer, int64_t{12}},
      {R"({"cd_filial":12})", SqlType::Integer, int64_t{12}},
      {R"({"VLR_SERVICOS":"12,50"})", SqlType::Float, 12.5},
      {R"({"VLR_SERVICOS":12.5})", SqlType::Float, 12.5},
      {R"({"vlr_servicos":"7"})", SqlType::Float, 7.0},
      {R"({"RZ_TOMADOR":"D'Avila \"Ltda\""})", SqlType::Text, std::string("D'Avila \"Ltda\"")},
      {R"({"NUM_RPS":15})", SqlType::Text, std::string("15")},
  };
  for (const auto& c : cases) {
    // An integer text that fails, "12a", binds as 0 without an error, while the number 15 bound to
    // a Text column becomes "15".
    Param& param = Bind(c.json);
    EXPECT_EQ(param.DataType(), c.type) << c.json;
    // ValueText is printed only to show the bound value when the comparison fails.
    EXPECT_TRUE(param.Value() == c.value) << c.json << " bound " << param.ValueText();
  }
}

TEST_F(TDaobaseTest, ValueThatDoesNotConvertFailsWithTheConversionsMessage) {
  RegionalSettings::SetCurrent(RegionalSettings::Brazilian());
  try {
    // Unlike an integer, a float that does not convert throws.
    Bind(R"({"VLR_SERVICOS":"abc"})");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Valor abc Nao pode ser covertido para float");
  }
  // A date with month 13 also raises ConversionError.
  EXPECT_THROW(Bind(R"({"DT_EMIS":"2021-13-45 10:00:00"})"), ConversionError);
}

TEST_F(TDaobaseTest, ParameterWithoutMemberKeepsItsValueAndKeyParametersBindByName) {
  dao.JsonOb() = Json::parse(R"({"idrps":"7"})");
  dao.Qry().SetSql("UPDATE EST_RPS SET STATUS = :STATUS WHERE ID = :idrps");
  // STATUS has no JSON member, so the 3 set here must survive setqryparam.
  dao.Qry().ParamByName("STATUS").SetInteger(3);
  dao.setparamtype();
  dao.setqryparam();
  EXPECT_EQ(dao.Qry().ParamByName("STATUS").ValueText(), "3");
  EXPECT_EQ(dao.Qry().ParamByName("idrps").ValueText(), "7");
  // The member is looked up exactly as the parameter is spelled.
  dao.JsonOb() = Json::parse(R"({"IDRPS":"8"})");
  // IDRPS does not match the parameter name idrps, so this call leaves the earlier 7 in place.
  dao.setqryparam();
  EXPECT_EQ(dao.Qry().ParamByName("idrps").ValueText(), "7");
}

TEST_F(TDaobaseTest, ErrorAnswerIsValidJsonWhateverTheMessageHolds) {
  const std::string messages[] = {
      "simples", "aspas \" dentro", "barra \\ e\r\nlinhas", "acentua\u00E7\u00E3o",
      std::string("byte \xFF inv\xE1lido"), ""};
  for (const std::string& message : messages) {
    const std::string answer = TDaobase::processError(message);
    Json parsed;
    ASSERT_NO_THROW(parsed = Json::parse(answer)) << answer;
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed.begin().key(), "codretorno");
    EXPECT_EQ(parsed["codretorno"], "500");
    // A message with the invalid byte cannot come back unchanged, so for it only validity and the
    // code are checked.
    if (message.find('\xFF') == std::string::npos) {
      EXPECT_EQ(parsed["msgretorno"], message);
    }
  }
  // The exact form: codretorno first, no spaces, and the code as the string "500".
  EXPECT_EQ(TDaobase::processError("x"), R"({"codretorno":"500","msgretorno":"x"})");
}

}  // namespace
}  // namespace morvik
