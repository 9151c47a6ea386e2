// The branch configuration record: its run-time property list and access by name.
#include "data/rps_model_config.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// The table fixes both the position and the kind of all 20 properties. Reordering the record's
// declarations, or changing the type of one field, breaks this test even when every name is still
// present.
TEST(TrpsConfigTest, PropertyListNamesEveryPropertyWithItsKindInDeclarationOrder) {
  using K = TPropertyKind;
  const std::vector<std::pair<std::string, K>> expected = {
      {"filial", K::Integer},          {"CodMunicipio", K::Integer},
      {"CnpjFilial", K::Text},         {"cd_mov_op", K::Integer},
      {"Serie", K::Text},              {"Senha_webServer", K::Text},
      {"Ambiente", K::Text},           {"Ultimo_lote_enviado", K::Integer},
      {"Cd_trib_municipio", K::Text},  {"Envio_auto", K::Integer},
      {"Usuario_prefeitura", K::Text}, {"Frase_secreta", K::Text},
      {"Perc_Iss", K::Double},         {"perc_Ir", K::Double},
      {"ArquivoPfx", K::Text},         {"SenhaCertificado", K::Text},
      {"Cnae", K::Text},               {"NomeCidade", K::Text},
      {"InscricaoMunicipal", K::Text}, {"SimplesNacional", K::Integer},
  };
  // Properties() is static and returns a reference, so the list belongs to the type and no record
  // instance is needed to read it.
  const TPropertyList& properties = TrpsConfig::Properties();
  // ASSERT rather than EXPECT stops the test before the loop, so a shorter list is never indexed
  // past its end.
  ASSERT_EQ(properties.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(properties[i].Name, expected[i].first) << "position " << i;
    EXPECT_EQ(properties[i].Kind, expected[i].second) << expected[i].first;
  }
}

TEST(TrpsConfigTest, PropertiesAreReachedByNameWithoutRegardToCase) {
  // Each value is written under one casing and read back first through the field, then under
  // another casing. This shows that lookup by name folds case for setters and getters alike.
  TrpsConfig config;
  config.SetText("serie", "B");
  config.SetInteger("ULTIMO_LOTE_ENVIADO", 42);
  config.SetDouble("perc_iss", 2.5);
  EXPECT_EQ(config.Serie, "B");
  EXPECT_EQ(config.Ultimo_lote_enviado, 42);
  EXPECT_DOUBLE_EQ(config.Perc_Iss, 2.5);
  EXPECT_EQ(config.GetText("SERIE"), "B");
  EXPECT_EQ(config.GetInteger("ultimo_lote_enviado"), 42);
  EXPECT_DOUBLE_EQ(config.GetDouble("Perc_Iss"), 2.5);
  // FindProperty yields a pointer, null when no name matches. The entry it finds keeps the
  // declared spelling, "SenhaCertificado", not the upper-case text that was asked for.
  ASSERT_NE(TrpsConfig::FindProperty("SENHACERTIFICADO"), nullptr);
  EXPECT_STREQ(TrpsConfig::FindProperty("SENHACERTIFICADO")->Name, "SenhaCertificado");
  // A name with extra characters is not found, so matching covers the whole name and never a
  // prefix.
  EXPECT_EQ(TrpsConfig::FindProperty("Filial_x"), nullptr);
}

TEST(TrpsConfigTest, UnknownNameOrAnotherKindIsRefused) {
  // Four refusals, each raising std::runtime_error: an unknown name; a text setter on an Integer
  // property; an integer getter on a Text property; a double setter on an Integer property. A
  // value is never converted from one kind to another.
  TrpsConfig config;
  EXPECT_THROW(config.SetText("NaoExiste", "x"), std::runtime_error);
  EXPECT_THROW(config.SetText("filial", "3"), std::runtime_error);
  EXPECT_THROW(config.GetInteger("Serie"), std::runtime_error);
  EXPECT_THROW(config.SetDouble("cd_mov_op", 1), std::runtime_error);
}

TEST(TrpsConfigTest, NewRecordIsEmpty) {
  TrpsConfig config = TrpsConfig::create(0);  // 0: nothing is read from the database
  // Integer, text and double fields all start at zero or empty.
  EXPECT_EQ(config.filial, 0);
  EXPECT_EQ(config.Envio_auto, 0);
  EXPECT_EQ(config.Serie, "");
  EXPECT_DOUBLE_EQ(config.Perc_Iss, 0);
}

TEST(TrpsConfigTest, IntegerTextMustBeWhole) {
  // A leading sign and surrounding spaces are accepted, so "+7" gives 7 and " 41 " gives 41.
  const std::pair<std::string, int> good[] = {{"12", 12}, {"-3", -3}, {"+7", 7}, {" 41 ", 41}};
  for (const auto& [text, value] : good) EXPECT_EQ(ConfigTextToInteger(text), value) << text;
  // Blank text, trailing letters, a fraction, a doubled sign and a value too large for int all
  // raise ConversionError. None of them yields a partial value such as 12 from "12a".
  for (const std::string text : {"", " ", "12a", "1.5", "abc", "+-1", "99999999999"})
    EXPECT_THROW(ConfigTextToInteger(text), ConversionError) << "'" << text << "'";
  // The try/catch form lets the test check the message text. FAIL runs only when no exception is
  // raised.
  try {
    ConfigTextToInteger("12a");
    FAIL();
  } catch (const ConversionError& e) {
    // The message quotes the input exactly as it was given.
    EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
  }
}

}  // namespace
}  // namespace morvik
