#ifndef MORVIK_HTTP_RPS_HTTPHANDLER_FILIAL_H
#define MORVIK_HTTP_RPS_HTTPHANDLER_FILIAL_H

#include <string>

#include "http/rps_httpserver_base.h"

namespace morvik {

// The endpoint /dfeapi/nfse/filial: GET answers the branch list. Its errors are not caught
// here (the listener answers 500). Other methods get the listener's empty answer.
//
// Thread safety: no state; shared by every listener thread.
class TFilialHttpHandler : public THttpServerBase {
 public:
  TFilialHttpHandler();

  void processrequest(RequestState& state) override;

  void getFilias(RequestState& state) const;

  std::string FilterPath;
};

}  // namespace morvik

#endif
