#ifndef MORVIK_DATA_HOST_SETTINGS_H
#define MORVIK_DATA_HOST_SETTINGS_H

#include <cstdint>
#include <filesystem>
#include <string>

#include "data/connection_definition.h"
#include "data/ini_file.h"

namespace morvik {

// The host ERP's settings file tavo2.ini: read only, never written.
namespace HostSettings {

inline constexpr const char* kFileName = "tavo2.ini";
inline constexpr const char* kDatabaseSection = "Banco de Dados";
inline constexpr const char* kOtherSection = "OUTROS";
inline constexpr uint16_t kDefaultPort = 30055;
inline constexpr const char* kDefaultIntegradorUrl = "http://127.0.0.1:60080";

// tavo2.ini in the program folder when it exists there, else /etc/tavo2.ini.
std::filesystem::path Locate();
// The settings file, read afresh.
IniFile Load();

// The pooled connection definition "KOVO_NFSE_2021" built from section "Banco de Dados":
// driver "MSSQL" unless "Driver" says "SQLite" (then "Arquivo Dados" is the database file,
// relative to the program folder unless absolute); parameters Server, Database, User_Name,
// POOL_MaximumItems=12000, Password, Pooled=True, in this order, empty values included.
ConnectionDefinition PoolDefinition(const IniFile& settings);

// "OUTROS" "PORTA_NFSE": 30055 when missing, 0, not an integer or outside 1..65535.
uint16_t HttpPort(const IniFile& settings);
// "OUTROS" "URL_Integrador_NFSe", or the default integrator base URL.
std::string IntegradorUrl(const IniFile& settings);

}  // namespace HostSettings

// The integrator's base URL: written once when the HTTP listener is created, before any
// request is served; only read afterwards.
const std::string& IntegradorBaseUrl();
void SetIntegradorBaseUrl(std::string url);

}  // namespace morvik

#endif
