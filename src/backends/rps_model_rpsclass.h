#ifndef MORVIK_BACKENDS_RPS_MODEL_RPSCLASS_H
#define MORVIK_BACKENDS_RPS_MODEL_RPSCLASS_H

// The contract of an issuing back-end: it turns one RPS into an NFS-e (send), cancels an
// NFS-e or produces its printable document, and leaves the outcome in its properties for the
// NFS-e record store to write back. A back-end lives for one operation of one request; not
// thread-safe.

#include <memory>
#include <string>
#include <vector>

#include "data/rps_model.h"
#include "service/date_time.h"

namespace morvik {

class TRpsClass {
 public:
  virtual ~TRpsClass();
  TRpsClass(const TRpsClass&) = delete;
  TRpsClass& operator=(const TRpsClass&) = delete;

  // Result code of the last operation: "200" means success, anything else failure.
  std::string Codigoresposta;
  // Human-readable result message of the last operation.
  std::string Msgresposta;
  // Protocol under which the lot was received (from the stored lot, or set by a send).
  std::string protocoloEnvio;
  // XML of the issued NFS-e, when the authority returned one.
  std::string xmlNfse;
  // The RPS the back-end works on; owned, never null while the back-end lives. After a send it
  // also carries idLote and the NFS-e data the authority returned.
  std::unique_ptr<TRpsModel> RpsModel;
  // True when the branch works in the authority's test environment.
  bool homologa = false;
  // The XML request and answer of the last operation, as lines.
  std::vector<std::string> xmlEnvio;
  std::vector<std::string> xmlRetorno;
  // Requester credentials of the branch.
  TdadosRequerente dadosRequerente;

  // The operations a concrete back-end provides. Every version here throws
  // std::runtime_error("Metodo não implementado").
  virtual std::string EnviarRpsSincrono();
  virtual std::string EnviarRps();
  // The file name (no folder) of the PDF written to web/template/docs.
  virtual std::string Imprimir();
  virtual std::string CancelarNfse();
  virtual std::string ConsultarRps(const std::string& pnunRps, const DateTime& pdtini,
                                   const DateTime& pdtFin, const std::string& ptomadorCnpj,
                                   const std::string& ptomadorInsc, bool pgravarresultado);
  // Steps that build the outgoing document from RpsModel; each back-end calls the ones it
  // needs, in its own order.
  virtual void setRequerente();
  virtual void setLoteRps();
  virtual void setInfoRps();
  virtual void setServicoValores();
  virtual void setIdentificacaoTomador();
  virtual void setServicoInfo();
  virtual void setConstrucaoCivil();
  virtual void setDadosPrestador();
  virtual void setServicoItens();

 protected:
  // Only concrete back-ends are created; they start with an empty model.
  TRpsClass();
};

}  // namespace morvik

#endif
