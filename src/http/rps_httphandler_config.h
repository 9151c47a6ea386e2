#ifndef MORVIK_HTTP_RPS_HTTPHANDLER_CONFIG_H
#define MORVIK_HTTP_RPS_HTTPHANDLER_CONFIG_H

#include <string>

#include "http/rps_httpserver_base.h"

namespace morvik {

// The endpoint /dfeapi/nfse/config: GET answers a branch's NFS-e configuration (the stored
// secrets answered empty), POST overlays the members sent on it and writes it back. Errors
// are answered with status 201 and the envelope with code 10. Other methods get the
// listener's empty answer.
//
// Thread safety: no state; shared by every listener thread.
class TConfigHttpHandler : public THttpServerBase {
 public:
  TConfigHttpHandler();

  void processrequest(RequestState& state) override;

  void getRpsConfig(RequestState& state) const;
  void setRpsConfig(RequestState& state) const;

  std::string FilterPath;
};

}  // namespace morvik

#endif
