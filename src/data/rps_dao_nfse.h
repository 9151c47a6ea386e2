#ifndef MORVIK_DATA_RPS_DAO_NFSE_H
#define MORVIK_DATA_RPS_DAO_NFSE_H

// The NFS-e record store: lists RPS for the panel, applies the panel's edits to an RPS,
// computes the dashboard figures, loads the stored lot and NFS-e data of an RPS for a
// back-end, and records the outcome of a send or a cancellation.
//
// Every operation but DMSetNfse is a class operation on its own pooled connection (or on the
// caller's Query), so they may run on several threads. DMSetNfse runs on an object made for one
// request. Every value reaches SQL as a bound parameter; the statement texts render the same
// parameters in the same order for every dialect (AllStatements).

#include <string>
#include <utility>
#include <vector>

#include "data/ini_file.h"
#include "data/nfse_list_filter.h"
#include "data/query.h"
#include "data/rps_dao_base.h"
#include "data/rps_model_nfse.h"
#include "data/sql_dialect.h"

namespace morvik {

class TRpsClass;
class TRpsModel;

class TFdaoNfse : public TDaobase {
 public:
  // Bound to the property list of Tnfse: those are the EST_RPS columns DMSetNfse may change.
  TFdaoNfse();
  ~TFdaoNfse() override;

  // Runs the installation's maintenance script (when it names one that exists) on into's
  // connection, then opens into on the listing: one row per service line (an RPS without lines
  // gives one row), newest issue date first, then highest NUM_RPS; ERRO is the RPS's newest
  // error message and VERSAOINFO the program's version as ##-##-##-####. Throws DatabaseError
  // (script or listing), ConversionError for a period bound that is not a date.
  static void DMListaNfse(const NfseListFilter& filter, Query& into);

  // The maintenance script: setting "OUTROS" "SCRIPT_MANUTENCAO", a path relative to the
  // program folder unless absolute; none when empty. When the file exists its whole text
  // (UTF-8) runs as one batch on the connection. The SQLite driver runs one statement per
  // execution, so under SQLite a script holds one statement. Throws DatabaseError.
  static void RunMaintenanceScript(DbConnection& connection, const IniFile& settings);

  // Applies the panel's JSON object to one RPS: "UPDATE EST_RPS SET" with one assignment per
  // member naming a Tnfse property, keyed by the members "idrps", "cdEmp" and "cdfilial"; then,
  // when "DESC_SERVICO" is present and not empty, the description of every line of the RPS.
  // Returns {"codretorno":"200","msgretorno":"Nfse atualizada com sucesso"}, or processError
  // of the failure (a key member missing, no Tnfse member, a value that does not convert, a
  // database error); nothing is thrown. Checks and conversions all come before the first write.
  std::string DMSetNfse(const std::string& value);

  // The dashboard figures of the period (dates YYYY-MM-DD, both included) as one JSON object
  // with "infonfse" and, when they have rows, "analissemensal" and "itenvendas". Throws
  // DatabaseError, ConversionError for a date that does not convert.
  static std::string DMgetInfoNfse(const std::string& ADataInicial, const std::string& ADataFinal);

  // The highest lot protocol of the model's RPS ("" when it has no lot). With a lot, also sets
  // model.idLote and oclass.xmlEnvio/xmlRetorno from the first lot row; always sets the
  // model's NFS-e identification from the first validation row (empty texts without one).
  // Throws DatabaseError.
  static std::string GetProtocoloByRps(TRpsModel& model, TRpsClass& oclass);

  // Records the outcome of a send: the lot row, the RPS status and the validation, document or
  // error rows. A failure stops the remaining steps and is written to the log with
  // "[DAO NFSE] "; nothing is thrown. Each statement takes effect on its own.
  static void updateInfoLote(TRpsClass& orpsClass) noexcept;

  // Sets STATUS 3 on the RPS when the cancellation was answered "200". Throws DatabaseError.
  static void updatePedCancelamento(TRpsClass& orpsClass);

  // The listing statement of a filter, and every statement of this store by name (the listing
  // with every filter element set).
  static std::string ListaNfseSql(const SqlDialect& dialect, const NfseListFilter& filter);
  static std::vector<std::pair<std::string, std::string>> AllStatements(const SqlDialect& dialect);

  // A large text "stored as bytes": every line followed by CR LF, in Windows-1252.
  static std::string StoredBytes(const std::vector<std::string>& lines);
  // The lines of a text; CR LF, LF and CR end a line, and a final line end adds no empty line.
  static std::vector<std::string> TextLines(const std::string& text);

 private:
  Tnfse nfse_;
};

}  // namespace morvik

#endif
