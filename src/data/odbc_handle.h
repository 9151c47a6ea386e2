/*
 * Owns one raw ODBC handle and frees it once, in whichever OdbcHandle last received it through
 * moves. OdbcConnection and Query rely on this to release environment, connection and statement
 * handles while an exception unwinds.
 */
#ifndef MORVIK_DATA_ODBC_HANDLE_H
#define MORVIK_DATA_ODBC_HANDLE_H

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace morvik {

// Move-only owner of one ODBC handle (environment, connection or statement); frees it on
// destruction. Never throws.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  OdbcHandle(SQLSMALLINT type, SQLHANDLE handle) : type_(type), handle_(handle) {}
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept
      : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}
  // Frees the handle it holds before taking over the other one; the self-check keeps x =
  // std::move(x) from freeing the handle it would keep.
  OdbcHandle& operator=(OdbcHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      type_ = other.type_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~OdbcHandle() { Reset(); }

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  explicit operator bool() const { return handle_ != nullptr; }

  void Reset() noexcept {
    if (handle_ != nullptr) {
      // A connection handle is disconnected before it is freed; the result is ignored, so a handle
      // that never connected is freed the same way.
      if (type_ == SQL_HANDLE_DBC) SQLDisconnect(handle_);
      SQLFreeHandle(type_, handle_);
      handle_ = nullptr;
    }
  }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = nullptr;
};

}  // namespace morvik

#endif
