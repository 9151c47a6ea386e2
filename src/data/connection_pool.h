#ifndef MORVIK_DATA_CONNECTION_POOL_H
#define MORVIK_DATA_CONNECTION_POOL_H

#include <memory>
#include <string>

#include "data/connection_definition.h"
#include "data/odbc_connection.h"

namespace morvik {

// The process-wide connection manager: named definitions, each with a lazy pool of physical
// connections (opened on demand, reused when given back, at most kPoolMaximumItems open).
// Thread-safe.
class ConnectionPool {
 public:
  // Registers (or replaces) a definition. Opens nothing.
  static void AddDefinition(const ConnectionDefinition& definition);
  // The definition registered under the name; throws DatabaseError when there is none.
  static ConnectionDefinition Definition(const std::string& name);
  // Takes an idle physical connection of the definition or opens a new one, waiting while the
  // maximum is open. Throws DatabaseError when connecting fails.
  static std::unique_ptr<OdbcConnection> Acquire(const std::string& name);
  // Gives a connection back: kept for reuse unless it is broken or in a transaction.
  static void Release(const std::string& name, std::unique_ptr<OdbcConnection> connection) noexcept;
  // Closes every idle connection and forgets every definition (tests).
  static void Reset();
  // Number of physical connections of a definition currently open (idle + in use).
  static int OpenCount(const std::string& name);
};

}  // namespace morvik

#endif
