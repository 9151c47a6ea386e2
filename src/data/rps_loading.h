#ifndef MORVIK_DATA_RPS_LOADING_H
#define MORVIK_DATA_RPS_LOADING_H

// The shared read routines of an RPS and its branch: the branch loader, the RPS header query
// and the RPS lines query. They run on a query the caller owns (on an open connection of its
// own), so the RPS model loader and the cloud-service loader share them. Each statement text
// comes from a function of the dialect, so the texts of every engine can be compared without
// a database. Not thread-safe beyond the query given: one query per thread.

#include <string>

#include "data/query.h"
#include "data/rps_model.h"
#include "data/sql_dialect.h"

namespace morvik {

// Branch record of PRC_FILIAL (company 1) with its city, municipality and special-regime key.
// Parameter :CD_FILIAL.
std::string BranchDataSql(const SqlDialect& dialect);
// One RPS with its first line and its validation row. byId: parameters :CD_FILIAL and :ID
// (any status); otherwise :CD_FILIAL only (a pending RPS, status 0).
std::string RpsHeaderSql(const SqlDialect& dialect, bool byId);
// The lines of one RPS. Parameters :RPS_ID and :CD_FILIAL.
std::string RpsLinesSql(const SqlDialect& dialect);

// Loads the branch record of `cdFilial` through `query`. A branch that is not found gives a
// record whose fields are all empty or 0 but ID (the branch code as text); no failure.
// Throws DatabaseError (or ConversionError) when the statement fails.
TdadosFilial LoadBranchData(int cdFilial, Query& query);

// Leaves `query` open on at most one row: the RPS `idRps` of the branch when idRps > 0 (any
// status), otherwise one pending RPS of the branch. An RPS without lines is not found.
// Throws DatabaseError.
void OpenRpsHeader(int idRps, int cdFilial, Query& query);

// Leaves `query` open on the lines of the RPS `idRps` of the branch. Throws DatabaseError.
void OpenRpsLines(int idRps, int cdFilial, Query& query);

}  // namespace morvik

#endif
