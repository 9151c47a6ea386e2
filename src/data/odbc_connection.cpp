/*
 * Opens one ODBC connection with its own environment, and runs transactions and parameterless
 * batches on it. Each raw handle is wrapped in an OdbcHandle right after it is allocated, so a
 * throw from CheckOdbc frees what was allocated so far. StartTransaction switches autocommit off
 * until Commit or Rollback switches it back on. Failures that lose the link set the broken flag,
 * which the pool reads.
 */
#include "data/odbc_connection.h"

#include "data/odbc_error.h"

namespace morvik {

OdbcConnection::OdbcConnection(const std::string& connectionString) {
  SQLHANDLE env = SQL_NULL_HANDLE;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
    throw DatabaseError("cannot allocate ODBC environment", "HY001");
  env_ = OdbcHandle(SQL_HANDLE_ENV, env);
  CheckOdbc(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            SQL_HANDLE_ENV, env, "cannot set ODBC version");
  SQLHANDLE dbc = SQL_NULL_HANDLE;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env,
            "cannot allocate ODBC connection");
  // The result is not checked, so a driver that rejects this attribute does not stop the connect;
  // ODBC counts this timeout in seconds.
  SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
  SQLRETURN rc = SQLDriverConnect(
      dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
      SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // Takes ownership so the connection handle is freed when CheckOdbc throws; the diagnostics are
    // still read first, because failed lives until the end of the block.
    OdbcHandle failed(SQL_HANDLE_DBC, dbc);
    CheckOdbc(rc, SQL_HANDLE_DBC, dbc, "cannot connect to the database");
  }
  dbc_ = OdbcHandle(SQL_HANDLE_DBC, dbc);
}

void OdbcConnection::StartTransaction() {
  CheckOdbc(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
            SQL_HANDLE_DBC, dbc_.get(), "cannot start a transaction");
  inTransaction_ = true;
}

void OdbcConnection::Commit() {
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT), SQL_HANDLE_DBC, dbc_.get(),
            "cannot commit the transaction");
  inTransaction_ = false;
  // Autocommit is restored only after a successful commit; if SQLEndTran throws, inTransaction_
  // stays true, so a later Rollback still runs.
  SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                    0);
}

// Cannot throw, so it is usable during cleanup; instead, any failure marks the connection broken,
// so it is not reused in an unknown transaction state.
void OdbcConnection::Rollback() noexcept {
  if (!inTransaction_) return;
  if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK))) broken_ = true;
  inTransaction_ = false;
  if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0)))
    broken_ = true;
}

void OdbcConnection::ExecuteDirect(const std::string& sql) {
  SQLHANDLE stmt = SQL_NULL_HANDLE;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &stmt), SQL_HANDLE_DBC, dbc_.get(),
            "cannot allocate a statement");
  OdbcHandle owner(SQL_HANDLE_STMT, stmt);
  try {
    CheckOdbc(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                            static_cast<SQLINTEGER>(sql.size())),
              SQL_HANDLE_STMT, stmt, "cannot execute the statement");
    SQLRETURN rc;
    // A batch can produce several results; each one is consumed so that errors raised by later
    // statements surface here. SQL_NO_DATA ends the loop.
    while ((rc = SQLMoreResults(stmt)) != SQL_NO_DATA)
      CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "cannot execute the statement");
  } catch (const DatabaseError& e) {
    // Only lost-link states mark the connection; an ordinary SQL error leaves it reusable.
    if (e.IsConnectionLost()) broken_ = true;
    throw;
  }
}

}  // namespace morvik
