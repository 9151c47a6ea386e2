#ifndef MORVIK_DATA_NFSE_LIST_FILTER_H
#define MORVIK_DATA_NFSE_LIST_FILTER_H

// The filter of the panel's RPS listing (TFdaoNfse::DMListaNfse). Every element is optional;
// an empty filter lists every RPS whose STATUS is not NULL. A plain value.

#include <string>
#include <vector>

#include "data/sql_dialect.h"

namespace morvik {

enum class NfseStatusSelection {
  None,    // no status condition
  Issued,  // STATUS = 1
  Open,    // STATUS (NULL counting as 0) neither 1 nor 3
};

struct NfseListFilter {
  // Period of the issue date (date part), both bounds included; each bound is a YYYY-MM-DD
  // text and applies when not empty.
  std::string periodStart;
  std::string periodEnd;
  NfseStatusSelection status = NfseStatusSelection::None;
  // EST_RPS.CD_FILIAL equals this text; "" for every branch.
  std::string branch;
  // EST_RPS.ID equals this text; "" for every RPS.
  std::string rpsId;

  // Makes the filter the branch condition alone: the period and the status selection are
  // dropped (the RPS condition stays), so a branch's RPS are found whatever their date.
  void RestrictToBranch(std::string filial);
};

// One condition of the listing's WHERE part and the parameter it binds ("" for none); a date
// parameter is bound with SetDate, any other as text.
struct NfseListCondition {
  std::string sql;
  std::string param;
  std::string value;
  bool isDate = false;
};

// The listing's conditions for the filter, the fixed "A.STATUS IS NOT NULL" first, then
// period, status, branch and RPS. The period parameters are dates (bind with SetDate), the
// branch and RPS parameters texts.
std::vector<NfseListCondition> NfseListConditions(const NfseListFilter& filter,
                                                  const SqlDialect& dialect);

// The conditions and their values as one text for the log, e.g.
// "A.STATUS IS NOT NULL AND A.CD_FILIAL = :CD_FILIAL [CD_FILIAL = 3]".
std::string DescribeNfseListFilter(const NfseListFilter& filter,
                                   const SqlDialect& dialect = MssqlDialect());

}  // namespace morvik

#endif
