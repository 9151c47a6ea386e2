#ifndef MORVIK_DATA_PROPERTY_INFO_H
#define MORVIK_DATA_PROPERTY_INFO_H

// The run-time description of a record's declared properties: each property's name and the kind
// of its type, in declaration order. Records that the JSON-to-SQL layer or the panel's mappers
// address by name publish such a list. Plain constant data; safe to read from any thread.

#include <string>
#include <vector>

namespace morvik {

// The kind of a property's type.
enum class TPropertyKind {
  Other,     // none of the kinds below
  DateTime,  // a local date and time (DateTime)
  Integer,   // 32-bit signed integer
  Double,    // 64-bit floating point
  Text,      // UTF-8 text
  Guid,      // a GUID
  Variant,   // a value of any kind
};

struct TPropertyInfo {
  const char* Name;
  TPropertyKind Kind;
};

using TPropertyList = std::vector<TPropertyInfo>;

}  // namespace morvik

#endif
