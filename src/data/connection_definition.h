#ifndef MORVIK_DATA_CONNECTION_DEFINITION_H
#define MORVIK_DATA_CONNECTION_DEFINITION_H

#include <string>
#include <utility>
#include <vector>

#include "data/sql_dialect.h"

namespace morvik {

// The name under which the service's pooled connection definition is registered.
inline constexpr const char* kPoolDefinitionName = "KOVO_NFSE_2021";
inline constexpr int kPoolMaximumItems = 12000;

// A named connection definition: the driver ("MSSQL" or "SQLite") and its parameter list in
// registration order ("Server=...", "Database=...", ...).
struct ConnectionDefinition {
  std::string name;
  std::string driver;
  std::vector<std::pair<std::string, std::string>> params;

  // The value of a parameter (case-insensitive name), empty when absent.
  std::string Param(const std::string& key) const;
  // The engine's dialect.
  const SqlDialect& Dialect() const;
  bool IsSqlite() const;
  // The ODBC connection string. SQL Server values are quoted the ODBC way ({...}, "}"
  // doubled), so that no setting can add attributes; the SQLite driver knows no quoting, so a
  // database file name holding ';', '{' or '}' is refused (DatabaseError).
  std::string OdbcConnectionString() const;
};

// Quotes one connection-string value: {value} with every "}" doubled.
std::string QuoteOdbcValue(const std::string& value);

}  // namespace morvik

#endif
