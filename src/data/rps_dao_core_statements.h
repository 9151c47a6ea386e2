#ifndef MORVIK_DATA_RPS_DAO_CORE_STATEMENTS_H
#define MORVIK_DATA_RPS_DAO_CORE_STATEMENTS_H

// The statement texts of TRpsDaoCore's coupon conversion, lot counter and branch list. Each is
// a function of the dialect alone, so the texts of every engine can be rendered and compared
// without a database; every varying value is a ":NAME" parameter. Pure functions.

#include <string>

#include "data/sql_dialect.h"

namespace morvik {

// How many pending coupons one conversion pass looks at (it converts only one of them).
constexpr int kPendingCouponCandidates = 50;

// Branch, terminal and control number of pending coupons, ordered by that key. No parameters.
std::string PendingCouponsSql(const SqlDialect& dialect);
// One row per coupon line with the customer, product, series and tax values. Parameters
// :CD_CTR, :CD_CX, :CD_FILIAL.
std::string CouponDetailSql(const SqlDialect& dialect);
// MAX(NUM_RPS) over the whole of EST_RPS. No parameters.
std::string MaxNumRpsSql(const SqlDialect& dialect);
// The EST_RPS insert; its parameters are named after the columns, in column order.
SqlDialect::InsertReturningId InsertRpsStatements(const SqlDialect& dialect);
// One EST_RPS_IT row; parameters named after the columns.
std::string InsertRpsLineSql(const SqlDialect& dialect);
// The coupon's link row. Parameters :CD_CTR, :CD_CX, :CD_FILIAL.
std::string CouponLinkSql(const SqlDialect& dialect);
std::string InsertCouponLinkSql(const SqlDialect& dialect);
// Parameters :RPS_GERADO, :CD_CTR, :CD_CX, :CD_FILIAL.
std::string UpdateCouponLinkSql(const SqlDialect& dialect);

// The lot counter of a branch, read under an update lock. Parameter :CD_FILIAL.
std::string LotCounterSql(const SqlDialect& dialect);
// Parameters :CD_FILIAL, :VALOR.
std::string InsertLotCounterSql(const SqlDialect& dialect);
std::string UpdateLotCounterSql(const SqlDialect& dialect);

// Every branch of PRC_FILIAL. No parameters.
std::string BranchListSql(const SqlDialect& dialect);

}  // namespace morvik

#endif
