#ifndef MORVIK_TESTS_SUPPORT_TEST_DATABASE_H
#define MORVIK_TESTS_SUPPORT_TEST_DATABASE_H

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace morvik::testing {

// A temporary SQLite database built from db/sqlite/schema.sql, registered as the pooled
// definition "KOVO_NFSE_2021" for as long as it lives. Statements given to Exec run directly
// through SQLite (fixtures), not through the service's data layer.
class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();

  const std::filesystem::path& file() const { return file_; }
  // Runs SQL text (several statements allowed); throws std::runtime_error on failure.
  void Exec(const std::string& sql) const;
  // The first column of the first row of a query as text ("" for NULL or no row).
  std::string Scalar(const std::string& sql) const;
  // Runs a file of SQL statements.
  void ExecFile(const std::filesystem::path& path) const;

 private:
  TempDir dir_;
  std::filesystem::path file_;
};

// The repository's source folder (db/, web/ ...).
std::filesystem::path SourceDir();
// The build folder (the built executable Morvik).
std::filesystem::path BinaryDir();

}  // namespace morvik::testing

#endif
