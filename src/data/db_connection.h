#ifndef MORVIK_DATA_DB_CONNECTION_H
#define MORVIK_DATA_DB_CONNECTION_H

#include <memory>
#include <string>

#include "data/connection_definition.h"
#include "data/odbc_connection.h"
#include "data/sql_dialect.h"

namespace morvik {

// The connection object of one data-access routine, bound to a pooled definition by name.
// Opening takes a physical connection from the pool; destruction rolls back an unfinished
// transaction and gives the physical connection back. Never shared between routines or threads.
class DbConnection {
 public:
  explicit DbConnection(std::string definitionName = kPoolDefinitionName);
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;
  ~DbConnection();

  // Takes a physical connection when not yet open; throws DatabaseError when connecting fails.
  void Open();
  bool Connected() const { return physical_ != nullptr; }
  // Rolls back what is unfinished and gives the physical connection back.
  void Close() noexcept;

  // The open physical connection (opened on demand).
  OdbcConnection& Physical();
  // The dialect of the definition's engine; throws DatabaseError when it is not registered.
  const SqlDialect& Dialect();
  const std::string& DefinitionName() const { return definitionName_; }

  void StartTransaction();
  void Commit();
  void Rollback() noexcept;
  bool InTransaction() const { return physical_ && physical_->InTransaction(); }

  // Runs a statement text without parameters (a batch or script).
  void ExecuteBatch(const std::string& sql);

 private:
  std::string definitionName_;
  const SqlDialect* dialect_ = nullptr;
  std::unique_ptr<OdbcConnection> physical_;
};

}  // namespace morvik

#endif
