// Conversion of pending point-of-sale coupons into RPS rows, on temporary SQLite databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/failed_coupons.h"
#include "data/rps_dao_core.h"
#include "service/log_testing.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TempDir;
using testing::TestDatabase;

// Branch 1 in city 10 (municipality 3550308), one customer (7) living in city 20 (3509502),
// products 500 (PIS 1%, COFINS 3%) and 501 (no tax row), and the global conversion keys.
constexpr const char* kBase = R"(
INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_MUNICIPIO_IBGE, CD_UF_IBGE, CD_IBGE) VALUES
  (10, 'Sao Paulo', 'SP', '3550308', 35, 3550308),
  (20, 'Campinas', 'SP', '3509502', 35, 3509502),
  (30, 'Sem Codigo', 'SP', NULL, NULL, NULL);
INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (100, '3550308');
INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (10, 100);
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, INSC_MUNI, RZ_FILIAL, NM_FANT, END_FILILAL,
  COMPLEMENTO, BAIRRO, CEP, TEL, EMAIL, CD_CID, CNAE, PERC_ISS, PERC_IR, REGIME_TRIBUTARIO)
  VALUES (1, 1, '12.345.678/0001-95', '123.456', 'Loja Um Ltda', 'Loja Um', 'Rua A', 'Sala 1',
  'Centro', '01000-000', '1133334444', 'loja@example.com', 10, '9511', 2, 0, 1);
INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) VALUES (0, 'RPS_SERIE', '1'),
  (0, 'RPS_CD_MOV_OP', '5');
INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD, NR_SERV) VALUES
  (1, 500, 'Instalacao', '14.01'), (1, 501, 'Manutencao', '14.02');
INSERT INTO UFD_EST_PROD_TRIB (CD_EMP, CD_PROD, PERC_PIS, PERC_COFINS, TP_LISTA)
  VALUES (1, 500, 1, 3, 'P');
INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF, END_CLI, NUMERO, COMPLEMENTO, BAIRRO, CEP,
  TEL, EMAIL, CD_CID) VALUES (1, 7, 'Cliente Sete', '123.456.789-09', 'Rua B', '10', 'ap 2',
  'Jardim', '02000-000', '11999998888', 'cliente@example.com', 20);
)";

// A type-7 coupon of branch 1, terminal `cx`, control `ctr`, customer `cli` (SQL text).
std::string Coupon(int cx, int ctr, const std::string& cli = "7", double total = 150) {
  // The text goes into SQL unquoted, so callers pass "NULL" or a number to test a missing or
  // unknown customer. std::to_string(double) writes six decimals, e.g. 150 becomes "150.000000",
  // which SQLite still reads as a number.
  return "INSERT INTO PDV_CUPOM_NAO_FISCAL (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, "
         "TP_CUPOM_NAO_FISCAL, DT_CUPOM, CD_CLI, CD_USU, VLR_TOT_CUPOM) VALUES (1, 1, " +
         std::to_string(cx) + ", " + std::to_string(ctr) + ", 7, '2021-05-03 10:00:00.000', " +
         cli + ", 3, " + std::to_string(total) + ");";
}

std::string Line(int cx, int ctr, int product, double total) {
  // A single item of the coupon with quantity 1, unit price equal to `total` and no discount, so
  // the line is worth exactly `total`. The coupon rows are matched on company 1, branch 1,
  // terminal and control.
  return "INSERT INTO PDV_CUPOM_NAO_FISCAL_EST_RPS_IT (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, "
         "CD_PROD, QT_IT, VLR_UNITARIO, VLR_DESCONTO, VLR_TOTAL) VALUES (1, 1, " +
         std::to_string(cx) + ", " + std::to_string(ctr) + ", " + std::to_string(product) +
         ", 1, " + std::to_string(total) + ", 0, " + std::to_string(total) + ");";
}

std::string Wrapped(const std::string& cause) {
  // The exact text that conversion errors carry around their cause; tests compare whole messages
  // against it.
  return "ERRO AO INSERIR RPS [ " + cause + " ]";
}

// The message of the conversion's failure, or "" when it succeeded.
std::string Convert() {
  // Any std::exception becomes its message, and "" stands for success. A comparison with ""
  // therefore also checks that nothing was thrown.
  try {
    TRpsDaoCore::insertRpsPendentes();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class RpsGenerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The failed-coupon memory lives for the whole process, so it is cleared here. Otherwise a
    // coupon remembered in an earlier test would change which coupon this test converts.
    FailedCoupons::Process().Clear();
    // Logging is pointed at this test's own folder before any conversion runs, so LogText sees
    // only this test's lines.
    SetLogFolderForTesting(LogFolder());
    NewDatabase();
  }
  // An empty path stops logging into this fixture's temporary directory once the test is over.
  void TearDown() override { SetLogFolderForTesting({}); }

  // Replaces the database by a fresh one holding the base fixture (one per case of a table).
  TestDatabase& NewDatabase() {
    // The old database is destroyed before the new one is built, so at most one exists at a time.
    database_.reset();
    database_.emplace();
    database_->Exec(kBase);
    return *database_;
  }

  const TestDatabase& db() const { return *database_; }
  std::filesystem::path LogFolder() const { return logDir_ / "log"; }
  // Everything the log files hold.
  std::string LogText() const {
    std::string text;
    // A missing folder means nothing was logged yet. The result is "", which
    // NoPendingCouponWritesAndLogsNothing depends on.
    if (!std::filesystem::exists(LogFolder())) return text;
    // Directory order is unspecified, so the files may be joined in any order. Callers only search
    // the text with find, so the order does not matter.
    for (const auto& entry : std::filesystem::directory_iterator(LogFolder()))
      text += testing::ReadFile(entry.path());
    return text;
  }
  // std::stod throws when the value is not numeric, which fails the test rather than comparing
  // garbage.
  double Number(const std::string& sql) const { return std::stod(db().Scalar(sql)); }
  std::string Count(const std::string& table) const {
    // The count comes back as text, so callers compare it with strings such as "1".
    return db().Scalar("SELECT COUNT(*) FROM " + table);
  }

  TempDir logDir_{"morvik-gen-log"};
  std::optional<TestDatabase> database_;
};

// The new value is one more than the highest existing ID over all branches: an RPS with ID 41 in
// branch 9 makes branch 1's new RPS 42. That value is stored as ID and NUM_RPS, and as ID and
// RPS_ID of every line.
TEST_F(RpsGenerationTest, RpsIdNumberAndLineIdsShareOneValueThatEveryReaderJoinFinds) {
  const struct {
    const char* existing;  // RPS rows already present (other branches count too)
    const char* expected;  // the new RPS's ID and number
  } cases[] = {
      {"", "1"},
      {"INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, STATUS) VALUES (41, 1, 9, 41, 1);",
       "42"},
  };
  for (const auto& c : cases) {
    // A fresh database per case keeps the numbering of one case from leaking into the next.
    TestDatabase& db = NewDatabase();
    db.Exec(std::string(c.existing) + Coupon(1, 1000) + Line(1, 1000, 500, 50) +
            Line(1, 1000, 500, 60) + Line(1, 1000, 501, 40));
    ASSERT_EQ(Convert(), "") << c.existing;
    const std::string n = c.expected;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS WHERE ID = " + n + " AND NUM_RPS = " + n +
                        " AND CD_FILIAL = 1 AND STATUS = 0"),
              "1")
        << c.existing;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS_IT WHERE ID = " + n + " AND RPS_ID = " + n),
              "3")
        << c.existing;
    // Readers join lines to the RPS in three different ways. All three must find the 3 lines, so
    // ID, NUM_RPS and the lines' ID and RPS_ID must agree.
    const char* joins[] = {
        "I.RPS_ID = A.ID AND I.CD_FILIAL = A.CD_FILIAL AND I.CD_EMP = A.CD_EMP",  // loader
        "I.RPS_ID = A.NUM_RPS AND I.CD_FILIAL = A.CD_FILIAL",                     // listing
        "I.ID = A.ID AND I.CD_FILIAL = A.CD_FILIAL",                              // dashboard
    };
    for (const char* join : joins)
      EXPECT_EQ(db.Scalar(std::string("SELECT COUNT(*) FROM EST_RPS A JOIN EST_RPS_IT I ON ") +
                          join + " WHERE A.ID = " + n),
                "3")
          << join;
    // The link row ties the coupon to the RPS, e.g. "42/42/1" for the second case.
    EXPECT_EQ(db.Scalar("SELECT RPS_GERADO || '/' || RPS_ID || '/' || CD_EMP FROM "
                        "PDV_CUPOM_NAO_FISCAL_EST_RPS WHERE CD_CTR = 1000 AND CD_CX = 1"),
              n + "/" + n + "/1");
    // Converted: the next pass finds nothing.
    EXPECT_EQ(Convert(), "");
    // Branch 1 still has a single RPS. The pre-existing RPS of branch 9 is excluded by the branch
    // filter.
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS WHERE CD_FILIAL = 1"), "1");
  }
}

TEST_F(RpsGenerationTest, WritesTheCouponCustomerAndBranchValues) {
  // In the expected values, the branch's CNPJ, municipal registration and CEP lose their
  // punctuation. The customer's CPF is kept as stored, and the customer municipality and city come
  // from the customer's city 20. The provider number is "0" and the provider e-mail is empty even
  // though the branch has one.
  db().Exec(Coupon(1, 1000) + Line(1, 1000, 500, 150));
  ASSERT_EQ(Convert(), "");
  const struct {
    const char* column;
    const char* expected;
  } cases[] = {
      {"CD_EMP", "1"},
      {"TP_RPS", "1"},
      {"SERIE_RPS", "1"},
      {"CD_NT_OP_SERVICO", "1"},
      {"REG_ESP_TRIB", "12"},
      {"VLR_SERVICOS", "150.0"},
      {"VLR_LIQUIDO_NFSE", "150.0"},
      {"CNPJ_TOMADOR", "123.456.789-09"},
      {"RZ_TOMADOR", "Cliente Sete"},
      {"CD_MUN_TOMADOR", "3509502"},
      {"CIDADE_TOMADOR", "Campinas"},
      {"TEL_TOMADOR", "11999998888"},
      {"EMAIL_TOMADOR", "cliente@example.com"},
      {"CNPJ_PRESTADOR", "12345678000195"},
      {"INSC_MUN_PRESTADOR", "123456"},
      {"END_PRESTADOR", "Rua A"},
      {"NR_PRESTADOR", "0"},
      {"CEP_PRESTADOR", "01000000"},
      {"RZ_PRESTADOR", "Loja Um Ltda"},
      {"EMAIL_PRESTADOR", ""},
      {"CIDADE_PRESTADOR", "Sao Paulo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(db().Scalar(std::string("SELECT ") + c.column + " FROM EST_RPS"), c.expected)
        << c.column;
  // Each line takes its description and service item from EST_PROD and the CNAE from the branch.
  // Reals come back as text such as "150.0".
  EXPECT_EQ(db().Scalar("SELECT DESC_SERVICO || '/' || ITEM_LISTA_SERVICO || '/' || CD_CNAE || "
                       "'/' || CD_PROD || '/' || QTD_SERV || '/' || VLR_TOTAL || '/' || "
                       "SERV_TRIBUTAVEL FROM EST_RPS_IT"),
            "Instalacao/14.01/9511/500/1.0/150.0/1");
  const std::string log = LogText();
  // The expected log text keeps the double spaces and CRLF pairs exactly, because find matches
  // them literally.
  EXPECT_NE(log.find("Rps encontrado  inserindo dados  FILIAL  1 - CTR 1000"), std::string::npos);
  EXPECT_NE(log.find("Inserindo RPS com os parametros: \r\n     ->  PARAMETRO ID VALOR -: 1\r\n"
                     "     ->  PARAMETRO CD_EMP VALOR -: 1"),
            std::string::npos);
  EXPECT_NE(log.find("Rps  inserido dados  FILIAL  1 - id1"), std::string::npos);
}

// Worked examples: 150 at PERC_ISS 2 gives VLR_ISS 3, and 200 at PERC_IR 1.5 gives VLR_IR 3.
// PERC_ALQ_ISS repeats the branch's PERC_ISS.
TEST_F(RpsGenerationTest, IssAndIrFollowTheBranchRates) {
  const struct {
    double percIss, percIr, total;
    double vlrIss, percAlqIss, vlrIr;
  } cases[] = {
      {2, 0, 150, 3, 2, 0},
      {0, 0, 150, 0, 0, 0},
      {0, 1.5, 200, 0, 0, 3},
  };
  for (const auto& c : cases) {
    TestDatabase& db = NewDatabase();
    db.Exec("UPDATE PRC_FILIAL SET PERC_ISS = " + std::to_string(c.percIss) +
            ", PERC_IR = " + std::to_string(c.percIr) + ";" + Coupon(1, 1000, "7", c.total) +
            Line(1, 1000, 500, c.total));
    ASSERT_EQ(Convert(), "");
    // Labels each failing assertion with the case's inputs.
    const std::string input = "PERC_ISS " + std::to_string(c.percIss) + " PERC_IR " +
                              std::to_string(c.percIr) + " total " + std::to_string(c.total);
    EXPECT_DOUBLE_EQ(std::stod(db.Scalar("SELECT VLR_ISS FROM EST_RPS")), c.vlrIss) << input;
    EXPECT_DOUBLE_EQ(std::stod(db.Scalar("SELECT PERC_ALQ_ISS FROM EST_RPS")), c.percAlqIss)
        << input;
    EXPECT_DOUBLE_EQ(std::stod(db.Scalar("SELECT VLR_IR FROM EST_RPS")), c.vlrIr) << input;
  }
}

// Every case matches round-half-to-even at two decimals: 0.125 becomes 0.12, 0.375 becomes 0.38,
// 0.135 becomes 0.14 and 0.405 becomes 0.40.
TEST_F(RpsGenerationTest, SummedPisAndCofinsAreRoundedTheAbntWay) {
  // Product 500 has PIS 1% and COFINS 3%; product 501 has no tax row (0).
  const struct {
    std::vector<std::pair<int, double>> lines;  // product, total
    double pis, cofins;
  } cases[] = {
      {{{500, 12.5}}, 0.12, 0.38},                // 0.125 -> 0.12, 0.375 -> 0.38
      {{{500, 13.5}}, 0.14, 0.40},                // 0.135 -> 0.14, 0.405 -> 0.40
      {{{500, 10}, {500, 2.5}}, 0.12, 0.38},      // the sum is rounded, not each line
      {{{500, 10}, {501, 2.5}}, 0.10, 0.30},      // no tax row: 0
  };
  for (const auto& c : cases) {
    TestDatabase& db = NewDatabase();
    std::string fixture = Coupon(1, 1000);
    std::string input;
    // Builds the coupon's lines and a readable "product:total" label for failure messages.
    for (const auto& [product, total] : c.lines) {
      fixture += Line(1, 1000, product, total);
      input += std::to_string(product) + ":" + std::to_string(total) + " ";
    }
    db.Exec(fixture);
    ASSERT_EQ(Convert(), "") << input;
    EXPECT_DOUBLE_EQ(std::stod(db.Scalar("SELECT VLR_PIS FROM EST_RPS")), c.pis) << input;
    EXPECT_DOUBLE_EQ(std::stod(db.Scalar("SELECT VLR_COFINS FROM EST_RPS")), c.cofins) << input;
  }
}

// Two cases fall back to the branch's municipality 3550308: a customer with no city, and a city
// with no IBGE code (city 30). Those customers keep their name, CPF, phone and city columns. Only
// a NULL or unknown customer (99) writes them as NULL.
TEST_F(RpsGenerationTest, CustomerWithoutMunicipalityTakesTheBranchMunicipality) {
  const struct {
    const char* fixture;
    const char* customer;  // CD_CLI of the coupon
    const char* expected;
    bool customerNull;     // the customer columns are written as NULL
  } cases[] = {
      {"", "7", "3509502", false},
      {"UPDATE RC_CLI SET CD_CID = NULL;", "7", "3550308", false},
      {"UPDATE RC_CLI SET CD_CID = 30;", "7", "3550308", false},
      {"", "NULL", "3550308", true},
      {"", "99", "3550308", true},
  };
  for (const auto& c : cases) {
    TestDatabase& db = NewDatabase();
    db.Exec(std::string(c.fixture) + Coupon(1, 1000, c.customer) + Line(1, 1000, 500, 150));
    const std::string input = std::string(c.fixture) + " customer " + c.customer;
    ASSERT_EQ(Convert(), "") << input;
    EXPECT_EQ(db.Scalar("SELECT CD_MUN_TOMADOR FROM EST_RPS"), c.expected) << input;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS WHERE RZ_TOMADOR IS NULL AND "
                        "CNPJ_TOMADOR IS NULL AND TEL_TOMADOR IS NULL AND CIDADE_TOMADOR IS NULL"),
              c.customerNull ? "1" : "0")
        << input;
  }
}

TEST_F(RpsGenerationTest, LinkNamingADeletedRpsIsUpdatedNotDuplicated) {
  // The existing link row names RPS 99, which does not exist; the only RPS is ID 5 of branch 2.
  // Conversion creates RPS 6 and rewrites that link's RPS_GERADO to 6 instead of adding a second
  // link. RPS_ID keeps its old 99.
  db().Exec(Coupon(1, 1000) + Line(1, 1000, 500, 150) +
           "INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, STATUS) "
           "VALUES (5, 1, 2, 5, 0);"
           "INSERT INTO PDV_CUPOM_NAO_FISCAL_EST_RPS (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, "
           "RPS_GERADO, RPS_ID) VALUES (1, 1, 1, 1000, 99, 99);");
  ASSERT_EQ(Convert(), "");
  EXPECT_EQ(Count("PDV_CUPOM_NAO_FISCAL_EST_RPS"), "1");
  EXPECT_EQ(db().Scalar("SELECT RPS_GERADO || '/' || RPS_ID FROM PDV_CUPOM_NAO_FISCAL_EST_RPS"),
            "6/99");
  EXPECT_EQ(db().Scalar("SELECT COUNT(*) FROM EST_RPS WHERE ID = 6 AND CD_FILIAL = 1"), "1");
}

TEST_F(RpsGenerationTest, SeriesWithoutDigitRollsBackEverything) {
  // Series 'A' has no digit. The pass fails, and no RPS, line or link survives.
  db().Exec("UPDATE EST_RPS_CONFIG SET VALOR = 'A' WHERE PARAM = 'RPS_SERIE';" + Coupon(1, 1000) +
           Line(1, 1000, 500, 150));
  EXPECT_EQ(Convert(), Wrapped("A serie informada no RPS e invalida"));
  EXPECT_EQ(Count("EST_RPS"), "0");
  EXPECT_EQ(Count("EST_RPS_IT"), "0");
  EXPECT_EQ(Count("PDV_CUPOM_NAO_FISCAL_EST_RPS"), "0");
  // The failure is still logged, with the SQL header that precedes the parameter dump.
  EXPECT_NE(LogText().find(" erro ao inserir Rps  inserido dados  FILIAL  1 - SQL : \r\n"),
            std::string::npos);
}

TEST_F(RpsGenerationTest, FailureAfterTheRpsInsertRollsBackTheRpsToo) {
  // The RPS number is taken: the insert fails after the parameter dump was logged.
  db().Exec(Coupon(1, 1000) + Line(1, 1000, 500, 150) +
           "INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS) VALUES (1, 1, 9, NULL);");
  const std::string message = Convert();
  EXPECT_EQ(message.rfind("ERRO AO INSERIR RPS [ ", 0), 0u) << message;
  // Only the pre-existing row is left, so the partial work was rolled back.
  EXPECT_EQ(Count("EST_RPS"), "1");
  EXPECT_EQ(Count("EST_RPS_IT"), "0");
  EXPECT_EQ(Count("PDV_CUPOM_NAO_FISCAL_EST_RPS"), "0");
  EXPECT_NE(LogText().find(" erro ao inserir Rps  inserido dados  FILIAL  1 - SQL : \r\n"
                           "     ->  PARAMETRO ID VALOR -: 1"),
            std::string::npos);
}

TEST_F(RpsGenerationTest, MissingSeriesKeyGivesSeriesOne) {
  // With no RPS_SERIE row at all, the series defaults to 1.
  db().Exec("DELETE FROM EST_RPS_CONFIG WHERE PARAM = 'RPS_SERIE';" + Coupon(1, 1000) +
           Line(1, 1000, 500, 150));
  ASSERT_EQ(Convert(), "");
  EXPECT_EQ(db().Scalar("SELECT SERIE_RPS FROM EST_RPS"), "1");
}

TEST_F(RpsGenerationTest, RepeatedGlobalKeysDoNotRepeatLines) {
  // Branch-specific copies of the global keys must not multiply the lines. Two lines remain, and
  // PIS is 12.5 x 1% + 10 x 1% = 0.225, which rounds to 0.22.
  db().Exec("INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) VALUES (1, 'RPS_SERIE', '1'),"
           " (2, 'RPS_SERIE', '1'), (1, 'RPS_CD_MOV_OP', '5'), (3, 'RPS_CD_MOV_OP', '6');" +
           Coupon(1, 1000) + Line(1, 1000, 500, 12.5) + Line(1, 1000, 500, 10));
  ASSERT_EQ(Convert(), "");
  EXPECT_EQ(Count("EST_RPS_IT"), "2");
  EXPECT_DOUBLE_EQ(Number("SELECT VLR_PIS FROM EST_RPS"), 0.22);
}

TEST_F(RpsGenerationTest, CouponThatKeepsFailingDoesNotBlockTheNextOne) {
  // Coupon 1000 comes first, but its only line has no product row: it can never convert.
  db().Exec(Coupon(1, 1000) + Line(1, 1000, 777, 10) + Coupon(1, 1001) + Line(1, 1001, 500, 150));
  const std::string invalid = Wrapped("A serie informada no RPS e invalida");
  // The first pass tries coupon 1000 and fails with this message.
  EXPECT_EQ(Convert(), invalid);
  // The memory of that failure makes the next pass skip 1000 and convert 1001.
  EXPECT_EQ(Convert(), "");
  EXPECT_EQ(db().Scalar("SELECT CD_CTR FROM PDV_CUPOM_NAO_FISCAL_EST_RPS"), "1001");
  // Only the failing coupon is left: it is still retried.
  EXPECT_EQ(Convert(), invalid);
  EXPECT_EQ(Count("EST_RPS"), "1");
}

// None of the three coupons qualifies: one has type 1, one has no lines, and one already has a
// link row. No log folder is created, so LogText returns "".
TEST_F(RpsGenerationTest, NoPendingCouponWritesAndLogsNothing) {
  // A coupon of another type, one without lines, and one already converted.
  db().Exec("INSERT INTO PDV_CUPOM_NAO_FISCAL (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, "
           "TP_CUPOM_NAO_FISCAL, VLR_TOT_CUPOM) VALUES (1, 1, 1, 2000, 1, 10);" +
           Line(1, 2000, 500, 10) + Coupon(1, 2001) + Coupon(1, 2002) + Line(1, 2002, 500, 10) +
           "INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS) VALUES (8, 1, 1, 8);"
           "INSERT INTO PDV_CUPOM_NAO_FISCAL_EST_RPS (CD_EMP, CD_FILIAL, CD_CX, CD_CTR, "
           "RPS_GERADO, RPS_ID) VALUES (1, 1, 1, 2002, 8, 8);");
  EXPECT_EQ(Convert(), "");
  EXPECT_EQ(Count("EST_RPS"), "1");
  EXPECT_EQ(Count("EST_RPS_IT"), "0");
  EXPECT_EQ(Count("PDV_CUPOM_NAO_FISCAL_EST_RPS"), "1");
  EXPECT_EQ(LogText(), "");
}

TEST_F(RpsGenerationTest, OnePassConvertsExactlyOneOfTwelveCouponsTheFirstByKey) {
  // Coupons are inserted in descending control order over terminals i % 3 + 1, so the pick cannot
  // depend on insertion order. Control 3001 sits on terminal 2 and still loses to 3003 on terminal
  // 1, so terminal is compared before control.
  std::string fixture;
  for (int i = 12; i >= 1; --i)
    fixture += Coupon(i % 3 + 1, 3000 + i) + Line(i % 3 + 1, 3000 + i, 500, 10);
  db().Exec(fixture);
  ASSERT_EQ(Convert(), "");
  EXPECT_EQ(Count("EST_RPS"), "1");
  EXPECT_EQ(Count("PDV_CUPOM_NAO_FISCAL_EST_RPS"), "1");
  // Terminal 1 holds controls 3003, 3006, 3009, 3012.
  EXPECT_EQ(db().Scalar("SELECT CD_CX || '/' || CD_CTR FROM PDV_CUPOM_NAO_FISCAL_EST_RPS"),
            "1/3003");
}

TEST(FailedCouponsTest, ForgetsCouponsThatAreNoLongerOffered) {
  // The keys differ only in their last two members, enough to tell the candidates apart.
  const CouponKey a{1, 1, 1}, b{1, 1, 2}, c{1, 2, 1};
  FailedCoupons memory;
  memory.Remember(a);
  memory.Remember(c);
  // Pick forgets remembered keys that are not among the candidates. c is dropped, while a is kept
  // and skipped, so index 1 (b) is returned.
  EXPECT_EQ(memory.Pick({a, b}), 1);
  EXPECT_TRUE(memory.Contains(a));
  EXPECT_FALSE(memory.Contains(c));
}

// Pick returns the index of the first candidate not remembered. When every candidate is
// remembered, it clears the memory and returns 0. With no candidates it returns -1 and forgets
// nothing; b stays remembered.
TEST(FailedCouponsTest, PicksTheFirstCandidateThatHasNotFailedElseClearsAndTakesTheFirst) {
  const CouponKey a{1, 1, 1}, b{1, 1, 2}, c{1, 2, 1};
  const struct {
    std::vector<CouponKey> failed;
    std::vector<CouponKey> candidates;
    int expected;
    bool clearedAfter;
  } cases[] = {
      {{}, {a, b, c}, 0, false},
      {{a}, {a, b, c}, 1, false},
      {{a, b}, {a, b, c}, 2, false},
      {{a, b, c}, {a, b, c}, 0, true},
      {{b}, {}, -1, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A fresh memory per case, so one case's failures cannot carry over.
    FailedCoupons memory;
    for (const CouponKey& k : cases[i].failed) memory.Remember(k);
    EXPECT_EQ(memory.Pick(cases[i].candidates), cases[i].expected) << "case " << i;
    const bool remembered = std::all_of(cases[i].failed.begin(), cases[i].failed.end(),
                                        [&](const CouponKey& k) { return memory.Contains(k); });
    EXPECT_EQ(remembered, !cases[i].clearedAfter) << "case " << i;
  }
}

}  // namespace
}  // namespace morvik
