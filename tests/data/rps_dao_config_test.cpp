// Branch configuration against a temporary SQLite database: the branch parameter lookup, the
// parameter row, its writer, the branch by CNPJ, and the panel's mapper with its write-only
// secrets.
#include "data/rps_dao_config.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>
#include <nlohmann/json.hpp>

#include "data/data_set_to_json_array.h"
#include "data/odbc_error.h"
#include "data/rps_control_config.h"
#include "data/rps_model_config.h"
#include "service/rps_lib_util.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TestDatabase;
using Json = nlohmann::ordered_json;

// Parameter names of EST_RPS_CONFIG that Stored reads for a branch; a save may touch any of them.
const char* const kConfigParams[] = {"CD_MOV_OP",     "CD_TRIB_MUNICIPIO", "SERIE",
                                     "SENHA_WEBSERVER", "AMBIENTE",        "ULTIMO_LOTE_ENVIADO",
                                     "ENVIO_AUTO",    "USUARIO_PREFEITURA", "FRASE_SECRETA"};

// Branch 3 fully configured; branch 4 has a series of its own and no certificate.
void LoadBranches(const TestDatabase& db) {
  // Branch 3 has all nine parameters, a certificate and the simples nacional flag; branch 4 has
  // only SERIE; branch 0 holds RPS_SERIE, which no save of another branch may change.
  db.Exec(R"sql(
    INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_MUNICIPIO_IBGE, CD_UF_IBGE, CD_IBGE)
      VALUES (10, 'Curitiba', 'PR', '4106902', 41, 4106902);
    INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, INSC_MUNI, RZ_FILIAL, CD_CID, CNAE, PERC_ISS, PERC_IR)
      VALUES (1, 3, '12.345.678/0001-95', '998877', 'Loja 3', 10, '4751201', 2.5, 1.5),
             (1, 4, '98765432000110', '112233', 'Loja 4', 10, '4751202', 5, 0);
    INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) VALUES
      (3, 'CD_MOV_OP', '12'), (3, 'CD_TRIB_MUNICIPIO', '0107'), (3, 'SERIE', 'A'),
      (3, 'SENHA_WEBSERVER', 'senha-guardada'), (3, 'AMBIENTE', '2'),
      (3, 'ULTIMO_LOTE_ENVIADO', '41'), (3, 'ENVIO_AUTO', '0'),
      (3, 'USUARIO_PREFEITURA', 'usuario3'), (3, 'FRASE_SECRETA', 'frase-guardada'),
      (4, 'SERIE', 'Z'), (0, 'RPS_SERIE', '9');
    INSERT INTO EST_NF_NFE_LICENCAS (CD_FILIAL, ARQ_CERTIFICADO, PIN_CERT)
      VALUES (3, 'conteudo-do-pfx', 'pin-guardado');
    INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES
      (1, 3, 'FILIAL_OPTANTE_SIMPLES_NACIONAL', '1'), (1, 3, 'NFSE_INTEGRADOR', '1'),
      (1, 4, 'NFSE_INTEGRADOR', '0');
  )sql");
}

// Everything of a branch that a save may touch, by name.
std::map<std::string, std::string> Stored(const TestDatabase& db, int filial) {
  const std::string f = std::to_string(filial);
  std::map<std::string, std::string> values;
  for (const char* param : kConfigParams)
    values[param] = db.Scalar("SELECT COALESCE(VALOR, '<null>') FROM EST_RPS_CONFIG WHERE CD_FILIAL = " +
                              f + " AND PARAM = '" + param + "'");
  // rows catches an added or removed parameter row, even for a name outside kConfigParams.
  values["rows"] = db.Scalar("SELECT COUNT(*) FROM EST_RPS_CONFIG WHERE CD_FILIAL = " + f);
  // RPS_SERIE is read with no branch filter; only branch 0 holds it.
  values["RPS_SERIE"] = db.Scalar("SELECT VALOR FROM EST_RPS_CONFIG WHERE PARAM = 'RPS_SERIE'");
  values["PERC_IR"] = db.Scalar("SELECT PERC_IR FROM PRC_FILIAL WHERE CD_FILIAL = " + f);
  values["PERC_ISS"] = db.Scalar("SELECT PERC_ISS FROM PRC_FILIAL WHERE CD_FILIAL = " + f);
  values["CNAE"] = db.Scalar("SELECT CNAE FROM PRC_FILIAL WHERE CD_FILIAL = " + f);
  values["PIN_CERT"] = db.Scalar("SELECT PIN_CERT FROM EST_NF_NFE_LICENCAS WHERE CD_FILIAL = " + f);
  values["ARQ_CERTIFICADO"] =
      db.Scalar("SELECT ARQ_CERTIFICADO FROM EST_NF_NFE_LICENCAS WHERE CD_FILIAL = " + f);
  return values;
}

// The entries whose values differ.
std::map<std::string, std::string> Changed(const std::map<std::string, std::string>& before,
                                           const std::map<std::string, std::string>& after) {
  std::map<std::string, std::string> changed;
  for (const auto& [key, value] : after)
    if (before.at(key) != value) changed[key] = before.at(key) + " -> " + value;
  return changed;
}

// ---------------------------------------------------------------------------------------------
// TRpsDaoConfig

TEST(TRpsDaoConfigTest, BranchParameterLookupGivesTheValueOrEmptyText) {
  TestDatabase db;
  LoadBranches(db);
  const struct {
    const char* filial;
    const char* chave;
    const char* expected;
  } cases[] = {
      {"3", "NFSE_INTEGRADOR", "1"},
      {"4", "NFSE_INTEGRADOR", "0"},
      {"3", "NFSE_SORVANT_TOKEN", ""},  // key missing for the branch
      {"5", "NFSE_INTEGRADOR", ""},     // branch without rows
      {"3", "nfse_integrador'--", ""},  // a value is only ever a parameter
  };
  // A missing key and a branch with no rows both give empty text instead of an error, and a key
  // holding a quote and a comment marker just matches nothing.
  for (const auto& c : cases)
    EXPECT_EQ(TRpsDaoConfig::GetParametroFilial(c.filial, c.chave), c.expected)
        << c.filial << " / " << c.chave;
}

TEST(TRpsDaoConfigTest, BranchParameterLookupFailureCarriesTheSystemsText) {
  // No database registered: the connection cannot be made.
  try {
    TRpsDaoConfig::GetParametroFilial("3", "NFSE_INTEGRADOR");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    // The message opens with this prefix and closes with " ]", with the error text between them.
    EXPECT_EQ(message.rfind("ERRO AO OBTER CHAVE [ ", 0), 0u) << message;
    EXPECT_EQ(message.substr(message.size() - 2), " ]") << message;
  }
}

TEST(TRpsDaoConfigTest, ParameterRowHasTheColumnsInOrderWithTheHostsTypes) {
  TestDatabase db;
  LoadBranches(db);
  DbConnection connection;
  Query row(connection);
  // DMGetParametros runs its select on the caller's query, so the result is read from row
  // afterwards.
  TRpsDaoConfig::DMGetParametros(3, row);
  ASSERT_EQ(row.RecordCount(), 1u);
  const struct {
    const char* column;
    SqlType type;
    const char* value;
  } expected[] = {
      {"CD_MOV_OP", SqlType::Integer, "12"},
      {"CD_TRIB_MUNICIPIO", SqlType::Text, "0107"},
      {"SERIE", SqlType::Text, "A"},
      {"SENHA_WEBSERVER", SqlType::Text, "senha-guardada"},
      {"AMBIENTE", SqlType::Text, "2"},
      {"ULTIMO_LOTE_ENVIADO", SqlType::Integer, "41"},
      {"ENVIO_AUTO", SqlType::Integer, "0"},
      {"USUARIO_PREFEITURA", SqlType::Text, "usuario3"},
      {"FRASE_SECRETA", SqlType::Text, "frase-guardada"},
      {"PERC_IR", SqlType::Float, "1,5"},
      {"PERC_ISS", SqlType::Float, "2,5"},
      {"ARQUIVOPFX", SqlType::LongText, "conteudo-do-pfx"},
      {"SENHA_CERTIFICADO", SqlType::Text, "pin-guardado"},
      {"CGC", SqlType::Text, "12.345.678/0001-95"},
      {"CNAE", SqlType::Text, "4751201"},
      {"INSC_MUNI", SqlType::Text, "998877"},
      {"NOMECIDADE", SqlType::Text, "Curitiba"},
      {"COD_MUN", SqlType::Integer, "4106902"},
      {"SIMPLES_NACIONAL", SqlType::Integer, "1"},
  };
  // Columns are checked by position, so their order matters as much as their names.
  ASSERT_EQ(row.FieldCount(), static_cast<int>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) {
    Field field = row.FieldAt(static_cast<int>(i));
    EXPECT_EQ(field.Name(), expected[i].column) << "position " << i;
    // AsString renders floats with a decimal comma, PERC_IR 1.5 as "1,5".
    EXPECT_EQ(field.AsString(), expected[i].value) << expected[i].column;
    // Type is checked only for non-text columns, so a text column may report either Text or
    // LongText.
    if (expected[i].type != SqlType::Text && expected[i].type != SqlType::LongText) {
      EXPECT_EQ(field.Type(), expected[i].type) << expected[i].column;
    }
  }
}

TEST(TRpsDaoConfigTest, ParameterRowOfMissingSourcesIsOneRowOfNulls) {
  TestDatabase db;
  LoadBranches(db);
  DbConnection connection;
  Query row(connection);
  // Branch 99 has no rows in any table, yet one row comes back, NULL everywhere except
  // SIMPLES_NACIONAL, which reads 0.
  TRpsDaoConfig::DMGetParametros(99, row);
  ASSERT_EQ(row.RecordCount(), 1u);
  for (int i = 0; i < row.FieldCount(); ++i) {
    Field field = row.FieldAt(i);
    if (field.Name() == "SIMPLES_NACIONAL") {
      EXPECT_EQ(field.AsInteger(), 0);
    } else {
      EXPECT_TRUE(field.IsNull()) << field.Name();
    }
  }
  // The same query object is reused; opening it for branch 4 replaces the previous result.
  TRpsDaoConfig::DMGetParametros(4, row);  // a branch without a certificate row
  EXPECT_TRUE(row.FieldByName("ARQUIVOPFX").IsNull());
  EXPECT_TRUE(row.FieldByName("SENHA_CERTIFICADO").IsNull());
  EXPECT_EQ(row.FieldByName("SERIE").AsString(), "Z");
}

TEST(TRpsDaoConfigTest, BranchIsFoundByTheDigitsOfAPunctuatedCgc) {
  TestDatabase db;
  LoadBranches(db);
  // This CGC holds a backslash, dots and a dash; only its digits are compared, so "1122233344"
  // finds branch 7.
  db.Exec("INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC) VALUES (1, 7, '11\\222.333-44')");
  const std::pair<const char*, const char*> cases[] = {
      {"12345678000195", "3"},
      {"98765432000110", "4"},
      {"1122233344", "7"},
      {"12.345.678/0001-95", ""},  // the given text is compared as it is
      {"00000000000000", ""},
      {"", ""},
  };
  for (const auto& [cnpj, filial] : cases)
    EXPECT_EQ(TRpsDaoConfig::GecdfilialByCnpj(cnpj), filial) << cnpj;
}

TEST(TRpsDaoConfigTest, RecordByCnpjLoadsTheBranchAndAnUnknownCnpjFailsToConvert) {
  TestDatabase db;
  LoadBranches(db);
  // The text overload finds the branch by CNPJ and loads it: the digits 12345678000195 match
  // branch 3's punctuated CGC.
  TrpsConfig config = TrpsConfig::create(std::string("12345678000195"));
  EXPECT_EQ(config.filial, 3);
  EXPECT_EQ(config.Serie, "A");
  EXPECT_EQ(config.CnpjFilial, "12345678000195");
  EXPECT_EQ(config.CodMunicipio, 4106902);
  EXPECT_EQ(config.SimplesNacional, 1);
  EXPECT_DOUBLE_EQ(config.Perc_Iss, 2.5);
  EXPECT_EQ(config.ArquivoPfx, "conteudo-do-pfx");
  // An unknown or empty CNPJ finds no branch, and the empty branch text fails to convert, raising
  // ConversionError.
  EXPECT_THROW(TrpsConfig::create(std::string("00000000000000")), ConversionError);
  EXPECT_THROW(TrpsConfig::create(std::string("")), ConversionError);
}

TEST(TRpsDaoConfigTest, WriterStoresTheRecordAndAddsMissingParametersButNotEnvioAuto) {
  TestDatabase db;
  LoadBranches(db);
  // The integer overload loads branch 4 directly, which has only SERIE stored and no certificate.
  TrpsConfig config = TrpsConfig::create(4);
  config.cd_mov_op = 5;
  config.Serie = "Y";
  config.Ultimo_lote_enviado = 7;
  config.Envio_auto = 1;
  config.perc_Ir = 1.25;
  config.Perc_Iss = 3.5;
  config.Cnae = "1234";
  config.ArquivoPfx = "outro-pfx";
  config.updateConfig();
  auto after = Stored(db, 4);
  EXPECT_EQ(after["CD_MOV_OP"], "5");
  EXPECT_EQ(after["SERIE"], "Y");
  EXPECT_EQ(after["ULTIMO_LOTE_ENVIADO"], "7");
  // A parameter the record leaves empty is written as empty text, not NULL, since COALESCE would
  // show <null>.
  EXPECT_EQ(after["SENHA_WEBSERVER"], "");
  EXPECT_EQ(after["ENVIO_AUTO"], "");  // never written: no row
  // Branch 4 starts with one row, SERIE, and ends with eight: the nine names of kConfigParams less
  // ENVIO_AUTO.
  EXPECT_EQ(after["rows"], "8");
  // PRC_FILIAL columns are written too, read back here straight from the table with a decimal
  // point.
  EXPECT_EQ(after["PERC_IR"], "1.25");
  EXPECT_EQ(after["PERC_ISS"], "3.5");
  EXPECT_EQ(after["CNAE"], "1234");
  EXPECT_EQ(after["ARQ_CERTIFICADO"], "");  // branch 4 has none, and none is made
  EXPECT_EQ(Stored(db, 3)["SERIE"], "A");   // other branches untouched
  EXPECT_EQ(after["RPS_SERIE"], "9");       // coupon conversion keeps its series
}

TEST(TRpsDaoConfigTest, WriterFailureWritesNothing) {
  TestDatabase db;
  LoadBranches(db);
  const auto before = Stored(db, 3);
  TrpsConfig config = TrpsConfig::create(3);
  // These changes would alter SERIE and CNAE if the save went through.
  config.Serie = "B";
  config.Cnae = "0000";
  db.Exec("DROP TABLE EST_NF_NFE_LICENCAS");  // the last statement fails
  // Because the certificate write fails after the other statements, an empty Changed below shows
  // the earlier writes were undone with it.
  EXPECT_THROW(config.updateConfig(), DatabaseError);
  // The table is restored before the snapshot, since Stored reads PIN_CERT and ARQ_CERTIFICADO
  // from it.
  db.Exec("CREATE TABLE EST_NF_NFE_LICENCAS (CD_FILIAL INTEGER, ARQ_CERTIFICADO TEXT, PIN_CERT VARCHAR(30));"
          "INSERT INTO EST_NF_NFE_LICENCAS VALUES (3, 'conteudo-do-pfx', 'pin-guardado')");
  EXPECT_EQ(Changed(before, Stored(db, 3)), (std::map<std::string, std::string>{}));
}

// ---------------------------------------------------------------------------------------------
// TRpsControlConfig

// A panel save and the stored values of branch 3 it changes ("old -> new" per column).
struct SaveCase {
  const char* request;
  std::map<std::string, std::string> changes;
};

// Runs each save on a freshly loaded branch 3 and checks exactly its changes.
void ExpectSavesChange(TestDatabase& db, const std::vector<SaveCase>& cases) {
  for (const SaveCase& c : cases) {
    // Every case starts from the same seeded rows, so one case's save cannot leak into the next.
    db.Exec("DELETE FROM EST_RPS_CONFIG; DELETE FROM PRC_FILIAL; DELETE FROM GLB_CID;"
            "DELETE FROM EST_NF_NFE_LICENCAS; DELETE FROM PRC_FILIAL_CONFIG;");
    LoadBranches(db);
    const auto before = Stored(db, 3);
    // The constructor loads the branch named by the request and maps its members onto the record;
    // setRpsConfig then writes it.
    TRpsControlConfig(Json::parse(c.request)).setRpsConfig();
    EXPECT_EQ(Changed(before, Stored(db, 3)), c.changes) << c.request;
  }
}

TEST(TRpsControlConfigTest, SaveChangesExactlyWhatThePanelSent) {
  TestDatabase db;
  // Member names match in any case, unknown members are ignored, an empty string leaves the loaded
  // value, Envio_auto changes nothing stored because ENVIO_AUTO is never written, decimals accept
  // a comma, and PERC_IR 0 reads back as 0.0.
  ExpectSavesChange(db, {
      {R"({"Filial":3})", {}},
      {R"({"Filial":"3"})", {}},
      {R"({"Filial":3,"Serie":"B"})", {{"SERIE", "A -> B"}}},
      {R"({"filial":3,"Serie":"B"})", {{"SERIE", "A -> B"}}},  // loaded first in any case
      {R"({"Filial":3,"serie":"B","Desconhecido":"x"})", {{"SERIE", "A -> B"}}},
      {R"({"Filial":3,"Envio_auto":true})", {}},
      {R"({"Filial":3,"Ultimo_lote_enviado":""})", {}},
      {R"({"Filial":3,"cd_mov_op":"","SimplesNacional":""})", {}},
      {R"({"Filial":3,"Ultimo_lote_enviado":50})", {{"ULTIMO_LOTE_ENVIADO", "41 -> 50"}}},
      {R"({"Filial":3,"Ambiente":1})", {{"AMBIENTE", "2 -> 1"}}},
      {R"({"Filial":3,"Perc_Iss":"3,75","perc_ir":0})",
       {{"PERC_ISS", "2.5 -> 3.75"}, {"PERC_IR", "1.5 -> 0.0"}}},
      {R"({"Filial":3,"Cd_trib_municipio":"0202","Usuario_prefeitura":"outro"})",
       {{"CD_TRIB_MUNICIPIO", "0107 -> 0202"}, {"USUARIO_PREFEITURA", "usuario3 -> outro"}}},
  });
}

TEST(TRpsControlConfigTest, MembersSetPropertiesByTheirKind) {
  TestDatabase db;
  LoadBranches(db);
  const struct {
    const char* request;
    const char* property;
    std::string expected;
  } cases[] = {
      {R"({"Filial":3,"Envio_auto":true})", "Envio_auto", "1"},
      {R"({"Filial":3,"Envio_auto":"TRUE"})", "Envio_auto", "1"},
      {R"({"Filial":3,"Envio_auto":"false"})", "Envio_auto", "0"},
      {R"({"Filial":3,"Envio_auto":"2"})", "Envio_auto", "2"},
      {R"({"Filial":3,"Ambiente":1})", "Ambiente", "1"},
      {R"({"Filial":3,"Ambiente":"PRODUCAO"})", "Ambiente", "PRODUCAO"},
      {R"({"Filial":3,"Ultimo_lote_enviado":""})", "Ultimo_lote_enviado", "41"},
      {R"({"Filial":3,"ULTIMO_LOTE_ENVIADO":"42"})", "Ultimo_lote_enviado", "42"},
      {R"({"Filial":3,"Perc_Iss":"3,75"})", "Perc_Iss", "3,75"},
      {R"({"Filial":3,"Perc_Iss":4.5})", "Perc_Iss", "4,5"},
      {R"({"Filial":3,"Serie":""})", "Serie", ""},
      {R"({"Serie":"B"})", "Serie", "B"},
      {R"({"Serie":"B"})", "filial", "0"},
  };
  // Envio_auto true, "TRUE" or "false" in any case become 1 or 0 while "2" is kept; an empty
  // string keeps the loaded 41; a request without Filial leaves filial at 0.
  for (const auto& c : cases) {
    TRpsControlConfig control(Json::parse(c.request));
    const TrpsConfig& config = control.Config();
    std::string actual;
    // The property's kind picks the getter, and FloatToText renders a double with a decimal comma,
    // 4.5 as "4,5".
    switch (TrpsConfig::FindProperty(c.property)->Kind) {
      case TPropertyKind::Integer: actual = std::to_string(config.GetInteger(c.property)); break;
      case TPropertyKind::Double: actual = FloatToText(config.GetDouble(c.property)); break;
      default: actual = config.GetText(c.property); break;
    }
    EXPECT_EQ(actual, c.expected) << c.request;
  }
}

TEST(TRpsControlConfigTest, MembersThatDoNotConvertAreRefused) {
  TestDatabase db;
  LoadBranches(db);
  // Each request fails conversion: Filial as letters, empty text or a fraction, an integer with a
  // trailing letter, "sim" for a boolean, and letters for a float.
  for (const char* request : {R"({"Filial":"x"})", R"({"Filial":""})", R"({"Filial":3.5})",
                              R"({"Filial":3,"cd_mov_op":"12a"})",
                              R"({"Filial":3,"Envio_auto":"sim"})",
                              R"({"Filial":3,"Perc_Iss":"abc"})"}) {
    // The constructor throws, so a bad request never reaches a save.
    EXPECT_THROW(TRpsControlConfig(Json::parse(request)), ConversionError) << request;
  }
}

TEST(TRpsControlConfigTest, ReadAnswersTheRowWithEmptySecrets) {
  TestDatabase db;
  LoadBranches(db);
  // The answer holds the branch's parameter row as one object under data, with the same 19 columns
  // from CD_MOV_OP to SIMPLES_NACIONAL.
  const std::string text = TRpsControlConfig(Json::parse(R"({"Filial":3})")).getRspsConfig();
  // The stored secrets must be absent from the whole text, not only from their own keys.
  for (const char* secret : {"senha-guardada", "frase-guardada", "conteudo-do-pfx", "pin-guardado"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  const Json answer = Json::parse(text);
  ASSERT_EQ(answer["data"].size(), 1u);
  const Json& row = answer["data"][0];
  std::vector<std::string> names;
  for (const auto& [key, value] : row.items()) names.push_back(key);
  ASSERT_EQ(names.size(), 19u);
  EXPECT_EQ(names.front(), "CD_MOV_OP");
  EXPECT_EQ(names.back(), "SIMPLES_NACIONAL");
  // The four secret columns are present but answered as empty text.
  for (const char* secret : {"SENHA_WEBSERVER", "FRASE_SECRETA", "ARQUIVOPFX", "SENHA_CERTIFICADO"})
    EXPECT_EQ(row[secret], "") << secret;
  // Numeric columns come out as JSON numbers rather than text.
  EXPECT_EQ(row["CD_MOV_OP"], 12);
  EXPECT_EQ(row["ULTIMO_LOTE_ENVIADO"], 41);
  EXPECT_EQ(row["COD_MUN"], 4106902);
  EXPECT_EQ(row["SIMPLES_NACIONAL"], 1);
  EXPECT_EQ(row["PERC_ISS"], 2.5);
  EXPECT_EQ(row["SERIE"], "A");
}

TEST(TRpsControlConfigTest, EmptyOrAbsentSecretKeepsTheStoredOneAndANewOneIsStored) {
  TestDatabase db;
  // Empty text or null keeps each stored secret, member names match in any case, and
  // SenhaCertificado is stored as PIN_CERT; a new non-empty secret replaces the stored one.
  ExpectSavesChange(db, {
      {R"({"Filial":3,"Senha_webServer":"","Frase_secreta":"","SenhaCertificado":"","ArquivoPfx":""})",
       {}},
      {R"({"Filial":3,"SENHA_WEBSERVER":"","frase_secreta":null,"senhacertificado":""})", {}},
      {R"({"Filial":3,"Serie":"A"})", {}},
      {R"({"Filial":3,"Senha_webServer":"nova-senha"})",
       {{"SENHA_WEBSERVER", "senha-guardada -> nova-senha"}}},
      {R"({"Filial":3,"frase_secreta":"nova-frase"})",
       {{"FRASE_SECRETA", "frase-guardada -> nova-frase"}}},
      {R"({"Filial":3,"SenhaCertificado":"novo-pin"})", {{"PIN_CERT", "pin-guardado -> novo-pin"}}},
      {R"({"Filial":3,"ArquivoPfx":"outro-pfx"})", {}},  // the certificate file is never written
  });
}

}  // namespace
}  // namespace morvik
