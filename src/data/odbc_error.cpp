/*
 * Turns a failed ODBC return code into a DatabaseError whose message joins up to five diagnostic
 * records and whose state is the first record's SQL state, which IsConnectionLost then classifies.
 */
#include "data/odbc_error.h"

namespace morvik {

bool DatabaseError::IsConnectionLost() const {
  // Class "08" covers connection exceptions, e.g. "08S01"; "HYT01" is a connection timeout.
  return sqlState_.rfind("08", 0) == 0 || sqlState_ == "HYT01";
}

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* context) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
  std::string message = context;
  std::string firstState;
  if (rc == SQL_INVALID_HANDLE) {
    throw DatabaseError(message + ": invalid handle", "HY000");
  }
  SQLCHAR state[6];
  SQLINTEGER nativeError = 0;
  SQLCHAR text[1024];
  SQLSMALLINT textLength = 0;
  // Stops at the first SQLGetDiagRec call that does not succeed, e.g. SQL_NO_DATA past the last
  // record.
  for (SQLSMALLINT record = 1; record <= 5; ++record) {
    if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, record, state, &nativeError, text,
                                     sizeof text, &textLength)))
      break;
    if (firstState.empty()) firstState.assign(reinterpret_cast<char*>(state), 5);
    message += record == 1 ? ": " : "; ";
    message.append(reinterpret_cast<char*>(text));
  }
  // No record could be read, so the message and the state fall back to generic values.
  if (firstState.empty()) {
    message += ": unknown database error";
    firstState = "HY000";
  }
  throw DatabaseError(message, firstState);
}

}  // namespace morvik
