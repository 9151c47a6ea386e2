#ifndef MORVIK_BACKENDS_RPS_CONTROL_NFSE_H
#define MORVIK_BACKENDS_RPS_CONTROL_NFSE_H

// The dispatcher through which the NFS-e endpoint runs one operation for one request on the
// NFS-e record store. One object per request and operation; holds no state between requests
// and is not shared between threads.

#include <string>

#include "data/nfse_list_filter.h"

namespace morvik {

class TNfseControl {
 public:
  // id: the RPS (EST_RPS.ID), "0" for operations not tied to one RPS; cdFilial: the branch.
  TNfseControl(std::string id, std::string cdFilial);

  // The RPS the filter selects, as the JSON text of DataSetToJsonArray with the array "data".
  // Throws std::runtime_error "Erro  ao lista nfse " + the cause.
  std::string ListaNfse(const NfseListFilter& filter);

  // Hands the request's JSON text to TFdaoNfse::DMSetNfse and returns its answer text (it
  // carries its own code; failures are answered, not thrown).
  std::string SetNfse(const std::string& value);

  const std::string& idRps() const { return FidRps; }
  const std::string& cdFilial() const { return FcdFilial; }

 private:
  std::string FidRps;
  std::string FcdFilial;
};

}  // namespace morvik

#endif
