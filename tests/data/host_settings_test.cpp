// The host settings file: defaults, the port rule, the pool definition and the quoting of
// connection-string values.
#include "data/host_settings.h"

#include <gtest/gtest.h>

#include "data/odbc_error.h"
#include "support/temp_dir.h"

namespace morvik {
namespace {

using testing::TempDir;
using testing::WriteFile;

// Every call rewrites the same tavo2.ini, so one folder serves a whole loop of cases.
IniFile IniFrom(const TempDir& dir, const std::string& text) {
  WriteFile(dir / "tavo2.ini", text);
  return IniFile(dir / "tavo2.ini");
}

TEST(HostSettingsTest, PortRule) {
  TempDir dir;
  // Any value that is not all digits, or that is 0, negative or above 65535-range (70000), gives
  // the default 30055. The last case shows the key matched ignoring case, with blanks around "="
  // trimmed.
  const std::pair<std::string, int> cases[] = {
      {"", 30055},          {"PORTA_NFSE=8080", 8080}, {"PORTA_NFSE=0", 30055},
      {"PORTA_NFSE=abc", 30055}, {"PORTA_NFSE=80a", 30055}, {"PORTA_NFSE=-1", 30055},
      {"PORTA_NFSE=70000", 30055}, {"porta_nfse = 8081", 8081},
  };
  for (const auto& [line, port] : cases) {
    IniFile ini = IniFrom(dir, "[outros]\n" + line + "\n");
    EXPECT_EQ(HostSettings::HttpPort(ini), port) << line;
  }
}

TEST(HostSettingsTest, GarbageAndMissingSectionsGiveDefaults) {
  TempDir dir;
  // Unreadable lines and an unclosed section header give defaults instead of an error. A file that
  // does not exist does the same.
  IniFile ini = IniFrom(dir, "garbage line\n[[[\n=x\n\x01\x02\n[Banco de Dados\nServidor=db1\n");
  EXPECT_EQ(HostSettings::HttpPort(ini), 30055);
  EXPECT_EQ(HostSettings::IntegradorUrl(ini), HostSettings::kDefaultIntegradorUrl);
  EXPECT_EQ(HostSettings::HttpPort(IniFile(dir / "missing.ini")), 30055);
}

TEST(HostSettingsTest, PoolDefinitionListsTheParametersInOrderWithEmptyValues) {
  TempDir dir;
  // Section and key names are matched ignoring case. The backslash and the ";" and "}" in the
  // password are kept raw here.
  IniFile ini = IniFrom(dir,
                        "[BANCO DE DADOS]\nservidor=sql1\\INST\nArquivo Dados=ERP\n"
                        "User Name=sa\npassword=p;w}d\n");
  ConnectionDefinition d = HostSettings::PoolDefinition(ini);
  EXPECT_EQ(d.name, "KOVO_NFSE_2021");
  EXPECT_EQ(d.driver, "MSSQL");
  // The parameters come in this fixed order, with POOL_MaximumItems and Pooled added between and
  // after the settings read from the file.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Server", "sql1\\INST"}, {"Database", "ERP"},   {"User_Name", "sa"},
      {"POOL_MaximumItems", "12000"}, {"Password", "p;w}d"}, {"Pooled", "True"}};
  EXPECT_EQ(d.params, expected);

  // A missing file still yields all six parameters, with empty values.
  ConnectionDefinition empty = HostSettings::PoolDefinition(IniFile(dir / "none.ini"));
  EXPECT_EQ(empty.driver, "MSSQL");
  EXPECT_EQ(empty.Param("Server"), "");
  EXPECT_EQ(empty.params.size(), 6u);
}

TEST(HostSettingsTest, SqlServerValuesAreQuotedSoNoSettingAddsAttributes) {
  ConnectionDefinition d;
  d.driver = "MSSQL";
  d.params = {{"Server", "h"}, {"Database", "d"}, {"User_Name", "u"},
              {"Password", "a;Driver={x};b}c"}};
  std::string text = d.OdbcConnectionString();
  // The value is wrapped in braces with each "}" doubled. "a;Driver={x};b}c" becomes
  // "{a;Driver={x}};b}}c}", so its ";" cannot start a new attribute.
  EXPECT_NE(text.find(";PWD={a;Driver={x}};b}}c};"), std::string::npos) << text;
  EXPECT_EQ(QuoteOdbcValue("}"), "{}}}");
  EXPECT_EQ(QuoteOdbcValue(""), "{}");
}

TEST(HostSettingsTest, SqliteFileIsRelativeToTheProgramFolderAndRefusesSeparators) {
  TempDir dir;
  ConnectionDefinition d =
      HostSettings::PoolDefinition(IniFrom(dir, "[Banco de Dados]\nDriver=sqlite\nArquivo Dados=x.db\n"));
  EXPECT_TRUE(d.IsSqlite());
  // The relative file name is resolved to an absolute path.
  EXPECT_TRUE(std::filesystem::path(d.Param("Database")).is_absolute());
  EXPECT_EQ(std::filesystem::path(d.Param("Database")).filename(), "x.db");
  d.params = {{"Database", "/tmp/a.db;Timeout=1"}};
  // A Database value holding ";" is refused.
  EXPECT_THROW(d.OdbcConnectionString(), DatabaseError);
}

}  // namespace
}  // namespace morvik
