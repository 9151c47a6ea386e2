/*
 * Sends each diagnostic line to two places. First, standard error gets the host's regional
 * date-time and the text. Then a file for the day gets the time of day, a marker and the text,
 * passed through Utf8ToAnsi. One process-wide mutex covers the folder lookup and creation and the
 * append, and it also guards the folder set by tests, so lines from different threads are never
 * mixed. Any failure or exception drops the line without telling the caller.
 */
#include "service/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "service/date_time.h"
#include "service/log_testing.h"
#include "service/program_info.h"
#include "service/regional_settings.h"
#include "service/text_encoding.h"

namespace morvik {

namespace {

// One lock for the whole process: folder creation and append happen one writer at a time, so
// concurrent lines neither interleave nor get lost.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

// Guarded by LogMutex().
std::filesystem::path& FolderOverride() {
  static std::filesystem::path folder;
  return folder;
}

// Owns a POSIX file descriptor; closes it when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

// Loops because write may store fewer bytes than asked. A call interrupted by a signal is retried,
// and any other error or a zero-byte write stops the loop.
void WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, p, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    p += written;
    left -= static_cast<size_t>(written);
  }
}

std::string TimeOfDayText(const DateTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                t.millisecond);
  return buffer;
}

// The host's short date followed by its long time, as the debugger channel shows them.
std::string RegionalDateTimeText(const DateTime& t, const RegionalSettings& rs) {
  // Each letter of shortDateOrder picks one field, and any letter other than d or m is taken as
  // the four-digit year. Brazilian settings with 2024-03-05 14:07:09 give "05/03/2024 14:07:09";
  // milliseconds are left out.
  std::string text;
  for (size_t k = 0; k < rs.shortDateOrder.size(); ++k) {
    char field[8];
    switch (rs.shortDateOrder[k]) {
      case 'd': std::snprintf(field, sizeof field, "%02d", t.day); break;
      case 'm': std::snprintf(field, sizeof field, "%02d", t.month); break;
      default: std::snprintf(field, sizeof field, "%04d", t.year); break;
    }
    if (k > 0) text += rs.dateSeparator;
    text += field;
  }
  char time[32];
  std::snprintf(time, sizeof time, "%02d%c%02d%c%02d", t.hour, rs.timeSeparator, t.minute,
                rs.timeSeparator, t.second);
  return text + " " + time;
}

void Write(const std::string& marker, const std::string& text) noexcept {
  try {
    // One clock reading gives both the time written in the line and the day in the file name, so a
    // line written around midnight lands in the file of the day it shows.
    const DateTime fileTime = DateTime::Now();
    const std::string fileLine = TimeOfDayText(fileTime) + marker + " - " + text;
    const std::string debugText =
        RegionalDateTimeText(DateTime::Now(), RegionalSettings::Current()) + " - " + text + "\n";
    WriteAll(STDERR_FILENO, debugText);

    char day[16];
    std::snprintf(day, sizeof day, "%04d%02d%02d", fileTime.year, fileTime.month, fileTime.day);
    const std::string fileName = std::string(day) + "_" + ExecutableBaseName() + ".log";
    const std::string bytes = Utf8ToAnsi(fileLine) + "\r\n";

    // The lock is taken only after the text is built, so it covers just the folder, the open and
    // the append.
    std::lock_guard lock(LogMutex());
    const std::filesystem::path folder =
        FolderOverride().empty() ? ProgramFolder() / "log" : FolderOverride();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return;
    const std::string path = (folder / fileName).string();
    // O_APPEND puts every write at the current end of the file. The file is created with mode 0644
    // by the first line of the day.
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (file.get() < 0) return;
    WriteAll(file.get(), bytes);
  } catch (...) {
    // The log must never disturb its caller: the line is dropped.
  }
}

}  // namespace

void WriteLog(const std::string& text) noexcept { Write("", text); }

void WriteServiceLog(const std::string& text) noexcept { Write("[NFSE]", text); }

void SetLogFolderForTesting(const std::filesystem::path& folder) {
  // Uses the same lock as Write, so the folder cannot change while a line is being appended.
  std::lock_guard lock(LogMutex());
  FolderOverride() = folder;
}

}  // namespace morvik
