/*
 * Implements Query, Param and Field over ODBC. SetSql rewrites ":name" markers to "?" and keeps
 * one Param per distinct name. Execute binds each marker from its Param, runs the text and copies
 * the first result set into memory as rows of SqlValue; the statement handle is freed before
 * Execute returns. Field then reads one cell of the current row and converts it on request. Errors
 * that mean a lost link mark the physical connection broken before they are rethrown.
 */
#include "data/query.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "data/odbc_error.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// A marker name must start with a letter or underscore, so ":1" or ": x" stay in the text
// unchanged.
bool IsParamStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsParamChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Turns ":name" markers into "?" and lists the name of each marker in order. Quoted texts,
// bracketed names and comments are copied untouched; "::" stays as it is.
std::string ParseParameters(const std::string& sql, std::vector<std::string>& names) {
  std::string out;
  out.reserve(sql.size());
  for (size_t i = 0; i < sql.size();) {
    char c = sql[i];
    // An unterminated quote or bracket copies the rest of the text. A doubled quote ends one span
    // and starts the next at once, so 'it''s :x' is copied whole, with no marker.
    if (c == '\'' || c == '"' || c == '[') {
      char close = c == '[' ? ']' : c;
      size_t end = sql.find(close, i + 1);
      end = end == std::string::npos ? sql.size() : end + 1;
      out.append(sql, i, end - i);
      i = end;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      size_t end = sql.find('\n', i);
      end = end == std::string::npos ? sql.size() : end;
      out.append(sql, i, end - i);
      i = end;
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      size_t end = sql.find("*/", i + 2);
      end = end == std::string::npos ? sql.size() : end + 2;
      out.append(sql, i, end - i);
      i = end;
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      out += "::";
      i += 2;
    } else if (c == ':' && i + 1 < sql.size() && IsParamStart(sql[i + 1])) {
      size_t end = i + 1;
      while (end < sql.size() && IsParamChar(sql[end])) ++end;
      // A repeated name is listed once per occurrence; SetSql maps each occurrence back to one
      // shared Param.
      names.push_back(sql.substr(i + 1, end - i - 1));
      out += '?';
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Character columns described with a size over 8000 count as LongText, e.g. size 10000 gives
// LongText and size 50 gives Text. Unknown types are later read as text.
SqlType TypeFromOdbc(SQLSMALLINT type, SQLULEN size) {
  switch (type) {
    case SQL_INTEGER: return SqlType::Integer;
    case SQL_SMALLINT:
    case SQL_TINYINT: return SqlType::SmallInt;
    case SQL_BIGINT: return SqlType::BigInt;
    case SQL_BIT: return SqlType::Bit;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return SqlType::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC: return SqlType::Decimal;
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: return SqlType::DateTime;
    case SQL_TYPE_DATE: return SqlType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME: return SqlType::Time;
    case SQL_GUID: return SqlType::Guid;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return SqlType::Binary;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return SqlType::LongText;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR: return size > 8000 ? SqlType::LongText : SqlType::Text;
    default: return SqlType::Unknown;
  }
}

// Reads "yyyy-mm-dd[ hh:mm:ss[.fff]]" (or "hh:mm:ss") as the database returns date-times.
bool ParseDbDateTime(const std::string& text, DateTime& out) {
  DateTime d;
  int fraction = 0;
  char fractionText[10] = "";
  // A '-' at position 4 marks a date. "%*[ T]" accepts a space or a 'T' before the time. At least
  // year, month and day are required; missing time parts keep their default values.
  if (text.size() >= 10 && text[4] == '-') {
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d:%2d.%9s", &d.year, &d.month,
                        &d.day, &d.hour, &d.minute, &d.second, fractionText);
    if (n < 3) return false;
  } else {
    int n = std::sscanf(text.c_str(), "%2d:%2d:%2d.%9s", &d.hour, &d.minute, &d.second,
                        fractionText);
    if (n < 2) return false;
  }
  // Digits past the third are dropped, and fewer digits are scaled up: ".5" gives 500 ms,
  // ".1234567" gives 123 ms.
  int digits = 0;
  for (const char* p = fractionText; *p && digits < 3 && std::isdigit(static_cast<unsigned char>(*p));
       ++p, ++digits)
    fraction = fraction * 10 + (*p - '0');
  for (; digits < 3; ++digits) fraction *= 10;
  d.millisecond = fraction;
  // A value that IsValid rejects leaves out unchanged.
  if (!d.IsValid()) return false;
  out = d;
  return true;
}

// The whole text, apart from surrounding blanks, must be the number; a single leading '+' is
// skipped because from_chars rejects it. " 42 " gives 42, "4x" fails.
bool ParseInteger(const std::string& text, int64_t& out) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  if (*first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && ptr == last;
}

// Trims blanks like ParseInteger, but a leading '+' is not skipped and makes the parse fail.
bool ParseDouble(const std::string& text, double& out) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  auto [ptr, ec] = std::from_chars(text.data() + b, text.data() + e + 1, out);
  return ec == std::errc() && ptr == text.data() + e + 1;
}

// Reads the whole of one column of the current row as text or bytes.
bool GetLongData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::string& out) {
  out.clear();
  char buffer[8192];
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "cannot read a column");
    if (indicator == SQL_NULL_DATA) return false;
    // For character data the driver writes a terminating zero, so a full chunk carries one byte
    // less than the buffer.
    size_t room = cType == SQL_C_CHAR ? sizeof buffer - 1 : sizeof buffer;
    // The indicator is the length still to come, or SQL_NO_TOTAL. When it exceeds the room, this
    // chunk was cut off and only the room is kept: a 20000-byte text arrives as 8191, 8191 and
    // 3618 bytes.
    size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room)
                     ? room
                     : static_cast<size_t>(indicator);
    out.append(buffer, got);
    // SQL_SUCCESS marks the last piece; SQL_SUCCESS_WITH_INFO means more data remains.
    if (rc == SQL_SUCCESS) break;
  }
  return true;
}

SqlValue ReadColumn(SQLHSTMT stmt, SQLUSMALLINT column, SqlType type) {
  switch (type) {
    case SqlType::Integer:
    case SqlType::SmallInt:
    case SqlType::BigInt:
    case SqlType::Bit: {
      SQLBIGINT value = 0;
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt, column, SQL_C_SBIGINT, &value, 0, &indicator);
      if (SQL_SUCCEEDED(rc)) {
        if (indicator == SQL_NULL_DATA) return {};
        return static_cast<int64_t>(value);
      }
      break;  // not convertible (a text in a loosely typed column): read it as text below
    }
    case SqlType::Float: {
      double value = 0;
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt, column, SQL_C_DOUBLE, &value, 0, &indicator);
      if (SQL_SUCCEEDED(rc)) {
        if (indicator == SQL_NULL_DATA) return {};
        return value;
      }
      break;
    }
    case SqlType::Binary: {
      std::string bytes;
      if (!GetLongData(stmt, column, SQL_C_BINARY, bytes)) return {};
      return bytes;
    }
    // Decimal, text, date, time, GUID and unknown columns are all read as characters below.
    default:
      break;
  }
  std::string text;
  if (!GetLongData(stmt, column, SQL_C_CHAR, text)) return {};
  // Date and time columns arrive as text and are parsed here; text that does not parse is kept as
  // a string.
  if (type == SqlType::DateTime || type == SqlType::Date || type == SqlType::Time) {
    DateTime value;
    if (ParseDbDateTime(text, value)) return value;
  }
  return text;
}

// Buffers that must stay alive while a statement executes.
struct BoundValue {
  SQLBIGINT integer = 0;
  double real = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  SQL_DATE_STRUCT date{};
  std::string text;
  // Handed to SQLBindParameter by address: SQL_NULL_DATA for null, the byte length for text and
  // bytes. Every BoundValue lives in a vector sized before binding, so these addresses stay fixed
  // through execution.
  SQLLEN indicator = 0;
};

// Float and Decimal are sent as double; Text, Time, Guid and Unknown are sent as varchar.
SQLSMALLINT OdbcSqlType(SqlType type) {
  switch (type) {
    case SqlType::Integer: return SQL_INTEGER;
    case SqlType::SmallInt: return SQL_SMALLINT;
    case SqlType::BigInt: return SQL_BIGINT;
    case SqlType::Bit: return SQL_BIT;
    case SqlType::Float:
    case SqlType::Decimal: return SQL_DOUBLE;
    case SqlType::DateTime: return SQL_TYPE_TIMESTAMP;
    case SqlType::Date: return SQL_TYPE_DATE;
    case SqlType::Binary: return SQL_LONGVARBINARY;
    case SqlType::LongText: return SQL_LONGVARCHAR;
    default: return SQL_VARCHAR;
  }
}

void BindParam(SQLHSTMT stmt, SQLUSMALLINT number, const Param& param, BoundValue& bound) {
  const SqlValue& value = param.Value();
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = OdbcSqlType(param.DataType());
  SQLULEN size = 0;
  SQLSMALLINT digits = 0;
  SQLPOINTER data = nullptr;
  SQLLEN bufferLength = 0;
  // A null still gets a data pointer and a nonzero size; the SQL type stays the one derived from
  // the parameter's declared type.
  if (IsNull(value)) {
    bound.indicator = SQL_NULL_DATA;
    size = 1;
    data = &bound.integer;
  } else if (auto* i = std::get_if<int64_t>(&value)) {
    bound.integer = *i;
    cType = SQL_C_SBIGINT;
    // An untyped integer (varchar by default) is declared as bigint; a declared Integer, SmallInt
    // or BigInt keeps its own type.
    if (sqlType == SQL_VARCHAR) sqlType = SQL_BIGINT;
    data = &bound.integer;
  } else if (auto* d = std::get_if<double>(&value)) {
    bound.real = *d;
    cType = SQL_C_DOUBLE;
    sqlType = SQL_DOUBLE;
    size = 15;
    data = &bound.real;
  } else if (auto* t = std::get_if<DateTime>(&value)) {
    // A Date parameter sends only year, month and day. Other values go as timestamps with the
    // milliseconds turned into nanoseconds, e.g. 250 ms becomes 250000000.
    if (param.DataType() == SqlType::Date) {
      bound.date = {static_cast<SQLSMALLINT>(t->year), static_cast<SQLUSMALLINT>(t->month),
                    static_cast<SQLUSMALLINT>(t->day)};
      cType = SQL_C_TYPE_DATE;
      sqlType = SQL_TYPE_DATE;
      size = 10;
      data = &bound.date;
    } else {
      bound.timestamp = {static_cast<SQLSMALLINT>(t->year),
                         static_cast<SQLUSMALLINT>(t->month),
                         static_cast<SQLUSMALLINT>(t->day),
                         static_cast<SQLUSMALLINT>(t->hour),
                         static_cast<SQLUSMALLINT>(t->minute),
                         static_cast<SQLUSMALLINT>(t->second),
                         static_cast<SQLUINTEGER>(t->millisecond) * 1000000u};
      cType = SQL_C_TYPE_TIMESTAMP;
      sqlType = SQL_TYPE_TIMESTAMP;
      size = 23;
      digits = 3;
      data = &bound.timestamp;
    }
  } else {
    // The driver reads from this copy at execution time, together with the indicator set to its
    // length.
    bound.text = std::get<std::string>(value);
    bound.indicator = static_cast<SQLLEN>(bound.text.size());
    if (param.DataType() == SqlType::Binary) {
      cType = SQL_C_BINARY;
      sqlType = SQL_LONGVARBINARY;
    } else {
      // Texts over 4000 bytes go as long character data. The column size is never 0: "" binds with
      // size 1 and indicator 0.
      sqlType = bound.text.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
    }
    size = bound.text.empty() ? 1 : bound.text.size();
    data = bound.text.data();
    bufferLength = static_cast<SQLLEN>(bound.text.size());
  }
  CheckOdbc(SQLBindParameter(stmt, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, data,
                             bufferLength, &bound.indicator),
            SQL_HANDLE_STMT, stmt, ("cannot bind parameter " + param.Name()).c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Param

void Param::SetInteger(int64_t value) {
  // A type declared as BigInt or SmallInt is kept; any other type, including an earlier Text,
  // becomes Integer.
  value_ = value;
  if (dataType_ != SqlType::BigInt && dataType_ != SqlType::SmallInt) dataType_ = SqlType::Integer;
  assigned_ = true;
}

void Param::SetFloat(double value) {
  value_ = value;
  dataType_ = SqlType::Float;
  assigned_ = true;
}

void Param::SetText(std::string value) {
  value_ = std::move(value);
  // A LongText declaration survives assigning a new text; any other type becomes Text.
  if (dataType_ != SqlType::LongText) dataType_ = SqlType::Text;
  assigned_ = true;
}

void Param::SetDateTime(const DateTime& value) {
  value_ = value;
  dataType_ = SqlType::DateTime;
  assigned_ = true;
}

// The time parts are dropped, so the value reads as that day with every time field at its default.
void Param::SetDate(const DateTime& value) {
  DateTime date;
  date.year = value.year;
  date.month = value.month;
  date.day = value.day;
  value_ = date;
  dataType_ = SqlType::Date;
  assigned_ = true;
}

void Param::SetBytes(std::string bytes) {
  value_ = std::move(bytes);
  dataType_ = SqlType::Binary;
  assigned_ = true;
}

// dataType_ is kept, so BindParam declares the null with the type of the last value assigned.
void Param::SetNull() {
  value_ = std::monostate{};
  assigned_ = true;
}

std::string Param::ValueText() const {
  if (auto* i = std::get_if<int64_t>(&value_)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&value_)) return FloatToText(*d);
  if (auto* t = std::get_if<DateTime>(&value_)) {
    std::string iso = t->IsoText();
    // Position 10 follows the ten-character date, so the separator there becomes a space; a Date
    // keeps only those ten characters.
    iso[10] = ' ';
    return dataType_ == SqlType::Date ? iso.substr(0, 10) : iso;
  }
  if (auto* s = std::get_if<std::string>(&value_)) return *s;
  return "";
}

// ---------------------------------------------------------------------------------------------
// Field

std::string Field::AsString() const {
  const SqlValue& v = *value_;
  if (auto* i = std::get_if<int64_t>(&v)) {
    // Bit columns, read as integers, print "True" or "False" instead of 1 or 0.
    if (info_->type == SqlType::Bit) return *i ? "True" : "False";
    return std::to_string(*i);
  }
  if (auto* d = std::get_if<double>(&v)) return FloatToText(*d);
  if (auto* t = std::get_if<DateTime>(&v)) {
    std::string iso = t->IsoText();
    iso[10] = ' ';
    return iso;
  }
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

int64_t Field::AsInteger() const {
  const SqlValue& v = *value_;
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  // Doubles truncate toward zero, e.g. -2.7 gives -2.
  if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(std::trunc(*d));
  if (auto* s = std::get_if<std::string>(&v)) {
    int64_t n = 0;
    if (ParseInteger(*s, n)) return n;
    double d = 0;
    // Decimal columns arrive as text, so "12.50" is parsed as a double and truncated to 12; text
    // in any other column type must be a whole integer, or the call throws.
    if (info_->type == SqlType::Decimal && ParseDouble(*s, d))
      return static_cast<int64_t>(std::trunc(d));
    throw ConversionError("'" + *s + "' is not a valid integer value");
  }
  if (std::holds_alternative<DateTime>(v))
    throw ConversionError("field " + info_->name + " is not an integer");
  // Reached for null, which gives 0.
  return 0;
}

double Field::AsFloat() const {
  const SqlValue& v = *value_;
  if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* s = std::get_if<std::string>(&v)) {
    double d = 0;
    if (ParseDouble(*s, d)) return d;
    throw ConversionError("'" + *s + "' is not a valid floating point value");
  }
  if (std::holds_alternative<DateTime>(v))
    throw ConversionError("field " + info_->name + " is not a number");
  // Reached for null, which gives 0.
  return 0;
}

DateTime Field::AsDateTime() const {
  const SqlValue& v = *value_;
  if (auto* t = std::get_if<DateTime>(&v)) return *t;
  if (auto* s = std::get_if<std::string>(&v)) {
    DateTime d;
    if (ParseDbDateTime(*s, d)) return d;
    throw ConversionError("'" + *s + "' is not a valid date and time");
  }
  // Null gives a default DateTime; integers and doubles throw.
  if (IsNull()) return DateTime{};
  throw ConversionError("field " + info_->name + " is not a date-time");
}

// ---------------------------------------------------------------------------------------------
// Query

void Query::SetSql(std::string sql) {
  // Close drops the previous result, since its columns belong to the old text.
  Close();
  sql_ = std::move(sql);
  std::vector<std::string> names;
  odbcSql_ = ParseParameters(sql_, names);
  // Parameters and column hints are reset, so values and hints must be set after SetSql.
  params_.clear();
  typeHints_.clear();
  markerParams_.clear();
  for (const std::string& name : names) {
    size_t index = params_.size();
    // Names equal by SameText share one Param: "A = :X OR B = :Y OR C = :X" gives params X and Y
    // and markerParams_ [0, 1, 0].
    for (size_t i = 0; i < params_.size(); ++i)
      if (SameText(params_[i].Name(), name)) index = i;
    if (index == params_.size()) params_.emplace_back(name);
    markerParams_.push_back(index);
  }
}

Param* Query::FindParam(const std::string& name) {
  for (Param& p : params_)
    if (SameText(p.Name(), name)) return &p;
  return nullptr;
}

Param& Query::ParamByName(const std::string& name) {
  if (Param* p = FindParam(name)) return *p;
  throw DatabaseError("Parameter '" + name + "' not found", "07009");
}

void Query::Open() { Execute(true); }

int64_t Query::ExecSql() { return Execute(false); }

void Query::Close() {
  columns_.clear();
  rows_.clear();
  row_ = 0;
  active_ = false;
}

// Applied by name at the next Execute, and only to columns described as Unknown, Text or LongText;
// SetSql clears them.
void Query::SetColumnTypeHint(const std::string& name, SqlType type) {
  typeHints_.emplace_back(name, type);
}

int64_t Query::Execute(bool wantRows) {
  Close();
  OdbcConnection& connection = connection_->Physical();
  SQLHANDLE stmt = SQL_NULL_HANDLE;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, connection.handle(), &stmt), SQL_HANDLE_DBC,
            connection.handle(), "cannot allocate a statement");
  OdbcHandle owner(SQL_HANDLE_STMT, stmt);
  int64_t affected = -1;
  try {
    // Sized once before binding and never resized, so the buffer addresses held by the statement
    // stay valid until owner frees it.
    std::vector<BoundValue> bound(markerParams_.size());
    for (size_t i = 0; i < markerParams_.size(); ++i)
      BindParam(stmt, static_cast<SQLUSMALLINT>(i + 1), params_[markerParams_[i]], bound[i]);
    SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(odbcSql_.data()),
                                 static_cast<SQLINTEGER>(odbcSql_.size()));
    CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "cannot execute the statement");
    bool haveRows = false;
    // Walks every result of the batch. Only the first result with columns is kept; later ones are
    // skipped. For column-less results the last reported count wins: "INSERT ...; SELECT ..."
    // yields the insert's count and the select's rows.
    while (rc != SQL_NO_DATA) {
      SQLSMALLINT columnCount = 0;
      CheckOdbc(SQLNumResultCols(stmt, &columnCount), SQL_HANDLE_STMT, stmt,
                "cannot read the result");
      if (columnCount > 0 && !haveRows) {
        haveRows = true;
        for (SQLSMALLINT c = 1; c <= columnCount; ++c) {
          SQLCHAR name[256];
          SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
          SQLULEN size = 0;
          CheckOdbc(SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size,
                                   &decimals, &nullable),
                    SQL_HANDLE_STMT, stmt, "cannot describe the result");
          ColumnInfo info;
          info.name = reinterpret_cast<char*>(name);
          info.type = TypeFromOdbc(type, size);
          info.size = static_cast<int>(size);
          info.decimals = decimals;
          // A hint overrides only character or unknown column types, so a column described as
          // integer or date keeps its type.
          for (const auto& [hintName, hintType] : typeHints_)
            if (SameText(hintName, info.name) &&
                (info.type == SqlType::Unknown || info.type == SqlType::Text ||
                 info.type == SqlType::LongText))
              info.type = hintType;
          columns_.push_back(std::move(info));
        }
        // Every row is fetched and stored now, before the statement handle is freed at the end of
        // Execute.
        while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
          CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "cannot fetch a row");
          std::vector<SqlValue> row;
          row.reserve(columns_.size());
          for (size_t c = 0; c < columns_.size(); ++c)
            row.push_back(ReadColumn(stmt, static_cast<SQLUSMALLINT>(c + 1), columns_[c].type));
          rows_.push_back(std::move(row));
        }
      } else if (columnCount == 0) {
        SQLLEN count = -1;
        if (SQL_SUCCEEDED(SQLRowCount(stmt, &count)) && count >= 0) affected = count;
      }
      rc = SQLMoreResults(stmt);
      CheckOdbc(rc, SQL_HANDLE_STMT, stmt, "cannot execute the statement");
    }
    // Open needs a result set; ExecSql accepts a statement without one.
    if (wantRows && !haveRows) throw DatabaseError("the statement returned no result set", "24000");
  } catch (const DatabaseError& e) {
    if (e.IsConnectionLost()) connection.MarkBroken();
    // Discards any partial columns and rows, so a failed Execute leaves the query inactive and
    // empty.
    Close();
    throw;
  }
  // After ExecSql the query is inactive even when rows were read; affected stays -1 when no result
  // reported a count.
  active_ = wantRows;
  row_ = 0;
  return affected;
}

int Query::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (SameText(columns_[i].name, name)) return static_cast<int>(i);
  return -1;
}

bool Query::HasField(const std::string& name) const { return ColumnIndex(name) >= 0; }

Field Query::FieldAt(int index) const {
  if (index < 0 || index >= FieldCount()) throw DatabaseError("field index out of range", "07009");
  if (Eof()) throw DatabaseError("no current row", "24000");
  // The Field refers into columns_ and rows_, so it must not be used after the next SetSql,
  // Execute or Close.
  return Field(columns_[static_cast<size_t>(index)], rows_[row_][static_cast<size_t>(index)]);
}

Field Query::FieldByName(const std::string& name) const {
  int index = ColumnIndex(name);
  if (index < 0) throw DatabaseError("Field '" + name + "' not found", "07009");
  return FieldAt(index);
}

int64_t InsertAndReadId(Query& insert, const SqlDialect::InsertReturningId& statements) {
  // With no follow-up select, the insert text itself must return the identifier as a result set,
  // read from its first column.
  if (statements.selectId.empty()) {
    insert.Open();
    if (insert.Eof()) throw DatabaseError("the insert returned no identifier", "24000");
    return insert.FieldAt(0).AsInteger();
  }
  insert.ExecSql();
  // Runs on the insert's connection, so the select sees the same session and transaction as the
  // insert.
  Query select(insert.Connection());
  select.SetSql(statements.selectId);
  select.Open();
  if (select.Eof()) throw DatabaseError("the insert returned no identifier", "24000");
  return select.FieldAt(0).AsInteger();
}

const char* SqlTypeName(SqlType type) {
  switch (type) {
    case SqlType::Integer: return "integer";
    case SqlType::SmallInt: return "smallint";
    case SqlType::BigInt: return "bigint";
    case SqlType::Bit: return "bit";
    case SqlType::Float: return "float";
    case SqlType::Decimal: return "decimal";
    case SqlType::Text: return "text";
    case SqlType::LongText: return "long text";
    case SqlType::DateTime: return "date-time";
    case SqlType::Date: return "date";
    case SqlType::Time: return "time";
    case SqlType::Guid: return "guid";
    case SqlType::Binary: return "binary";
    default: return "unknown";
  }
}

}  // namespace morvik
