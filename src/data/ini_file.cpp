/*
 * Loads an INI file through the inih parser into a map keyed by the lower-cased section and key
 * joined by a newline, which makes lookups case-insensitive. The readers consult only that map.
 */
#include "data/ini_file.h"

#include <ini.h>

#include <cerrno>
#include <cstdlib>

#include "service/rps_lib_util.h"

namespace morvik {
namespace {

std::string Key(const std::string& section, const std::string& key) {
  return LowerCase(section) + "\n" + LowerCase(key);
}

int Handler(void* user, const char* section, const char* name, const char* value) {
  auto* values = static_cast<std::map<std::string, std::string>*>(user);
  if (name) values->emplace(Key(section, name), value ? value : "");  // first one wins
  return 1;  // keep going past lines that do not parse
}

}  // namespace

IniFile::IniFile(const std::filesystem::path& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  // A file that cannot be opened leaves the map empty and loaded_ false, so every read returns its
  // default.
  if (!file) return;
  loaded_ = ini_parse_file(file, Handler, &values_) >= 0;
  std::fclose(file);
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
  auto it = values_.find(Key(section, key));
  return it == values_.end() ? defaultValue : it->second;
}

long IniFile::ReadInteger(const std::string& section, const std::string& key,
                          long defaultValue) const {
  std::string text = ReadString(section, key, "");
  if (text.empty()) return defaultValue;
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // Text with trailing characters, such as "12a" or "12 ", or a value out of long's range, yields
  // the default.
  if (errno != 0 || end == text.c_str() || *end != '\0') return defaultValue;
  return value;
}

}  // namespace morvik
