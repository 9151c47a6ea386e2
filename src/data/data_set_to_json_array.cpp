/*
 * Serializes a query's rows to the panel's JSON text. Each field is rendered by its column type:
 * numbers bare, date-times as ISO text, everything else quoted. Rows are joined with CR LF
 * separators, and any failure is rethrown with the generation-error prefix.
 */
#include "data/data_set_to_json_array.h"

#include <stdexcept>

#include "service/program_info.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// A decimal's text without trailing zeros ("12.5000" -> "12.5", "3.000" -> "3").
std::string NormalizeDecimal(std::string text) {
  // Zeros are trimmed only when there is a decimal point, so "100" stays "100". For example,
  // "-.500" trims to "-.5" and then becomes "-0.5".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // Texts such as ".000" and "-.000" trim down to "" and "-", which are read as zero.
  if (text.empty() || text == "-") return "0";
  if (text[0] == '.') text.insert(0, "0");
  if (text.rfind("-.", 0) == 0) text.insert(1, "0");
  return text;
}

bool IsNumberColumn(const ColumnInfo& info) {
  switch (info.type) {
    case SqlType::Integer:
    case SqlType::Float:
      return true;
    case SqlType::Decimal:
      // Up to 18 digits, and SQL Server's money, which drivers report as decimal(19,4).
      return info.size <= 18 || (info.size == 19 && info.decimals == 4);
    default:
      return false;
  }
}

std::string NumberText(const Field& field) {
  // A NULL number comes out as an empty string, not as JSON null.
  if (field.IsNull()) return "\"\"";
  const SqlValue& v = field.Value();
  if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  // Any comma in FloatToText's output becomes a point so the value still parses as a JSON number.
  if (auto* d = std::get_if<double>(&v)) return ReplaceAll(FloatToText(*d), ",", ".");
  return NormalizeDecimal(field.AsString());
}

std::string ValueText(const Field& field) {
  const ColumnInfo& info = field.Info();
  if (IsNumberColumn(info)) return NumberText(field);
  switch (info.type) {
    case SqlType::DateTime:
    case SqlType::Date:
    case SqlType::Time:
      return JsonQuote(field.IsNull() ? "" : field.AsDateTime().IsoText());
    default:
      return JsonQuote(field.AsString());
  }
}

}  // namespace

std::string DataSetToJsonArray(Query& rows, const std::string& name) {
  try {
    std::string result = "{ \"" + (name.empty() ? std::string("data") : name) + "\": [\r\n";
    bool first = true;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      // The comma goes before every row except the first, right after the previous row's CR LF.
      if (!first) result += ',';
      first = false;
      result += '{';
      for (int c = 0; c < rows.FieldCount(); ++c) {
        Field field = rows.FieldAt(c);
        if (c > 0) result += ",\r\n";
        result += '"';
        result += field.Name();
        result += "\":";
        result += ValueText(field);
      }
      result += "}\r\n";
    }
    result += "\r\n]}";
    SaveDebugDump("Consulta.json", result);
    return result;
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("Error na geração do arquivo json ") + e.what());
  }
}

}  // namespace morvik
