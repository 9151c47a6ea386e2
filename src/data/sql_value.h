#ifndef MORVIK_DATA_SQL_VALUE_H
#define MORVIK_DATA_SQL_VALUE_H

#include <cstdint>
#include <string>
#include <variant>

#include "service/date_time.h"

namespace morvik {

// The SQL type of a bound parameter or of a result column, as far as the service cares: it
// decides how a value is bound and how a column is written to JSON.
enum class SqlType {
  Unknown,
  Integer,   // 32-bit integer
  SmallInt,  // 16-bit (and 8-bit) integer
  BigInt,    // 64-bit integer
  Bit,       // Boolean
  Float,     // floating point
  Decimal,   // fixed-point decimal (precision in the column's size)
  Text,
  LongText,
  DateTime,
  Date,
  Time,
  Guid,
  Binary,    // bytes (large objects stored as bytes)
};

const char* SqlTypeName(SqlType type);

// One value read from or bound to the database. Texts are UTF-8; bytes travel in the string
// alternative too (SqlType::Binary says which).
using SqlValue = std::variant<std::monostate, int64_t, double, std::string, DateTime>;

inline bool IsNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace morvik

#endif
