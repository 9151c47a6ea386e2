// Process entry of the NFS-e service: names the instance after the executable and runs,
// installs or uninstalls it.
//
//   Morvik [run] [--start-delay-ms N]
//   Morvik install [--unit-dir DIR]
//   Morvik uninstall [--unit-dir DIR]

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "service/program_info.h"
#include "service/service_instance.h"
#include "service/srv_morvik.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: Morvik [run] [--start-delay-ms N]\n"
               "       Morvik install|uninstall [--unit-dir DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvik;
  // With no arguments the service runs. The last of run, install or uninstall given wins, and each
  // option takes the argument after it as its value.
  std::string command = "run";
  std::filesystem::path unitDir = TSrvMorvik::DefaultUnitDir();
  auto startDelay = TSrvMorvik::kDefaultStartDelay;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "run" || arg == "install" || arg == "uninstall") {
      command = arg;
    } else if (arg == "--unit-dir" && i + 1 < argc) {
      unitDir = argv[++i];
    } else if (arg == "--start-delay-ms" && i + 1 < argc) {
      try {
        // std::stol throws on text that does not start with a number, and a negative count is
        // refused just below. Trailing text such as "10ms" is accepted and ignored, giving 10.
        startDelay = std::chrono::milliseconds(std::stol(argv[++i]));
      } catch (const std::exception&) {
        return Usage();
      }
      if (startDelay.count() < 0) return Usage();
    } else {
      // An unknown argument, or an option with no value after it, prints the usage and exits with
      // code 2.
      return Usage();
    }
  }

  // The instance comes from the executable's base name before the command is chosen, so install,
  // uninstall and run all use the same name. Install and uninstall errors become exit code 1, and
  // Run's return value is the process exit code.
  TSrvMorvik service(ServiceInstance::FromBaseName(ExecutableBaseName()));
  try {
    if (command == "install") {
      service.Install(unitDir);
      return 0;
    }
    if (command == "uninstall") {
      service.Uninstall(unitDir);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return service.Run(startDelay);
}
