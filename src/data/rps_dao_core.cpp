#include "data/rps_dao_core.h"

#include "data/connection_pool.h"
#include "data/host_settings.h"

namespace morvik {

void TRpsDaoCore::SetPoolDb(bool /*Usatavo: the service always reads the host settings*/) {
  ConnectionPool::AddDefinition(HostSettings::PoolDefinition(HostSettings::Load()));
}

}  // namespace morvik
