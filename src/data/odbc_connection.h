#ifndef MORVIK_DATA_ODBC_CONNECTION_H
#define MORVIK_DATA_ODBC_CONNECTION_H

#include <string>

#include "data/odbc_handle.h"

namespace morvik {

// One physical ODBC connection with its own environment. Owned by the pool while idle and by
// one DbConnection while in use; never used by two threads at once.
class OdbcConnection {
 public:
  // Connects; throws DatabaseError with the driver's message (never the connection string).
  explicit OdbcConnection(const std::string& connectionString);
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  SQLHDBC handle() const { return dbc_.get(); }

  void StartTransaction();
  void Commit();
  void Rollback() noexcept;
  bool InTransaction() const { return inTransaction_; }

  // Runs a statement text without parameters (a batch), draining every result.
  void ExecuteDirect(const std::string& sql);

  // Marks the connection as unusable (a lost link); the pool then drops it.
  void MarkBroken() { broken_ = true; }
  bool Broken() const { return broken_; }

  // Which registration of its definition the connection was opened for (set by the pool).
  int poolGeneration = 0;

 private:
  OdbcHandle env_;
  OdbcHandle dbc_;
  bool inTransaction_ = false;
  bool broken_ = false;
};

}  // namespace morvik

#endif
