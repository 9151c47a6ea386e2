// Branch data: the branch loader shared by the RPS loaders and the branch list of the panel.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "data/db_connection.h"
#include "data/query.h"
#include "data/rps_dao_core.h"
#include "data/rps_loading.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;

// One branch with a punctuated CGC, CEP and municipal registration, city 10 linked to municipality
// 100, and tax regime 3; no branch parameter is set.
constexpr const char* kBranch = R"(
INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_MUNICIPIO_IBGE) VALUES (10, 'Sao Paulo', 'SP', '9');
INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (100, '355.0308');
INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (10, 100);
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, INSC_MUNI, RZ_FILIAL, NM_FANT, END_FILILAL,
  COMPLEMENTO, BAIRRO, CEP, TEL, EMAIL, CD_CID, CNAE, PERC_ISS, PERC_IR, REGIME_TRIBUTARIO)
  VALUES (1, 1, '12.345.678/0001-95', '123.456', 'Loja Um Ltda', 'Loja Um', 'Rua A', 'Sala 1',
  'Centro', '01000-000', '(11) 3333-4444', 'loja@example.com', 10, '9511', 2.5, 1.5, 3);
)";

TdadosFilial LoadBranch(int branch) {
  DbConnection connection;
  Query query(connection);
  // LoadBranchData runs on the query it is given, bound here to a new connection for each load.
  return LoadBranchData(branch, query);
}

TEST(RpsBranchLoaderTest, CopiesTheBranchWithItsMunicipalityAndSpecialRegime) {
  TestDatabase db;
  db.Exec(kBranch);
  const TdadosFilial b = LoadBranch(1);
  const struct {
    const char* field;
    std::string actual, expected;
  } texts[] = {
      {"ID", b.ID, "1"},
      {"CD_MUNICIPIO_IBGE", b.CD_MUNICIPIO_IBGE, "3550308"},
      {"CEP", b.CEP, "01000000"},
      {"CGC", b.CGC, "12345678000195"},
      {"INSC_MUNI", b.INSC_MUNI, "123456"},
      {"TEL", b.TEL, "(11) 3333-4444"},
      {"UF", b.UF, "SP"},
      {"BAIRRO", b.BAIRRO, "Centro"},
      {"EMAIL", b.EMAIL, "loja@example.com"},
      {"COMPLEMENTO", b.COMPLEMENTO, "Sala 1"},
      {"END_FILIAL", b.END_FILIAL, "Rua A"},
      {"DS_CID", b.DS_CID, "Sao Paulo"},
      {"NM_FANT", b.NM_FANT, "Loja Um"},
      {"RZ_FILIAL", b.RZ_FILIAL, "Loja Um Ltda"},
      {"CNAE", b.CNAE, "9511"},
      {"CD_TRIB_MUNICIPIO", b.CD_TRIB_MUNICIPIO, ""},
  };
  // Codes lose their punctuation while TEL keeps it; CD_MUNICIPIO_IBGE is the municipality's
  // 355.0308 without the dot, not the city row's own 9.
  for (const auto& c : texts) EXPECT_EQ(c.actual, c.expected) << c.field;
  EXPECT_DOUBLE_EQ(b.PERC_ISS, 2.5);
  EXPECT_DOUBLE_EQ(b.PERC_IR, 1.5);
  // Nothing seeded gives CD_UF_IBGE, so it reads 0.
  EXPECT_EQ(b.CD_UF_IBGE, 0);
  EXPECT_EQ(b.REGIME_TRIBUTARIO, 3);
  EXPECT_EQ(b.NFSE_REGIME_ESP_TRIBUTACAO, 12);  // no branch parameter

  // Once the branch parameter exists, its 5 replaces the 12 used without one.
  db.Exec("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES "
          "(1, 1, 'NFSE_REGIME_ESP_TRIBUTACAO', '5'), (1, 1, 'NFSE_INTEGRADOR', '1');");
  EXPECT_EQ(LoadBranch(1).NFSE_REGIME_ESP_TRIBUTACAO, 5);
}

TEST(RpsBranchLoaderTest, BranchNotFoundGivesAnEmptyRecordWithItsCode) {
  TestDatabase db;
  db.Exec(kBranch);
  // Branch 2 does not exist; branch 3 has no city, which the loader requires.
  db.Exec("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, PERC_ISS) "
          "VALUES (1, 3, 'Sem cidade', 2);");
  // Both yield a record holding only the requested ID, with empty texts and zeros, including a
  // special regime of 0 rather than the 12 a found branch gets.
  for (int branch : {2, 3}) {
    const TdadosFilial b = LoadBranch(branch);
    EXPECT_EQ(b.ID, std::to_string(branch));
    EXPECT_EQ(b.CD_MUNICIPIO_IBGE, "") << branch;
    EXPECT_EQ(b.RZ_FILIAL, "") << branch;
    EXPECT_DOUBLE_EQ(b.PERC_ISS, 0) << branch;
    EXPECT_EQ(b.NFSE_REGIME_ESP_TRIBUTACAO, 0) << branch;
  }
}

TEST(RpsBranchListTest, ListsEveryBranchUnderData) {
  const struct {
    const char* fixture;
    size_t rows;
  } cases[] = {
      {"", 0},
      {"INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, CGC, BAIRRO, TEL) VALUES "
       "(1, 1, 'Loja Um', '123', 'Centro', '11'), (2, 5, 'Loja Cinco', '456', 'Norte', '22');",
       2},
  };
  for (const auto& c : cases) {
    // A new TestDatabase per case lets the empty fixture give an empty list.
    TestDatabase db;
    db.Exec(c.fixture);
    // The answer is an object whose only key is data, an array even when empty, and each row
    // carries the five listed columns.
    const std::string text = TRpsDaoCore::DMgetFilias();
    const nlohmann::json json = nlohmann::json::parse(text);
    ASSERT_TRUE(json.is_object()) << text;
    EXPECT_EQ(json.size(), 1u) << text;
    ASSERT_TRUE(json.contains("data")) << text;
    ASSERT_TRUE(json["data"].is_array()) << text;
    ASSERT_EQ(json["data"].size(), c.rows) << text;
    for (const nlohmann::json& row : json["data"])
      for (const char* column : {"CD_FILIAL", "NM_FANT", "CGC", "BAIRRO", "TEL"})
        EXPECT_TRUE(row.contains(column)) << column << " in " << text;
  }
}

}  // namespace
}  // namespace morvik
