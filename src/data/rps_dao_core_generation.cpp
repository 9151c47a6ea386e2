#include "data/rps_dao_core.h"

namespace morvik {

void TRpsDaoCore::insertRpsPendentes() {}

}  // namespace morvik
