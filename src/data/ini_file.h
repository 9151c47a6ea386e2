#ifndef MORVIK_DATA_INI_FILE_H
#define MORVIK_DATA_INI_FILE_H

#include <filesystem>
#include <map>
#include <string>

namespace morvik {

// A read-only INI file: sections in brackets, key=value lines. Sections and keys compare
// without regard to case. A missing or unreadable file reads as empty; lines that do not parse
// are skipped. Immutable after loading, so safe to read from any thread.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(const std::filesystem::path& path);

  // The value of the key, or the default when the file, section or key is missing.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue = "") const;
  // The value as a decimal integer, or the default when missing or not an integer.
  long ReadInteger(const std::string& section, const std::string& key, long defaultValue) const;
  bool Loaded() const { return loaded_; }

 private:
  std::map<std::string, std::string> values_;  // "section\nkey" in lower case -> value
  bool loaded_ = false;
};

}  // namespace morvik

#endif
