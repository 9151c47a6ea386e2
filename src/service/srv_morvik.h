#ifndef MORVIK_SERVICE_SRV_MORVIK_H
#define MORVIK_SERVICE_SRV_MORVIK_H

#include <chrono>
#include <filesystem>
#include <string>

#include "service/service_instance.h"

namespace morvik {

// The service module: what runs between the process entry and the end of the process.
class TSrvMorvik {
 public:
  static constexpr std::chrono::milliseconds kDefaultStartDelay{15000};

  explicit TSrvMorvik(ServiceInstance instance) : instance_(std::move(instance)) {}

  // Runs the service in the foreground until SIGTERM or SIGINT: after the start-up delay the
  // start-up thread brings up the pool, the HTTP API and the generation thread. Nothing is
  // waited for on stop. Returns the process exit code.
  int Run(std::chrono::milliseconds startDelay);

  // Writes / removes the systemd unit <service name>.service in unitDir. With the default
  // folder systemd is also told (daemon-reload, enable/disable). Throws std::runtime_error.
  void Install(const std::filesystem::path& unitDir) const;
  void Uninstall(const std::filesystem::path& unitDir) const;

  // The unit file's text for this instance and executable.
  std::string UnitFileText(const std::filesystem::path& executable) const;

  static const std::filesystem::path& DefaultUnitDir();

 private:
  void tmstartTimer();
  static void StartupThreadBody();

  ServiceInstance instance_;
};

}  // namespace morvik

#endif
