/*
 * Turns the panel's JSON object into the SET list and bound parameters of an UPDATE. The
 * constructor builds a catalogue of lower-case column names with type codes from the record's
 * property list. parseJsonToUpdate matches JSON members against that catalogue to write the
 * assignments. setparamtype types the statement's parameters from the same catalogue, and
 * setqryparam then reads each parameter's value from the JSON member of the same name.
 */
#include "data/rps_dao_base.h"

#include "data/json_value_text.h"

#include "service/rps_lib_util.h"

namespace morvik {

TDaobase::TDaobase(const TPropertyList* objType)
    : objType_(objType), qry_(connection_) {
  setFields();
}

TDaobase::~TDaobase() = default;

int TDaobase::TypeCode(TPropertyKind kind) {
  switch (kind) {
    case TPropertyKind::DateTime: return 1;
    case TPropertyKind::Integer: return 2;
    case TPropertyKind::Double: return 3;
    case TPropertyKind::Text: return 4;
    case TPropertyKind::Guid: return 5;
    case TPropertyKind::Variant: return 6;
    default: return 0;
  }
}

SqlType TDaobase::SqlTypeOfCode(int code) {
  switch (code) {
    case 1: return SqlType::DateTime;
    case 2: return SqlType::Integer;
    case 3: return SqlType::Float;
    case 4: return SqlType::Text;
    case 5: return SqlType::Guid;
    default: return SqlType::Unknown;
  }
}

// Clearing first lets a second call rebuild the catalogue rather than append to it; a null list
// leaves it empty, so FindField then matches nothing.
void TDaobase::setFields() {
  fields_.clear();
  if (!objType_) return;
  for (const TPropertyInfo& property : *objType_) {
    TMyfieldType entry{TypeCode(property.Kind), LowerCase(property.Name)};
    fields_.emplace_back(entry.FieldName, entry);
  }
}

const TMyfieldType* TDaobase::FindField(const std::string& name) const {
  for (const auto& [key, entry] : fields_)
    if (SameText(key, name)) return &entry;
  return nullptr;
}

int TDaobase::parseJsonToUpdate(std::string& sql) const {
  if (!jsonOb_.is_object()) return 0;
  std::string separator;
  int count = 0;
  for (const auto& [key, value] : jsonOb_.items()) {
    const TMyfieldType* field = FindField(key);
    // Members that name no property are dropped and GUID columns are never assigned. Example:
    // {"Serie":"A","Cnae":"1"} appends " serie= :Serie" then "  , cnae= :Cnae" and returns 2.
    if (!field || field->FieldType == 5) continue;
    // The parameter carries the member's own spelling, so setqryparam finds its value; the
    // key matched a property name, so it is a plain identifier.
    sql += " " + separator + field->FieldName + "= :" + key + "\n";
    separator = " , ";
    ++count;
  }
  return count;
}

void TDaobase::setparamtype() {
  for (const auto& [key, field] : fields_) {
    const SqlType type = SqlTypeOfCode(field.FieldType);
    if (type == SqlType::Unknown) continue;
    // Parameter names compare without regard to case, so the lower-case catalogue name finds a
    // parameter written ":Serie".
    if (Param* param = qry_.FindParam(field.FieldName)) param->SetDataType(type);
  }
}

void TDaobase::setqryparam() {
  if (!jsonOb_.is_object()) return;
  for (Param& param : qry_.Params()) {
    // This lookup is exact, unlike the catalogue's, so a member spelled differently from its
    // parameter leaves that parameter unbound.
    auto member = jsonOb_.find(param.Name());
    if (member == jsonOb_.end()) continue;
    const std::string text = JsonValueText(*member);
    switch (param.DataType()) {
      case SqlType::Integer:
      case SqlType::SmallInt:
      case SqlType::BigInt:
        param.SetInteger(TextToIntDef(text));
        break;
      case SqlType::Float:
      case SqlType::Decimal:
        param.SetFloat(TextToFloatFlex(text));
        break;
      case SqlType::DateTime:
        param.SetDateTime(TextToDateTime(text));
        break;
      default:
        param.SetText(text);
        break;
    }
  }
}

std::string TDaobase::processError(const std::string& message) {
  nlohmann::ordered_json answer;
  answer["codretorno"] = "500";
  answer["msgretorno"] = message;
  // The replace handler turns invalid UTF-8 in the message into U+FFFD instead of throwing.
  return answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace morvik
