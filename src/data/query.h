#ifndef MORVIK_DATA_QUERY_H
#define MORVIK_DATA_QUERY_H

#include <cstdint>
#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/sql_value.h"

namespace morvik {

// A named statement parameter (":name" in the statement text; names compare without regard
// to case). Its value is bound with the SQL type of the value set, or the declared DataType.
class Param {
 public:
  explicit Param(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  SqlType DataType() const { return dataType_; }
  // Declares the parameter's SQL type without giving it a value.
  void SetDataType(SqlType type) { dataType_ = type; }

  void SetInteger(int64_t value);
  void SetFloat(double value);
  void SetText(std::string value);
  void SetDateTime(const DateTime& value);
  void SetDate(const DateTime& value);
  // A large object of bytes.
  void SetBytes(std::string bytes);
  // NULL of the declared type.
  void SetNull();

  const SqlValue& Value() const { return value_; }
  bool Assigned() const { return assigned_; }
  // The value as text, for the parameter dumps of the log.
  std::string ValueText() const;

 private:
  std::string name_;
  SqlType dataType_ = SqlType::Unknown;
  SqlValue value_;
  bool assigned_ = false;
};

// A result column: its name and the SQL type the database gave it.
struct ColumnInfo {
  std::string name;
  SqlType type = SqlType::Unknown;
  int size = 0;       // characters, or precision of a decimal
  int decimals = 0;   // scale of a decimal
};

// A read-only view of one column of the current row; valid while the query's rows are.
class Field {
 public:
  Field(const ColumnInfo& info, const SqlValue& value) : info_(&info), value_(&value) {}

  const std::string& Name() const { return info_->name; }
  const ColumnInfo& Info() const { return *info_; }
  SqlType Type() const { return info_->type; }
  const SqlValue& Value() const { return *value_; }
  bool IsNull() const { return morvik::IsNull(*value_); }

  // The value as text: integers in decimal, floats in the regional format, date-times as
  // "yyyy-mm-dd hh:mm:ss", NULL as "".
  std::string AsString() const;
  // The value as an integer (a float is truncated); NULL gives 0. Throws ConversionError for
  // a text that does not read as an integer.
  int64_t AsInteger() const;
  // NULL gives 0. Throws ConversionError for a text that does not read as a number.
  double AsFloat() const;
  // NULL gives the zero date. Throws ConversionError for a text that is not a date-time.
  DateTime AsDateTime() const;

 private:
  const ColumnInfo* info_;
  const SqlValue* value_;
};

// A statement on a DbConnection, in the manner of the host's data-access components: set the
// text with ":name" parameters, give the parameters values, then Open (reads every row of the
// first result) or ExecSql. Rows are kept in memory and walked with First/Next/Eof.
// Not thread-safe; the connection must outlive the query.
class Query {
 public:
  explicit Query(DbConnection& connection) : connection_(&connection) {}

  // Replaces the statement text, its parameter list and the column type hints; closes the
  // result.
  void SetSql(std::string sql);
  const std::string& Sql() const { return sql_; }
  std::vector<Param>& Params() { return params_; }
  // Throws DatabaseError when the statement has no parameter of that name.
  Param& ParamByName(const std::string& name);
  Param* FindParam(const std::string& name);

  // Executes and keeps every row of the first result that has columns.
  void Open();
  // Executes; returns the number of rows the last statement changed (-1 when unknown).
  int64_t ExecSql();
  void Close();
  bool Active() const { return active_; }

  void First() { row_ = 0; }
  void Next() { if (row_ < rows_.size()) ++row_; }
  bool Eof() const { return row_ >= rows_.size(); }
  bool IsEmpty() const { return rows_.empty(); }
  size_t RecordCount() const { return rows_.size(); }

  int FieldCount() const { return static_cast<int>(columns_.size()); }
  const std::vector<ColumnInfo>& Columns() const { return columns_; }
  // Columns of the current row; throw DatabaseError past the end or for an unknown name.
  Field FieldAt(int index) const;
  Field FieldByName(const std::string& name) const;
  bool HasField(const std::string& name) const;

  // Gives a computed column the type the host's SQL Server reports for it, where the embedded
  // engine reports no type for expressions (applied only to columns read as text or unknown).
  // Give hints after SetSql.
  void SetColumnTypeHint(const std::string& name, SqlType type);

  DbConnection& Connection() { return *connection_; }

 private:
  int64_t Execute(bool wantRows);
  int ColumnIndex(const std::string& name) const;

  DbConnection* connection_;
  std::string sql_;
  std::string odbcSql_;
  std::vector<Param> params_;
  std::vector<size_t> markerParams_;  // parameter index of each "?" in odbcSql_
  std::vector<std::pair<std::string, SqlType>> typeHints_;
  std::vector<ColumnInfo> columns_;
  std::vector<std::vector<SqlValue>> rows_;
  size_t row_ = 0;
  bool active_ = false;
};

// Runs an insert whose SQL text is statements.insert (already set on `insert`, parameters
// bound) and returns the ID the database stored, reading it as the dialect says.
int64_t InsertAndReadId(Query& insert, const SqlDialect::InsertReturningId& statements);

}  // namespace morvik

#endif
