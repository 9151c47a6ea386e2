/*
 * Implements the NFS-e dispatcher. Listing opens a pooled connection, fills a query through
 * TFdaoNfse and turns it into JSON; SetNfse passes the request text straight to TFdaoNfse.
 */
#include "backends/rps_control_nfse.h"

#include <stdexcept>

#include "data/data_set_to_json_array.h"
#include "data/db_connection.h"
#include "data/query.h"
#include "data/rps_dao_nfse.h"

namespace morvik {

TNfseControl::TNfseControl(std::string id, std::string cdFilial)
    : FidRps(std::move(id)), FcdFilial(std::move(cdFilial)) {}

std::string TNfseControl::ListaNfse(const NfseListFilter& filter) {
  try {
    DbConnection connection;
    Query rows(connection);
    TFdaoNfse::DMListaNfse(filter, rows);
    return DataSetToJsonArray(rows, "data");
  } catch (const std::exception& e) {
    // Wraps any failure with the listing prefix, whether it comes from connecting, querying or
    // building the JSON.
    throw std::runtime_error(std::string("Erro  ao lista nfse ") + e.what());
  }
}

std::string TNfseControl::SetNfse(const std::string& value) {
  TFdaoNfse store;
  return store.DMSetNfse(value);
}

}  // namespace morvik
