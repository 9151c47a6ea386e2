// Loading an RPS with its lines and branch data into the model, on temporary SQLite databases.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/rps_dao_core.h"
#include "data/rps_model.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;

// Branch 1 (municipality 3550308, PERC_ISS 0) and its RPS 7 with two lines and a validation
// row. The customer has neither phone nor e-mail; the RPS names no issuer city.
constexpr const char* kFixture = R"(
INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_MUNICIPIO_IBGE) VALUES (10, 'Sao Paulo', 'SP', '1');
INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (100, '3550308');
INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (10, 100);
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, TEL, EMAIL, CD_CID, PERC_ISS)
  VALUES (1, 1, '12345678000195', '1133334444', 'loja@example.com', 10, 0);
INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, DT_COMP, DT_EMIS, TP_RPS, NUM_RPS, SERIE_RPS, STATUS,
  VLR_SERVICOS, VLR_DEDUCOES, VLR_PIS, VLR_COFINS, VLR_INSS, VLR_IR, VLR_CSLL, VLR_ISS_RET,
  VLR_OTR_RETENCOES, VLR_DESC_INCONDICIONADO, VLR_DESC_CONDICIONADO, PERC_ALQ_ISS,
  CNPJ_TOMADOR, RZ_TOMADOR, END_TOMADOR, NR_TOMADOR, CPL_TOMADOR, BAIRRO_TOMADOR,
  CD_MUN_TOMADOR, UF_TOMADOR, CEP_TOMADOR, CIDADE_TOMADOR, CNPJ_PRESTADOR, INSC_MUN_PRESTADOR,
  END_PRESTADOR, NR_PRESTADOR, BAIRRO_PRESTADOR, UF_PRESTADOR, CEP_PRESTADOR, RZ_PRESTADOR)
  VALUES (7, 1, 1, '2021-05-02 08:00:00.000', '2021-05-03 10:20:30.000', 1, 7, 3, 0,
  33.33, 1.5, 0.12, 0.38, 0.5, 0.25, 0.75, 0, 2.5, 1.25, 0.5, 5,
  '12345678909', 'Cliente Sete', 'Rua B', '10', 'ap 2', 'Jardim',
  '3509502', 'SP', '02000-000', 'Campinas', '12.345.678/0001-95', '123.456',
  'Rua A', '0', 'Centro', 'SP', '01000-000', 'Loja Um Ltda');
INSERT INTO EST_RPS_IT (ID, RPS_ID, CD_EMP, CD_FILIAL, CD_CNAE, CD_TRIB_MUNICIPIO, DESC_SERVICO,
  ITEM_LISTA_SERVICO, QTD_SERV, SERV_TRIBUTAVEL, VLR_DESCONTO, VLR_TOTAL, VLR_UNITARIO, CD_PROD)
  VALUES (7, 7, 1, 1, '9511', '0107', 'Instalacao de equipamentos xyz', '14.01', 2.5, 1, 0.5,
  20, 8.2, 500),
  (7, 7, 1, 1, '9511', '0107', 'Manutenção', '14.02', 1, 1, 0, 13.33, 13.33, 501);
INSERT INTO EST_RPS_NFSE_VALID (CD_EMP, CD_FILIAL, RPS_ID, INDENTIFICACAO, CODIGO_VERIFICACAO,
  CHAVE_ACESSO, STATUS) VALUES (1, 1, 7, 'NFSE-1', 'ABC123', 'CHAVE-9', 1);
)";

// The unique_ptr keeps the loaded model alive after this helper returns.
std::unique_ptr<TRpsModel> Load(int id = 7, int branch = 1) {
  auto model = std::make_unique<TRpsModel>();
  TRpsDaoCore::setRpsModel(model.get(), id, branch);
  return model;
}

// A null model is passed on purpose. A found RPS still loads without error, so only lookup
// failures produce a message.
std::string LoadFailure(int id, int branch) {
  try {
    TRpsDaoCore::setRpsModel(nullptr, id, branch);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class RpsModelLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { NewDatabase(); }

  // Replaces the database by a fresh one holding the fixture (one per case of a table).
  TestDatabase& NewDatabase() {
    // The old database goes before the new one is built, so each case starts from the unchanged
    // fixture.
    database_.reset();
    database_.emplace();
    database_->Exec(kFixture);
    return *database_;
  }
  TestDatabase& db() { return *database_; }

  std::optional<TestDatabase> database_;
};

// In the expected values, the municipality comes from the municipality table's code 3550308, not
// the city's '1'. The customer's missing phone and e-mail take the branch's, and the missing
// issuer city takes the branch city's name. Discriminacao holds the last line's description, and
// the dates lose their milliseconds.
TEST_F(RpsModelLoadTest, FillsTheModelFromTheRpsRowItsLinesAndTheBranch) {
  TRpsModel m;
  TRpsDaoCore::setRpsModel(&m, 7, 1);
  const TDadosPrestador& p = m.DadosPrestador();
  const Ttomador& t = m.tomador();
  const struct {
    const char* field;
    std::string actual, expected;
  } texts[] = {
      {"codigoVerificacao", m.codigoVerificacao, "ABC123"},
      {"Indentificacao", m.Indentificacao, "NFSE-1"},
      {"ChaveAcesso", m.ChaveAcesso, "CHAVE-9"},
      {"Tipo", m.Tipo, "1"},
      {"Serie", m.Serie, "3"},
      {"Competencia", m.Competencia.IsoText(), "2021-05-02T08:00:00"},
      {"DataEmissao", m.DataEmissao.IsoText(), "2021-05-03T10:20:30"},
      {"Prestador.Cnpj", p.Cnpj, "12345678000195"},
      {"Prestador.cpf", p.cpf, ""},
      {"Prestador.InscricaoMunicipal", p.InscricaoMunicipal, "123456"},
      {"Prestador.Endereco", p.Endereco, "Rua A"},
      {"Prestador.Numero", p.Numero, "0"},
      {"Prestador.Bairro", p.Bairro, "Centro"},
      {"Prestador.CodigoMunicipio", p.CodigoMunicipio, "3550308"},
      {"Prestador.Uf", p.Uf, "SP"},
      {"Prestador.Email", p.Email, "loja@example.com"},
      {"Prestador.Telefone", p.Telefone, "1133334444"},
      {"Prestador.Cep", p.Cep, "01000000"},
      {"Prestador.RazaoSocial", p.RazaoSocial, "Loja Um Ltda"},
      {"Prestador.CidadeNome", p.CidadeNome, "Sao Paulo"},
      {"CodigoMunicipio", m.CodigoMunicipio, "3550308"},
      {"ExigibilidadeISS", m.ExigibilidadeISS, "1"},
      {"MunicipioIncidencia", m.MunicipioIncidencia, "3550308"},
      {"CodigoTributacaoMunicipio", m.CodigoTributacaoMunicipio, "0107"},
      {"tomador.Telefone", t.Telefone, "1133334444"},
      {"tomador.Email", t.Email, "loja@example.com"},
      {"tomador.cpf", t.cpf, "12345678909"},
      {"tomador.Cnpj", t.Cnpj, ""},
      {"tomador.RazaoSocial", t.RazaoSocial, "Cliente Sete"},
      {"tomador.Endereco", t.Endereco, "Rua B"},
      {"tomador.Numero", t.Numero, "10"},
      {"tomador.Bairro", t.Bairro, "Jardim"},
      {"tomador.CodigoMunicipio", t.CodigoMunicipio, "3509502"},
      {"tomador.Uf", t.Uf, "SP"},
      {"tomador.Cep", t.Cep, "02000000"},
      {"tomador.CidadeNome", t.CidadeNome, "Campinas"},
      {"tomador.complemento", t.complemento, "ap 2"},
      {"Discriminacao", m.Discriminacao, "Manutenção"},
  };
  for (const auto& c : texts) EXPECT_EQ(c.actual, c.expected) << c.field;

  const struct {
    const char* field;
    double actual, expected;
  } numbers[] = {
      {"IdGestao", double(m.IdGestao), 7},
      {"cdEmp", double(m.cdEmp), 1},
      {"cdFilial", double(m.cdFilial), 1},
      {"Numero", double(m.Numero), 7},
      {"ValorServicos", m.ValorServicos, 33.33},
      {"ValorDeducoes", m.ValorDeducoes, 1.5},
      {"ValorPis", m.ValorPis, 0.12},
      {"ValorCofins", m.ValorCofins, 0.38},
      {"ValorInss", m.ValorInss, 0.5},
      {"ValorIr", m.ValorIr, 0.25},
      {"ValorCsll", m.ValorCsll, 0.75},
      {"IssRetido", m.IssRetido, 2},
      {"OutrasRetencoes", m.OutrasRetencoes, 2.5},
      {"DescontoIncondicionado", m.DescontoIncondicionado, 1.25},
      {"DescontoCondicionado", m.DescontoCondicionado, 0.5},
      {"aliquotaInss", p.aliquotaInss, 5},
      {"ValorISS", m.ValorISS, 1.66},  // 33.33 x 5% = 1.6665, truncated
  };
  for (const auto& c : numbers) EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.field;

  ASSERT_EQ(m.getcountItens(), 2);
  // The quantity is cut to whole units: 2.5 becomes 2. ValorLiquido is the stored VLR_TOTAL of 20,
  // not 2.5 x 8.2 - 0.5.
  const TRpsItenServico& first = *m.ItensServico()[0];
  EXPECT_EQ(first.Descricao, "Instalacao de equipa");  // 30 characters cut to 20
  EXPECT_EQ(first.ItemListaServico, "14.01");
  EXPECT_EQ(first.CodigoCnae, "9511");
  EXPECT_EQ(first.Tributavel, 1);
  EXPECT_DOUBLE_EQ(first.Quantidade, 2);  // 2.5 in whole units
  EXPECT_DOUBLE_EQ(first.ValorUnitario, 8.2);
  EXPECT_DOUBLE_EQ(first.ValorDesconto, 0.5);
  EXPECT_DOUBLE_EQ(first.ValorLiquido, 20);
}

// The cut counts characters, not bytes. Twenty "ã" take 40 bytes in UTF-8, and the first case
// keeps the trailing space as its twentieth character.
TEST_F(RpsModelLoadTest, DescriptionIsCutAfterTwentyCharactersNeverInsideOne) {
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"Instalação elétrica residencial", "Instalação elétrica "},
      {"ããããããããããããããããããããããã", "ãããããããããããããããããããã"},
      {"Curta", "Curta"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Each case overwrites the column in both lines, so the same database serves every case.
    db().Exec(std::string("UPDATE EST_RPS_IT SET DESC_SERVICO = '") + c.stored + "';");
    const auto loaded = Load();
    const TRpsModel& m = *loaded;
    ASSERT_EQ(m.getcountItens(), 2) << c.stored;
    EXPECT_EQ(m.ItensServico()[0]->Descricao, c.expected) << c.stored;
  }
}

// Issuer: "12.345.678/0001-95" becomes 14 digits, so it is a CNPJ. Customer: "123.456.789-09" is
// 14 characters, so it stays a CNPJ with its punctuation, while the 13-character "1234567890123"
// counts as a CPF.
TEST_F(RpsModelLoadTest, IssuerAndCustomerIdentifiersGoToCpfOrCnpj) {
  const struct {
    const char* column;
    const char* stored;
    const char* cpf;
    const char* cnpj;
  } cases[] = {
      // Issuer: digits only, CPF when at most 11 digits.
      {"CNPJ_PRESTADOR", "12.345.678/0001-95", "", "12345678000195"},
      {"CNPJ_PRESTADOR", "123.456.789-09", "12345678909", ""},
      // Customer: as stored, CPF when at most 13 characters.
      {"CNPJ_TOMADOR", "123.456.789-09", "", "123.456.789-09"},
      {"CNPJ_TOMADOR", "12345678909", "12345678909", ""},
      {"CNPJ_TOMADOR", "12345678000195", "", "12345678000195"},
      {"CNPJ_TOMADOR", "1234567890123", "1234567890123", ""},
  };
  for (const auto& c : cases) {
    // Each case overwrites the same column, so no fresh database is needed.
    db().Exec(std::string("UPDATE EST_RPS SET ") + c.column + " = '" + c.stored + "';");
    const auto loaded = Load();
    const TRpsModel& m = *loaded;
    const bool issuer = std::string(c.column) == "CNPJ_PRESTADOR";
    EXPECT_EQ(issuer ? m.DadosPrestador().cpf : m.tomador().cpf, c.cpf) << c.stored;
    EXPECT_EQ(issuer ? m.DadosPrestador().Cnpj : m.tomador().Cnpj, c.cnpj) << c.stored;
  }
}

// A branch PERC_ISS of 3 replaces the row's 5: 33.33 x 3% = 0.9999, truncated to 0.99. A withheld
// ISS of 0 or NULL loads as 2, and 1 loads as 1. The RPS row's own phone, e-mail and issuer city
// win over the branch fallbacks.
TEST_F(RpsModelLoadTest, RatesWithheldIssAndContactFallbacks) {
  const struct {
    const char* fixture;
    double aliquota, valorIss, issRetido;
    const char* phone;
    const char* email;
    const char* city;
  } cases[] = {
      {"", 5, 1.66, 2, "1133334444", "loja@example.com", "Sao Paulo"},
      {"UPDATE PRC_FILIAL SET PERC_ISS = 3;", 3, 0.99, 2, "1133334444", "loja@example.com",
       "Sao Paulo"},
      {"UPDATE EST_RPS SET VLR_ISS_RET = NULL;", 5, 1.66, 2, "1133334444", "loja@example.com",
       "Sao Paulo"},
      {"UPDATE EST_RPS SET VLR_ISS_RET = 1;", 5, 1.66, 1, "1133334444", "loja@example.com",
       "Sao Paulo"},
      {"UPDATE EST_RPS SET TEL_TOMADOR = '11988887777', EMAIL_TOMADOR = 'c@example.com', "
       "CIDADE_PRESTADOR = 'Capital';",
       5, 1.66, 2, "11988887777", "c@example.com", "Capital"},
  };
  for (const auto& c : cases) {
    // These fixtures change the data, so each case starts from a fresh database.
    NewDatabase().Exec(c.fixture);
    const auto loaded = Load();
    const TRpsModel& m = *loaded;
    EXPECT_DOUBLE_EQ(m.DadosPrestador().aliquotaInss, c.aliquota) << c.fixture;
    EXPECT_DOUBLE_EQ(m.ValorISS, c.valorIss) << c.fixture;
    EXPECT_DOUBLE_EQ(m.IssRetido, c.issRetido) << c.fixture;
    EXPECT_EQ(m.tomador().Telefone, c.phone) << c.fixture;
    EXPECT_EQ(m.tomador().Email, c.email) << c.fixture;
    EXPECT_EQ(m.DadosPrestador().CidadeNome, c.city) << c.fixture;
  }
}

TEST_F(RpsModelLoadTest, ChoosesTheRpsByIdentifierOrAPendingOneOfTheBranch) {
  // RPS 7 is no longer pending (STATUS 1), and RPS 8 of the same branch is pending with one line.
  db().Exec("UPDATE EST_RPS SET STATUS = 1;"
           "INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, STATUS) VALUES (8, 1, 1, 8, 0);"
           "INSERT INTO EST_RPS_IT (ID, RPS_ID, CD_EMP, CD_FILIAL, DESC_SERVICO) "
           "VALUES (8, 8, 1, 1, 'Outro');");
  const struct {
    int id;
    int expected;
  } cases[] = {{7, 7}, {8, 8}, {0, 8}, {-1, 8}};
  // An ID above zero loads that RPS whatever its status. An ID of 0 or -1 loads the branch's
  // pending RPS, 8. The temporary model lives until the end of the full expression, so IdGestao is
  // read while it is still valid.
  for (const auto& c : cases) EXPECT_EQ(Load(c.id)->IdGestao, c.expected) << "ID " << c.id;
}

TEST_F(RpsModelLoadTest, ReportsAMissingRpsOrAnRpsWithoutLinesAsNoPendingRps) {
  // RPS 9 is pending but has no line, and RPS 7 gets STATUS 2 so it is not pending.
  db().Exec("INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, STATUS) VALUES (9, 1, 1, 9, 0);"
           "UPDATE EST_RPS SET STATUS = 2 WHERE ID = 7;");
  const struct {
    int id, branch;
    const char* expected;
  } cases[] = {
      {7, 1, ""},                        // found, into a temporary model
      {9, 1, "Nenhuma RPS pendente."},   // no line
      {0, 1, "Nenhuma RPS pendente."},   // the only pending RPS has no line
      {7, 2, "Nenhuma RPS pendente."},   // another branch
      {70, 1, "Nenhuma RPS pendente."},  // no such RPS
  };
  // An ID of 0 finds RPS 9 as the only pending one and then fails on its missing lines rather than
  // trying another RPS. Every failure carries the same message.
  for (const auto& c : cases)
    EXPECT_EQ(LoadFailure(c.id, c.branch), c.expected) << "ID " << c.id << " branch " << c.branch;
}

}  // namespace
}  // namespace morvik
