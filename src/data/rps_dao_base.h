#ifndef MORVIK_DATA_RPS_DAO_BASE_H
#define MORVIK_DATA_RPS_DAO_BASE_H

// The generic JSON-to-SQL layer: a data-access object bound to a record type whose property
// list names a table's columns. From the panel's JSON object it builds the assignment list of
// an UPDATE with one named parameter per accepted member, types the parameters from the
// catalogue and binds their values from the JSON object; values never enter the statement
// text. One object serves one request; not thread-safe.
//
// Calling order: set JsonOb(), write the statement head into a text, parseJsonToUpdate, append
// the WHERE part, Qry().SetSql, setparamtype, setqryparam, execute; answer a failure with
// processError(message).

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/db_connection.h"
#include "data/property_info.h"
#include "data/query.h"

namespace morvik {

// One catalogue entry: the type code of the property's kind and its name in lower case.
// Codes: 1 date-time, 2 integer, 3 double, 4 text, 5 GUID, 6 variant, 0 any other.
struct TMyfieldType {
  int FieldType = 0;
  std::string FieldName;
};

class TDaobase {
 public:
  // Binds the object to the record type's property list (nullptr: no catalogue) and builds
  // the catalogue. The connection is bound to the pooled definition but not opened.
  explicit TDaobase(const TPropertyList* objType);
  virtual ~TDaobase();
  TDaobase(const TDaobase&) = delete;
  TDaobase& operator=(const TDaobase&) = delete;

  // The request's JSON object.
  nlohmann::ordered_json& JsonOb() { return jsonOb_; }
  // The statement being built and run, on the object's own connection.
  Query& Qry() { return qry_; }
  DbConnection& Connection() { return connection_; }
  // The catalogue in declaration order, keyed by the lower-case property name.
  const std::vector<std::pair<std::string, TMyfieldType>>& Fields() const { return fields_; }
  // The catalogue entry of a name (letters compared without regard to case); nullptr if none.
  const TMyfieldType* FindField(const std::string& name) const;

  // Rebuilds the catalogue from the bound property list (empty when none is bound).
  void setFields();
  // Appends to sql one line " <separator><column>= :<member>" for each member of JsonOb()
  // (in its order) that names a catalogue entry other than a GUID; the separator is "" for the
  // first line and " , " after. Returns the number of assignments appended.
  int parseJsonToUpdate(std::string& sql) const;
  // Gives every statement parameter named like a catalogue entry the entry's SQL type
  // (codes 1 to 5; 0 and 6 leave it untouched).
  void setparamtype();
  // Binds every statement parameter for which JsonOb() has a member of exactly that name, from
  // the member's value as text, by the parameter's SQL type: integer TextToIntDef, floating
  // point TextToFloatFlex, date-time TextToDateTime, anything else the text. Other parameters
  // keep their values. Throws ConversionError from the float and date-time conversions.
  void setqryparam();

  // {"codretorno":"500","msgretorno":<message>} as valid JSON, whatever the message holds.
  static std::string processError(const std::string& message);
  // The type code of a property kind and the SQL type of a code (Unknown for 0 and 6).
  static int TypeCode(TPropertyKind kind);
  static SqlType SqlTypeOfCode(int code);

 private:
  const TPropertyList* objType_;
  nlohmann::ordered_json jsonOb_;
  DbConnection connection_;  // declared before the query that uses it
  Query qry_;
  std::vector<std::pair<std::string, TMyfieldType>> fields_;
};

}  // namespace morvik

#endif
