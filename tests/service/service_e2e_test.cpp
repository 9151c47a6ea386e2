// The built executable run as a service instance from a program folder of its own.
#include <gtest/gtest.h>

#include <regex>

#include "service/service_instance.h"
#include "support/service_process.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::ServiceProcess;

// Builds an INI whose [Banco de Dados] section points at the SQLite file and whose [OUTROS]
// section carries the NFSE port.
std::string SqliteIni(const std::string& databaseFile, int port) {
  return "[Banco de Dados]\nDriver=SQLite\nArquivo Dados=" + databaseFile +
         "\n[OUTROS]\nPORTA_NFSE=" + std::to_string(port) + "\n";
}

TEST(ServiceInstanceTest, NamesFollowTheExecutable) {
  struct Case {
    std::string baseName, suffix, serviceName, displayName;
  };
  // The rows show that the suffix is the text after a case-sensitive "Morvik" in the base name:
  // "morvik_2" gets none, and "XMorvik_a_b" gets "_a_b". The service name is "Morvik" plus the
  // suffix, and the display name is the fixed text plus the suffix, so it keeps a trailing blank
  // when the suffix is empty.
  const Case cases[] = {
      {"Morvik", "", "Morvik", "\u00AE FENDRA NFSE service "},
      {"Morvik_LOJA2", "_LOJA2", "Morvik_LOJA2", "\u00AE FENDRA NFSE service _LOJA2"},
      {"morvik_2", "", "Morvik", "\u00AE FENDRA NFSE service "},
      {"XMorvik_a_b", "_a_b", "Morvik_a_b", "\u00AE FENDRA NFSE service _a_b"},
  };
  for (const Case& c : cases) {
    ServiceInstance instance = ServiceInstance::FromBaseName(c.baseName);
    EXPECT_EQ(instance.suffix, c.suffix) << c.baseName;
    EXPECT_EQ(instance.serviceName, c.serviceName) << c.baseName;
    EXPECT_EQ(instance.displayName, c.displayName) << c.baseName;
  }
}

TEST(ServiceEndToEndTest, LogsTheStartAndRunsTheGenerationPasses) {
  testing::TestDatabase db;
  db.ExecFile(testing::SourceDir() / "db/sqlite/demo.sql");
  // FreePort gives each test its own port, so instances do not collide.
  ServiceProcess service("Morvik_E2E", SqliteIni(db.file().string(), testing::FreePort()));
  service.Start();
  ASSERT_TRUE(service.WaitForLog("[NFSE] - INICIANDO VALIDADOR RPS")) << service.LogText();
  // The pattern fixes the log line format: a time with milliseconds, the tag, and a CR LF ending.
  // The \r comes before $ because in multiline mode $ matches just before the \n.
  std::regex line(R"(^\d\d:\d\d:\d\d\.\d\d\d\[NFSE\] - INICIANDO VALIDADOR RPS\r$)",
                  std::regex::multiline);
  EXPECT_TRUE(std::regex_search(service.LogText(), line)) << service.LogText();
  // The first pass runs at once and converts one of the demo's pending coupons.
  EXPECT_TRUE(service.WaitForLog("Rps  inserido dados  FILIAL  ")) << service.LogText();
  // After the first pass the demo data yields exactly one EST_RPS row.
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM EST_RPS"), "1");
  EXPECT_TRUE(service.Running());
  EXPECT_EQ(service.Stop(), 0);
}

TEST(ServiceEndToEndTest, NothingHappensDuringTheStartDelay) {
  testing::TestDatabase db;
  ServiceProcess service("Morvik_E2E", SqliteIni(db.file().string(), testing::FreePort()));
  // With a start delay of 60 s, the 700 ms wait must see no start message in the log.
  service.Start(std::chrono::milliseconds(60000));
  EXPECT_FALSE(service.WaitForLog("INICIANDO", std::chrono::milliseconds(700)));
  EXPECT_TRUE(service.Running());
  EXPECT_EQ(service.Stop(), 0);  // SIGTERM ends the process promptly even while waiting
}

TEST(ServiceEndToEndTest, FailedPassesAreLoggedWhenTheDatabaseIsUnreachable) {
  // No database settings: the service starts and the generation pass fails with the
  // connection error, logged where it happens.
  ServiceProcess service("Morvik_E2E",
                         "[OUTROS]\nPORTA_NFSE=" + std::to_string(testing::FreePort()) + "\n");
  service.Start();
  EXPECT_TRUE(service.WaitForLog(" - ERRO AO CRIAR LEITURA RPS")) << service.LogText();
  // The process stays up after a failed pass, so the pass is retried rather than ending the
  // service.
  EXPECT_TRUE(service.Running());
}

TEST(ServiceEndToEndTest, InstallWritesAndUninstallRemovesTheUnitFile) {
  ServiceProcess service("Morvik_E2E", "");
  testing::TempDir units("morvik-units");
  // --unit-dir sends the unit file to a temporary folder instead of the system unit directory.
  ASSERT_EQ(service.RunCommand({"install", "--unit-dir", units.path().string()}), 0);
  std::string unit = testing::ReadFile(units / "Morvik_E2E.service");
  EXPECT_NE(unit.find("Description=\u00AE FENDRA NFSE service _E2E\n"), std::string::npos) << unit;
  // ExecStart quotes the executable path and passes the "run" command.
  EXPECT_NE(unit.find("ExecStart=\"" + service.executable().string() + "\" run\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(unit.find("Restart=on-failure\n"), std::string::npos) << unit;
  ASSERT_EQ(service.RunCommand({"uninstall", "--unit-dir", units.path().string()}), 0);
  EXPECT_FALSE(std::filesystem::exists(units / "Morvik_E2E.service"));
}

TEST(ServiceEndToEndTest, UnknownArgumentsAreRefused) {
  ServiceProcess service("Morvik_E2E", "");
  // An unknown argument ends the process with exit code 2.
  EXPECT_EQ(service.RunCommand({"--bogus"}), 2);
}

}  // namespace
}  // namespace morvik
