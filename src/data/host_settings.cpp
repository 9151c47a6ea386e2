/*
 * Reads the host's INI settings into the service's values. The file is looked for beside the
 * program, then in /etc. The database section becomes the pooled connection definition, and the
 * other section supplies the port and the integrator URL. The integrator base URL itself lives in
 * a function-local static that starts at the default.
 */
#include "data/host_settings.h"

#include "service/program_info.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace HostSettings {

std::filesystem::path Locate() {
  std::filesystem::path local = ProgramFolder() / kFileName;
  std::error_code ec;
  // Passing an error_code means a failed check falls through to /etc instead of throwing.
  if (std::filesystem::is_regular_file(local, ec)) return local;
  return std::filesystem::path("/etc") / kFileName;
}

IniFile Load() { return IniFile(Locate()); }

ConnectionDefinition PoolDefinition(const IniFile& settings) {
  ConnectionDefinition definition;
  definition.name = kPoolDefinitionName;
  std::string driver = settings.ReadString(kDatabaseSection, "Driver", "MSSQL");
  // Any driver name other than SQLite, in any letter case, becomes MSSQL.
  definition.driver = SameText(driver, "SQLite") ? "SQLite" : "MSSQL";
  std::string database = settings.ReadString(kDatabaseSection, "Arquivo Dados");
  if (definition.IsSqlite() && !database.empty() &&
      std::filesystem::path(database).is_relative())
    database = (ProgramFolder() / database).string();
  definition.params = {
      {"Server", settings.ReadString(kDatabaseSection, "Servidor")},
      {"Database", database},
      {"User_Name", settings.ReadString(kDatabaseSection, "User Name")},
      {"POOL_MaximumItems", std::to_string(kPoolMaximumItems)},
      {"Password", settings.ReadString(kDatabaseSection, "password")},
      {"Pooled", "True"},
  };
  return definition;
}

uint16_t HttpPort(const IniFile& settings) {
  long port = settings.ReadInteger(kOtherSection, "PORTA_NFSE", kDefaultPort);
  // A port such as 70000 or -1 falls back to the default rather than being truncated by the cast.
  if (port <= 0 || port > 65535) return kDefaultPort;
  return static_cast<uint16_t>(port);
}

std::string IntegradorUrl(const IniFile& settings) {
  return settings.ReadString(kOtherSection, "URL_Integrador_NFSe", kDefaultIntegradorUrl);
}

}  // namespace HostSettings

namespace {
std::string& IntegradorBaseUrlValue() {
  static std::string url = HostSettings::kDefaultIntegradorUrl;
  return url;
}
}  // namespace

const std::string& IntegradorBaseUrl() { return IntegradorBaseUrlValue(); }

void SetIntegradorBaseUrl(std::string url) { IntegradorBaseUrlValue() = std::move(url); }

}  // namespace morvik
