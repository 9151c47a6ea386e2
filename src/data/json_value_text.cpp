/*
 * Turns a JSON value into plain text: strings unquoted, null as empty, anything else as compact
 * JSON.
 */
#include "data/json_value_text.h"

namespace morvik {

std::string JsonValueText(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace morvik
