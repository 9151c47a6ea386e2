/*
 * Wraps a pooled connection that is taken lazily. Physical opens it on first use, and Close, which
 * the destructor also runs, hands it back to the pool, where it is rolled back.
 */
#include "data/db_connection.h"

#include "data/connection_pool.h"
#include "data/odbc_error.h"

namespace morvik {

DbConnection::DbConnection(std::string definitionName)
    : definitionName_(std::move(definitionName)) {}

DbConnection::~DbConnection() { Close(); }

void DbConnection::Open() {
  if (!physical_) physical_ = ConnectionPool::Acquire(definitionName_);
}

void DbConnection::Close() noexcept {
  // Moving into Release leaves physical_ null, so a second Close, or the destructor after Close,
  // does nothing.
  if (physical_) ConnectionPool::Release(definitionName_, std::move(physical_));
}

OdbcConnection& DbConnection::Physical() {
  Open();
  return *physical_;
}

const SqlDialect& DbConnection::Dialect() {
  // The dialect reference is looked up once and cached for later calls.
  if (!dialect_) dialect_ = &ConnectionPool::Definition(definitionName_).Dialect();
  return *dialect_;
}

void DbConnection::StartTransaction() { Physical().StartTransaction(); }

void DbConnection::Commit() { Physical().Commit(); }

void DbConnection::Rollback() noexcept {
  if (physical_) physical_->Rollback();
}

void DbConnection::ExecuteBatch(const std::string& sql) { Physical().ExecuteDirect(sql); }

}  // namespace morvik
