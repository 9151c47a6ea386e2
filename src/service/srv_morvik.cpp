#include "service/srv_morvik.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "data/rps_dao_core.h"
#include "http/rps_httpserver.h"
#include "service/log.h"
#include "service/program_info.h"
#include "service/rps_schedule_importacaopdv.h"

extern char** environ;

namespace morvik {
namespace {

// Quotes a path for an ExecStart= line.
std::string QuoteForUnit(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Runs systemctl with fixed arguments (no shell); returns its exit status.
int Systemctl(std::initializer_list<std::string> args) {
  std::vector<std::string> argv{"systemctl"};
  argv.insert(argv.end(), args);
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "systemctl", nullptr, nullptr, raw.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// What the start-up thread creates lives until the process ends (which never runs their
// destructors: the process leaves through _Exit).
struct StartedParts {
  std::unique_ptr<THttpHandlerBase> router;  // owns the listener
  std::unique_ptr<TGeracaoRps> generation;
};

StartedParts& Started() {
  static StartedParts parts;
  return parts;
}

}  // namespace

const std::filesystem::path& TSrvMorvik::DefaultUnitDir() {
  static const std::filesystem::path dir = "/etc/systemd/system";
  return dir;
}

int TSrvMorvik::Run(std::chrono::milliseconds startDelay) {
  // Every thread inherits the blocked stop signals; only this one waits for them.
  sigset_t stop = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The start-up delay counts from here (the module's creation).
  timespec delay{static_cast<time_t>(startDelay.count() / 1000),
                 static_cast<long>(startDelay.count() % 1000) * 1000000L};
  int signalNumber = -1;
  while (true) {
    signalNumber = sigtimedwait(&stop, nullptr, &delay);
    if (signalNumber >= 0 || errno != EINTR) break;
  }
  if (signalNumber < 0) {
    tmstartTimer();
    while (sigwait(&stop, &signalNumber) != 0) {
    }
  }
  // Running requests and a running generation pass are not waited for; an open transaction
  // is rolled back by the database when the connection drops.
  std::_Exit(0);
}

void TSrvMorvik::tmstartTimer() {
  WriteServiceLog("INICIANDO VALIDADOR RPS");
  try {
    std::thread(StartupThreadBody).detach();
  } catch (const std::exception& e) {
    WriteServiceLog(std::string("ERRO AO CRIAR LEITURA RPS") + e.what());
  }
}

void TSrvMorvik::StartupThreadBody() {
  try {
    TRpsDaoCore::SetPoolDb(true);
    Started().router = std::make_unique<THttpHandlerBase>();
    Started().generation = std::make_unique<TGeracaoRps>();
  } catch (const std::exception& e) {
    WriteServiceLog(std::string("ERRO AO INICIAR LINSTEN SERVICE  RPS") + e.what());
  }
}

std::string TSrvMorvik::UnitFileText(const std::filesystem::path& executable) const {
  return "[Unit]\n"
         "Description=" + instance_.displayName + "\n"
         "After=network.target\n"
         "\n"
         "[Service]\n"
         "Type=simple\n"
         "ExecStart=" + QuoteForUnit(executable.string()) + " run\n"
         "WorkingDirectory=" + QuoteForUnit(executable.parent_path().string()) + "\n"
         "Restart=on-failure\n"
         "\n"
         "[Install]\n"
         "WantedBy=multi-user.target\n";
}

void TSrvMorvik::Install(const std::filesystem::path& unitDir) const {
  std::filesystem::path unit = unitDir / (instance_.serviceName + ".service");
  std::error_code ec;
  std::filesystem::create_directories(unitDir, ec);
  std::ofstream out(unit, std::ios::binary | std::ios::trunc);
  out << UnitFileText(ExecutablePath());
  out.close();
  if (!out) throw std::runtime_error("cannot write unit file " + unit.string());
  if (unitDir == DefaultUnitDir()) {
    Systemctl({"daemon-reload"});
    Systemctl({"enable", instance_.serviceName + ".service"});
  }
}

void TSrvMorvik::Uninstall(const std::filesystem::path& unitDir) const {
  std::filesystem::path unit = unitDir / (instance_.serviceName + ".service");
  if (unitDir == DefaultUnitDir()) Systemctl({"disable", "--now", instance_.serviceName + ".service"});
  std::error_code ec;
  if (!std::filesystem::remove(unit, ec) && ec)
    throw std::runtime_error("cannot remove unit file " + unit.string() + ": " + ec.message());
  if (unitDir == DefaultUnitDir()) Systemctl({"daemon-reload"});
}

}  // namespace morvik
