/*
 * Provides a throwaway SQLite database for tests. The constructor applies the schema file to
 * host.db in a fresh TempDir and registers a pooled SQLite definition naming that file with
 * ConnectionPool, and the destructor resets the pool. Exec, Scalar and ExecFile each open their
 * own short-lived connection through Db, so fixtures reach the file directly and not through the
 * pool.
 */
#include "support/test_database.h"

#include <sqlite3.h>

#include <stdexcept>

#include "data/connection_pool.h"

namespace morvik::testing {
namespace {

// Closes the handle on scope exit. The 30000 ms busy timeout makes statements wait up to 30 s for
// locks held by other connections instead of failing at once with SQLITE_BUSY.
struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
      throw std::runtime_error("cannot open test database " + file.string());
    sqlite3_busy_timeout(db, 30000);
  }
  ~Db() { sqlite3_close(db); }
};

}  // namespace

std::filesystem::path SourceDir() { return MORVIK_SOURCE_DIR; }
std::filesystem::path BinaryDir() { return MORVIK_BINARY_DIR; }

// dir_ is declared before file_, so the folder exists when file_ is derived from it. The schema
// runs first, through Exec's own connection, which creates host.db.
TestDatabase::TestDatabase() : dir_("morvik-db"), file_(dir_ / "host.db") {
  ExecFile(SourceDir() / "db/sqlite/schema.sql");
  ConnectionDefinition definition;
  definition.name = kPoolDefinitionName;
  definition.driver = "SQLite";
  definition.params = {{"Server", ""},           {"Database", file_.string()},
                       {"User_Name", ""},        {"POOL_MaximumItems", "12000"},
                       {"Password", ""},         {"Pooled", "True"}};
  ConnectionPool::AddDefinition(definition);
}

// ConnectionPool::Reset runs before dir_ removes the database file, since members are destroyed
// after the destructor body.
TestDatabase::~TestDatabase() { ConnectionPool::Reset(); }

void TestDatabase::Exec(const std::string& sql) const {
  Db db(file_);
  char* error = nullptr;
  if (sqlite3_exec(db.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // error may be null, so a fallback message is used. sqlite3_free accepts null.
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("test database: " + message);
  }
}

std::string TestDatabase::Scalar(const std::string& sql) const {
  Db db(file_);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("test database: ") + sqlite3_errmsg(db.db));
  std::string result;
  // Only the first row is stepped, and a NULL value or no row leaves result empty.
  if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return result;
}

void TestDatabase::ExecFile(const std::filesystem::path& path) const {
  Exec(ReadFile(path));
}

}  // namespace morvik::testing
