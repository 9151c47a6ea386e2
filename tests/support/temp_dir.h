#ifndef MORVIK_TESTS_SUPPORT_TEMP_DIR_H
#define MORVIK_TESTS_SUPPORT_TEMP_DIR_H

#include <filesystem>
#include <string>

namespace morvik::testing {

// A fresh folder under the system's temporary folder, removed with everything in it on
// destruction.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "morvik");
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Reads a whole file as bytes ("" when missing).
std::string ReadFile(const std::filesystem::path& path);
// Writes a whole file, creating parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace morvik::testing

#endif
