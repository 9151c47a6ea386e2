#ifndef MORVIK_DATA_RPS_DAO_CORE_H
#define MORVIK_DATA_RPS_DAO_CORE_H

#include <string>

namespace morvik {

class TRpsModel;

// Class operations on RPS rows and branch data. Every operation opens its own pooled
// connection and gives it back before returning, also after a failure, so all of them may run
// on several threads at once. Failures are std::runtime_error (DatabaseError for the
// database's own) carrying the messages below.
class TRpsDaoCore {
 public:
  // Registers the pooled connection definition "KOVO_NFSE_2021" from the host settings file.
  // Opens nothing: wrong settings surface at the first connection. Called once at start-up.
  static void SetPoolDb(bool Usatavo);

  // Converts one pending point-of-sale coupon into an RPS (one row, its lines and the link
  // row), inside one transaction; returns without writing or logging when no coupon is
  // pending. Throws "ERRO AO INSERIR RPS [ <cause> ]" when the transaction fails (rolled
  // back; the log has the parameter dump), or the cause itself when it fails before.
  static void insertRpsPendentes();

  // Fills `orps` from the RPS `ID` of branch `cdFilial` (ID <= 0: one pending RPS of the
  // branch), its lines and its branch data. With orps == nullptr a temporary model is filled
  // and released (the caller sees only the failures). Throws "Nenhuma RPS pendente." when the
  // RPS (with at least one line) is not found, "Não foram encontrados itens para esta Rps
  // pendente" when its lines are not; a model that failed keeps what was filled.
  static void setRpsModel(TRpsModel* orps, int ID, int cdFilial);

  // Hands out the next lot number of the branch as decimal text: "1" for a branch without a
  // counter, then 2, 3... The counter row holds the next number to hand out; reading and
  // advancing it is one transaction under a write lock, so concurrent callers always get
  // distinct numbers. Throws "ERRO AO INSERIR RPS [ <cause> ]" (rolled back) on failure.
  static std::string getidLote(int filial);

  // Every branch (CD_FILIAL, NM_FANT, CGC, BAIRRO, TEL) as a JSON object whose member "data"
  // is the array of rows. Throws DatabaseError.
  static std::string DMgetFilias();
};

}  // namespace morvik

#endif
