#ifndef MORVIK_DATA_ODBC_ERROR_H
#define MORVIK_DATA_ODBC_ERROR_H

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>

namespace morvik {

// A failure reported by the database or its driver. The message is the context followed by
// the driver's diagnostic records; it never carries a connection string or a password.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(const std::string& message, std::string sqlState)
      : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
  const std::string& SqlState() const { return sqlState_; }
  // True for the SQL states that mean the physical connection is no longer usable.
  bool IsConnectionLost() const;

 private:
  std::string sqlState_;
};

// Throws DatabaseError for a failed ODBC call on the handle; returns for SQL_SUCCESS,
// SQL_SUCCESS_WITH_INFO and SQL_NO_DATA.
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* context);

}  // namespace morvik

#endif
