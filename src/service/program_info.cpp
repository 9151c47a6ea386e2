/*
 * Answers questions about the running program from the Linux /proc files. The executable's path is
 * read once from /proc/self/exe and cached, and the folder and base name are taken from it. The
 * other functions report whether a tracer is attached, give the compiled-in version as fixed-width
 * digits, and write debug dumps only while a tracer is attached.
 */
#include "service/program_info.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace morvik {

namespace {

std::string PadLeft(unsigned number, size_t width) {
  // Pads with leading zeros only. A number wider than width is kept whole, so 123 at width 2 stays
  // "123".
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

std::filesystem::path ExecutablePath() {
  // The executable does not move while it runs: read the link once.
  static const std::filesystem::path path = [] {
    std::error_code ec;
    auto target = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : target;
  }();
  return path;
}

std::filesystem::path ProgramFolder() { return ExecutablePath().parent_path(); }

std::string ExecutableBaseName() { return ExecutablePath().stem().string(); }

bool IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    static const std::string kKey = "TracerPid:";
    if (line.compare(0, kKey.size(), kKey) != 0) continue;
    const auto digits = line.find_first_not_of(" \t", kKey.size());
    // "TracerPid:\t1234" gives true. "TracerPid:\t0", or the key with nothing after it, gives
    // false.
    return digits != std::string::npos && std::strtol(line.c_str() + digits, nullptr, 10) != 0;
  }
  return false;
}

std::string GetFileVersionText(const std::string& path) {
  if (!path.empty()) {
    std::error_code ec;
    // A missing file sets ec. Either that or a different file gives empty text, so only the
    // running executable reports a version.
    if (!std::filesystem::equivalent(path, ExecutablePath(), ec) || ec) return "";
  }
  return PadLeft(MORVIK_VERSION_MAJOR, 2) + PadLeft(MORVIK_VERSION_MINOR, 2) +
         PadLeft(MORVIK_VERSION_PATCH, 2) + PadLeft(MORVIK_VERSION_TWEAK, 4);
}

void SaveDebugDump(const std::string& fileName, const std::string& text) noexcept {
  try {
    if (!IsDebuggerAttached()) return;
    std::ofstream file(ProgramFolder() / fileName, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
  } catch (...) {
    // A dump is a debugging aid only.
  }
}

}  // namespace morvik
