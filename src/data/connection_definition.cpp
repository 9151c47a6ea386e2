#include "data/connection_definition.h"

#include "data/odbc_error.h"
#include "service/rps_lib_util.h"

namespace morvik {

std::string QuoteOdbcValue(const std::string& value) {
  return "{" + ReplaceAll(value, "}", "}}") + "}";
}

std::string ConnectionDefinition::Param(const std::string& key) const {
  for (const auto& [k, v] : params)
    if (SameText(k, key)) return v;
  return "";
}

bool ConnectionDefinition::IsSqlite() const { return SameText(driver, "SQLite"); }

const SqlDialect& ConnectionDefinition::Dialect() const {
  return IsSqlite() ? SqliteDialect() : MssqlDialect();
}

std::string ConnectionDefinition::OdbcConnectionString() const {
  if (IsSqlite()) {
    // The SQLite driver reads values up to the next ';' and knows no {...} quoting, so a file
    // name that could end the value early is refused instead of quoted.
    const std::string file = Param("Database");
    if (file.find_first_of(";{}") != std::string::npos)
      throw DatabaseError("the database file name must not contain ';', '{' or '}'", "08001");
    // The busy timeout lets the generation thread and request threads share the file.
    return "DRIVER={SQLite3};Database=" + file +
           ";Timeout=30000;NoTXN=0;LongNames=0;ShortNames=0;NoWCHAR=1;BigInt=0;JDConv=0";
  }
  // The database speaks UTF-8 to us; texts are converted by the driver.
  return "DRIVER={FreeTDS};Server=" + QuoteOdbcValue(Param("Server")) +
         ";Database=" + QuoteOdbcValue(Param("Database")) +
         ";UID=" + QuoteOdbcValue(Param("User_Name")) +
         ";PWD=" + QuoteOdbcValue(Param("Password")) + ";ClientCharset=UTF-8;TDS_Version=7.4";
}

}  // namespace morvik
