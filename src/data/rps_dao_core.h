#ifndef MORVIK_DATA_RPS_DAO_CORE_H
#define MORVIK_DATA_RPS_DAO_CORE_H

#include <string>

namespace morvik {

class TRpsModel;

// Class operations on RPS rows and branch data. Every operation opens its own pooled
// connection and gives it back before returning, also after a failure, so all of them may run
// on several threads at once.
class TRpsDaoCore {
 public:
  // Registers the pooled connection definition "KOVO_NFSE_2021" from the host settings file.
  // Opens nothing: wrong settings surface at the first connection. Called once at start-up.
  static void SetPoolDb(bool Usatavo);

  // Converts one pending point-of-sale coupon into an RPS (one row, its lines and the link
  // row), inside one transaction. Throws on failure (see the log for the parameter dump).
  static void insertRpsPendentes();
};

}  // namespace morvik

#endif
