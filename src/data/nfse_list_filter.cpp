/*
 * Builds the RPS listing's WHERE conditions from a NfseListFilter, each paired with the parameter
 * it binds, and renders them as one text for the log. DescribeNfseListFilter builds its text from
 * NfseListConditions, so the log shows the same conditions and values that a query built from them
 * would bind.
 */
#include "data/nfse_list_filter.h"

namespace morvik {

// Only the period and the status are cleared; rpsId is kept, so a filter holding both a branch and
// an RPS id still narrows the listing to that one RPS.
void NfseListFilter::RestrictToBranch(std::string filial) {
  periodStart.clear();
  periodEnd.clear();
  status = NfseStatusSelection::None;
  branch = std::move(filial);
}

std::vector<NfseListCondition> NfseListConditions(const NfseListFilter& filter,
                                                  const SqlDialect& d) {
  std::vector<NfseListCondition> conditions;
  // Always the first condition, so an empty filter yields exactly this one and the joined text
  // never begins with " AND ".
  conditions.push_back({"A.STATUS IS NOT NULL", "", "", false});
  if (!filter.periodStart.empty())
    conditions.push_back({d.DateOf("A.DT_EMIS") + " >= " + d.DateOf(":DATAINICIAL"),
                          "DATAINICIAL", filter.periodStart, true});
  if (!filter.periodEnd.empty())
    conditions.push_back({d.DateOf("A.DT_EMIS") + " <= " + d.DateOf(":DATAFINAL"), "DATAFINAL",
                          filter.periodEnd, true});
  if (filter.status == NfseStatusSelection::Issued)
    conditions.push_back({"COALESCE(A.STATUS,0) = 1", "", "", false});
  else if (filter.status == NfseStatusSelection::Open)
    conditions.push_back({"COALESCE(A.STATUS,0) not in (1, 3)", "", "", false});
  if (!filter.branch.empty())
    conditions.push_back({"A.CD_FILIAL = :CD_FILIAL", "CD_FILIAL", filter.branch, false});
  if (!filter.rpsId.empty()) conditions.push_back({"A.ID = :ID", "ID", filter.rpsId, false});
  return conditions;
}

std::string DescribeNfseListFilter(const NfseListFilter& filter, const SqlDialect& dialect) {
  std::string text;
  for (const NfseListCondition& condition : NfseListConditions(filter, dialect)) {
    if (!text.empty()) text += " AND ";
    text += condition.sql;
    // Only conditions that bind a parameter get the bracketed value; the fixed status conditions
    // print their SQL alone.
    if (!condition.param.empty()) text += " [" + condition.param + " = " + condition.value + "]";
  }
  return text;
}

}  // namespace morvik
