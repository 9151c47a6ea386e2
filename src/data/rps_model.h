#ifndef MORVIK_DATA_RPS_MODEL_H
#define MORVIK_DATA_RPS_MODEL_H

// The in-memory records of one RPS (provisional service receipt) and the data around it.
// Plain data: no operation touches the database. Not thread-safe; each lives in one request.

#include <memory>
#include <string>
#include <vector>

#include "service/date_time.h"

namespace morvik {

// One service line of an RPS.
class TRpsItenServico {
 public:
  std::string ItemListaServico;  // item of the national service list
  std::string CodigoCnae;
  std::string Descricao;         // at most 20 characters once loaded
  int Tributavel = 0;
  double Quantidade = 0;         // whole units
  double ValorUnitario = 0;
  double ValorDesconto = 0;
  double ValorLiquido = 0;
};

// The service lines of an RPS in the order they were added; owns them.
using TItensServico = std::vector<std::unique_ptr<TRpsItenServico>>;

// The issuer (provider) block.
class TDadosPrestador {
 public:
  std::string Cnpj;  // digits; empty when the issuer is identified by CPF
  std::string cpf;   // digits; empty when Cnpj is set
  std::string InscricaoMunicipal;
  std::string RazaoSocial;
  std::string Endereco;
  std::string Numero;
  std::string complemento;
  std::string Bairro;
  std::string CodigoMunicipio;
  std::string CidadeNome;
  std::string Uf;
  std::string Cep;
  std::string Email;
  std::string Telefone;
  double aliquotaInss = 0;  // the ISS rate (percent) applied to this RPS, despite its name
};

// The customer (taker) block.
class Ttomador {
 public:
  std::string Cnpj;  // as stored; empty when the customer is identified by CPF
  std::string cpf;   // as stored; empty when Cnpj is set
  std::string InscricaoMunicipal;
  std::string InscricaoEstadual;
  std::string RazaoSocial;
  std::string Endereco;
  std::string Numero;
  std::string complemento;
  std::string Bairro;
  std::string CodigoMunicipio;
  std::string CidadeNome;
  std::string Uf;
  std::string Cep;
  std::string Telefone;
  std::string Email;
};

// One RPS with its issuer, customer and service lines. The issuer and customer blocks exist
// for the whole life of the model; numbers start at 0 and texts empty.
class TRpsModel {
 public:
  TRpsModel();
  virtual ~TRpsModel();
  TRpsModel(const TRpsModel&) = delete;
  TRpsModel& operator=(const TRpsModel&) = delete;

  int cdEmp = 0;
  int cdFilial = 0;
  int IdGestao = 0;  // EST_RPS.ID: the key every result is written back under
  int idLote = 0;
  int Numero = 0;
  std::string Serie;
  std::string Tipo;
  DateTime DataEmissao;
  DateTime Competencia;
  std::string Status;
  double ValorServicos = 0;
  double ValorDeducoes = 0;
  double ValorPis = 0;
  double ValorCofins = 0;
  double ValorInss = 0;
  double ValorIr = 0;
  double ValorCsll = 0;
  double OutrasRetencoes = 0;
  double DescontoIncondicionado = 0;
  double DescontoCondicionado = 0;
  double IssRetido = 0;  // 1 withheld by the customer, 2 not withheld
  double ValorISS = 0;
  std::string Discriminacao;
  std::string CodigoMunicipio;
  std::string ExigibilidadeISS;
  std::string MunicipioIncidencia;
  std::string CodigoTributacaoMunicipio;
  std::string NumeroNfse;
  std::string SerieNfse;
  std::string codigoVerificacao;
  std::string ChaveAcesso;
  std::string Indentificacao;
  DateTime DataEmissaoNfse;

  // Appends a line; the model takes ownership.
  void addItenservico(std::unique_ptr<TRpsItenServico> item);
  int getcountItens() const { return static_cast<int>(items_.size()); }
  const TItensServico& ItensServico() const { return items_; }

  TDadosPrestador& DadosPrestador() { return *prestador_; }
  const TDadosPrestador& DadosPrestador() const { return *prestador_; }
  Ttomador& tomador() { return *tomador_; }
  const Ttomador& tomador() const { return *tomador_; }

 private:
  TItensServico items_;
  std::unique_ptr<TDadosPrestador> prestador_;
  std::unique_ptr<Ttomador> tomador_;
};

// One branch's issuer data, filled by the branch loader; copied by value.
struct TdadosFilial {
  std::string ID;                 // branch code as decimal text
  std::string CD_MUNICIPIO_IBGE;  // digits; "0" when the branch has no municipality code
  int CD_UF_IBGE = 0;
  std::string CEP;
  std::string CGC;
  std::string INSC_MUNI;
  std::string TEL;
  std::string UF;
  std::string BAIRRO;
  std::string EMAIL;
  std::string COMPLEMENTO;
  std::string END_FILIAL;
  std::string DS_CID;
  std::string NM_FANT;
  double PERC_ISS = 0;
  double PERC_IR = 0;
  std::string RZ_FILIAL;
  std::string CNAE;
  std::string CD_TRIB_MUNICIPIO;  // never filled by the branch loader
  int REGIME_TRIBUTARIO = 0;
  int NFSE_REGIME_ESP_TRIBUTACAO = 0;
};

// Identification and municipal web-service credentials of the requesting branch.
struct TdadosRequerente {
  int filial = 0;
  std::string cnpj;
  std::string inscricao;
  std::string fraseSecreta;
  std::string usuarioPrefeitura;
  std::string nomecidade;
  std::string senhaCertificado;
  std::string senha;
};

}  // namespace morvik

#endif
