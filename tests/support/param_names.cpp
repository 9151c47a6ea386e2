/*
 * Builds a Query on a DbConnection that is never opened, sets the text, and collects each Param's
 * name in the order Params() returns them.
 */
#include "support/param_names.h"

#include "data/query.h"

namespace morvik::testing {

std::vector<std::string> ParamNames(const std::string& sql) {
  DbConnection unopened;
  Query query(unopened);
  query.SetSql(sql);
  std::vector<std::string> names;
  for (const Param& p : query.Params()) names.push_back(p.Name());
  return names;
}

}  // namespace morvik::testing
