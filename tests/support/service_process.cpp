/*
 * Runs a copy of the built service as a child process for end-to-end tests, inside a temporary
 * folder owned by a TempDir. The constructor lays out that folder (executable, web templates,
 * tavo2.ini) before Start or RunCommand launch anything through Spawn, with standard error
 * appended to stderr.txt. pid_ is the only process state: Start sets it, while Running and Stop
 * reap the child and reset it to -1, so the destructor's Stop does nothing once the child is gone.
 * LogText and WaitForLog poll the service's dated log file, and FreePort asks the kernel for an
 * unused loopback port.
 */
#include "support/service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "service/date_time.h"
#include "support/test_database.h"

extern char** environ;

namespace morvik::testing {
namespace {

// Builds a null-terminated argv with the executable path as argv[0] and passes the current
// environment. posix_spawn returns its error code instead of setting errno, so that code goes to
// strerror. raw points into argv's strings, so argv must outlive the call.
pid_t Spawn(const std::filesystem::path& exe, const std::vector<std::string>& args,
            const std::filesystem::path& stderrFile) {
  std::vector<std::string> argv{exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  // Standard input comes from /dev/null so the child cannot block reading the test runner's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + exe.string() + ": " + std::strerror(rc));
  return pid;
}

}  // namespace

ServiceProcess::ServiceProcess(const std::string& executableName, const std::string& iniText)
    : dir_("morvik-svc"), name_(executableName) {
  // copy_file throws if the target already exists, and the folder is fresh, so it does not exist
  // yet.
  std::filesystem::copy_file(BinaryDir() / "Morvik", executable());
  std::filesystem::create_directories(dir_ / "web");
  // Templates are copied only when the source tree has them; otherwise web/ stays empty.
  if (std::filesystem::exists(SourceDir() / "web/template"))
    std::filesystem::copy(SourceDir() / "web/template", dir_ / "web/template",
                          std::filesystem::copy_options::recursive);
  WriteFile(dir_ / "tavo2.ini", iniText);
}

ServiceProcess::~ServiceProcess() { Stop(); }

void ServiceProcess::Start(std::chrono::milliseconds startDelay) {
  pid_ = Spawn(executable(), {"run", "--start-delay-ms", std::to_string(startDelay.count())},
               dir_ / "stderr.txt");
}

bool ServiceProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs and -1 on error, and both count as
  // running. Only a return of pid_ means the child has exited and been reaped.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

int ServiceProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  // 1000 polls of 10 ms give the child about 10 seconds to exit after SIGTERM.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // Only a normal exit yields a status; death by a signal gives -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  // The blocking wait reaps the killed child so no zombie remains.
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}

int ServiceProcess::RunCommand(const std::vector<std::string>& args) const {
  pid_t pid = Spawn(executable(), args, dir_ / "stderr.txt");
  int status = 0;
  // Blocks until the command ends.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServiceProcess::LogText() const {
  DateTime today = DateTime::Today();
  char day[16];
  // Formats the current date as zero-padded YYYYMMDD, so a test that runs past midnight reads a
  // different file.
  std::snprintf(day, sizeof day, "%04d%02d%02d", today.year, today.month, today.day);
  return ReadFile(dir_ / "log" / (std::string(day) + "_" + name_ + ".log"));
}

bool ServiceProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (LogText().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check after the deadline counts a line written during the final sleep, and it makes a
  // zero timeout still look once.
  return LogText().find(text) != std::string::npos;
}

// Binding port 0 on loopback lets the kernel pick an unused port, which getsockname reads back
// before the socket closes. Another process may take the port before the caller binds it.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  int port = ntohs(address.sin_port);
  close(fd);
  return port;
}

}  // namespace morvik::testing
