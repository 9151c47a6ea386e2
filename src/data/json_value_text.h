#ifndef MORVIK_DATA_JSON_VALUE_TEXT_H
#define MORVIK_DATA_JSON_VALUE_TEXT_H

#include <string>

#include <nlohmann/json.hpp>

namespace morvik {

// A JSON value read as text, the way the panel's members are read everywhere: a string's
// content, null as "", anything else (a number as written, true/false) as its JSON text.
std::string JsonValueText(const nlohmann::ordered_json& value);

}  // namespace morvik

#endif
