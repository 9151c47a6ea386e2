#ifndef MORVIK_TESTS_SUPPORT_SERVICE_PROCESS_H
#define MORVIK_TESTS_SUPPORT_SERVICE_PROCESS_H

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace morvik::testing {

// The built service copied into a fresh temporary program folder under a name of its own
// (e.g. Morvik_E2E), with web/template and the given tavo2.ini, run as a child process.
// The child is stopped (SIGTERM, then SIGKILL) on destruction.
class ServiceProcess {
 public:
  ServiceProcess(const std::string& executableName, const std::string& iniText);
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;
  ~ServiceProcess();

  const std::filesystem::path& folder() const { return dir_.path(); }
  std::filesystem::path executable() const { return dir_ / name_; }

  // Starts `<exe> run --start-delay-ms <delay>`, standard error to stderr.txt in the folder.
  void Start(std::chrono::milliseconds startDelay = std::chrono::milliseconds(0));
  // SIGTERM; waits up to 10 s, then kills. Returns the exit status (-1 when killed).
  int Stop();
  bool Running();

  // Runs the executable with the arguments to its end; returns its exit status.
  int RunCommand(const std::vector<std::string>& args) const;

  // Today's log file (log/YYYYMMDD_<name>.log), "" when missing.
  std::string LogText() const;
  // Waits until the log holds the text; true when it did within the timeout.
  bool WaitForLog(const std::string& text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  TempDir dir_;
  std::string name_;
  pid_t pid_ = -1;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreePort();

}  // namespace morvik::testing

#endif
