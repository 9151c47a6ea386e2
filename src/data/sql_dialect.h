#ifndef MORVIK_DATA_SQL_DIALECT_H
#define MORVIK_DATA_SQL_DIALECT_H

#include <string>

namespace morvik {

// The statement pieces that differ between the host's SQL Server and the embedded SQLite
// engine. Every other piece of every statement is shared text. Stateless; one instance per
// engine for the whole process.
class SqlDialect {
 public:
  virtual ~SqlDialect() = default;

  virtual const char* Name() const = 0;
  // "TOP n " placed after SELECT (SQL Server) or "" (SQLite).
  virtual std::string Top(int rows) const = 0;
  // "" (SQL Server) or " LIMIT n" placed at the end of the statement (SQLite).
  virtual std::string Limit(int rows) const = 0;
  // The date part of a date-time expression (or parameter).
  virtual std::string DateOf(const std::string& expression) const = 0;
  // The server's current date (no time part) and current date-time.
  virtual std::string CurrentDate() const = 0;
  virtual std::string CurrentDateTime() const = 0;
  // A ten-digit text expression cast to a number and formatted ##-##-##-####.
  virtual std::string VersionPattern(const std::string& textExpression) const = 0;
  // An integer cast of a text expression.
  virtual std::string CastToInteger(const std::string& expression) const = 0;
  // Text concatenation operator.
  virtual std::string Concat(const std::string& left, const std::string& right) const = 0;
  // An INSERT that gives back the ID the database stored: run `insert` with the parameters;
  // when `selectId` is empty the insert itself returns the ID as a one-row result, otherwise
  // `selectId`, run next on the same connection, does. Columns and values are given without
  // parentheses. See InsertAndReadId (query.h).
  struct InsertReturningId {
    std::string insert;
    std::string selectId;
  };
  virtual InsertReturningId InsertReturningIdStatements(const std::string& table,
                                                        const std::string& columns,
                                                        const std::string& values) const = 0;
  // A row source for the tax function of one coupon line, joined to the line alias L and
  // coupon alias C; its columns are reached through the alias T.
  virtual std::string TaxFunctionJoin() const = 0;
  // The value of one tax ("PIS" or "COFINS") of the coupon line L, read from the tax function
  // row T of TaxFunctionJoin; 0 when the product has no tax row.
  virtual std::string TaxValue(const std::string& tax) const = 0;
  // Suffix of a SELECT that reads the lot counter row under an update lock (inside the
  // transaction) - or, where the engine locks the whole database for a writer, nothing.
  virtual std::string UpdateLockHint() const = 0;
  // Statement that takes the write lock at the start of a transaction, when the engine needs
  // one to keep a read-then-write step atomic (SQLite: a dummy write); empty otherwise.
  virtual std::string BeginWriteLock() const = 0;
};

const SqlDialect& MssqlDialect();
const SqlDialect& SqliteDialect();

}  // namespace morvik

#endif
