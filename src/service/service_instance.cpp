/*
 * Derives the service and display names from the executable's base name.
 */
#include "service/service_instance.h"

namespace morvik {

ServiceInstance ServiceInstance::FromBaseName(const std::string& baseName) {
  ServiceInstance instance;
  size_t at = baseName.find("Morvik_");
  // at + 6 keeps the underscore. Morvik_LOJA2 gives "_LOJA2", and so service name Morvik_LOJA2.
  if (at != std::string::npos) instance.suffix = baseName.substr(at + 6);
  instance.serviceName = "Morvik" + instance.suffix;
  instance.displayName = "\u00AE FENDRA NFSE service " + instance.suffix;
  return instance;
}

}  // namespace morvik
