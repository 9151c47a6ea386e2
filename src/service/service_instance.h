#ifndef MORVIK_SERVICE_SERVICE_INSTANCE_H
#define MORVIK_SERVICE_SERVICE_INSTANCE_H

#include <string>

namespace morvik {

// The names a service instance takes from its executable, so that copies named Morvik_<X>
// run side by side as separate services.
struct ServiceInstance {
  std::string suffix;       // "_LOJA2" for Morvik_LOJA2; empty when the name has no "Morvik_"
  std::string serviceName;  // "Morvik" + suffix
  std::string displayName;  // "® FENDRA NFSE service " + suffix

  // From the executable's base name (no folder, no extension); "Morvik_" is case-sensitive.
  static ServiceInstance FromBaseName(const std::string& baseName);
};

}  // namespace morvik

#endif
