/*
 * Loads a pending RPS into a TRpsModel, hands out lot numbers and lists branches. setRpsModel
 * opens the RPS header and the branch record on one connection and fills the model through
 * FillFromHeader. It then reopens the same query on the RPS lines and adds one service item per
 * row. getidLote reads and advances a branch's lot counter inside a transaction, taking the
 * dialect's write lock first where the dialect has one.
 */
#include "data/rps_dao_core.h"

#include <memory>
#include <stdexcept>

#include "data/connection_pool.h"
#include "data/data_set_to_json_array.h"
#include "data/db_connection.h"
#include "data/host_settings.h"
#include "data/query.h"
#include "data/rps_dao_core_statements.h"
#include "data/rps_loading.h"
#include "data/rps_model.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// Continuation bytes have the form 10xxxxxx. Every other byte starts a character, and those are
// the bytes both helpers count.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `count` characters of a UTF-8 text; never cuts a character in two.
std::string Utf8Prefix(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsUtf8Continuation(text[i])) continue;
    // Example: "ação" with count 2 reaches the first byte of "ã" at i = 3 with two characters
    // counted, and returns the three bytes of "aç". A text of count characters or fewer is
    // returned whole.
    if (characters == count) return text.substr(0, i);
    ++characters;
  }
  return text;
}

size_t Utf8Length(const std::string& text) {
  size_t characters = 0;
  for (char c : text)
    if (!IsUtf8Continuation(c)) ++characters;
  return characters;
}

// The model fields that come from the RPS row H and the branch record B.
void FillFromHeader(TRpsModel& rps, const Query& h, const TdadosFilial& b) {
  auto text = [&h](const char* name) { return h.FieldByName(name).AsString(); };
  auto number = [&h](const char* name) { return h.FieldByName(name).AsFloat(); };

  rps.codigoVerificacao = text("CODIGO_VERIFICACAO");
  rps.Indentificacao = text("INDENTIFICACAO");
  rps.ChaveAcesso = text("CHAVE_ACESSO");
  rps.IdGestao = static_cast<int>(h.FieldByName("ID").AsInteger());
  rps.cdEmp = static_cast<int>(h.FieldByName("CD_EMP").AsInteger());
  rps.cdFilial = static_cast<int>(h.FieldByName("CD_FILIAL").AsInteger());
  rps.Competencia = h.FieldByName("DT_COMP").AsDateTime();
  rps.DataEmissao = h.FieldByName("DT_EMIS").AsDateTime();
  rps.Tipo = text("TP_RPS");
  rps.Numero = static_cast<int>(h.FieldByName("NUM_RPS").AsInteger());
  rps.Serie = text("SERIE_RPS");
  rps.ValorServicos = number("VLR_SERVICOS");
  rps.ValorDeducoes = number("VLR_DEDUCOES");
  rps.ValorPis = number("VLR_PIS");
  rps.ValorCofins = number("VLR_COFINS");
  rps.ValorInss = number("VLR_INSS");
  rps.ValorIr = number("VLR_IR");
  rps.ValorCsll = number("VLR_CSLL");
  const double issRet = number("VLR_ISS_RET");
  // A retained ISS below 1, NULL read as 0 included, is stored as 2; values of 1 and above pass
  // through unchanged.
  rps.IssRetido = issRet >= 1 ? issRet : 2;
  rps.OutrasRetencoes = number("VLR_OTR_RETENCOES");
  rps.DescontoIncondicionado = number("VLR_DESC_INCONDICIONADO");
  rps.DescontoCondicionado = number("VLR_DESC_CONDICIONADO");

  TDadosPrestador& p = rps.DadosPrestador();
  const std::string issuerId = OnlyDigits(text("CNPJ_PRESTADOR"));
  // The digit count decides the kind of issuer: 11 digits or fewer go to cpf, longer ones (14 for
  // a CNPJ) to Cnpj.
  if (issuerId.size() <= 11)
    p.cpf = issuerId;
  else
    p.Cnpj = issuerId;
  p.InscricaoMunicipal = OnlyDigits(text("INSC_MUN_PRESTADOR"));
  // The branch rate wins when it is above 0; otherwise the row's PERC_ALQ_ISS is used, and
  // ValorISS is computed from whichever rate was chosen.
  p.aliquotaInss = b.PERC_ISS > 0 ? b.PERC_ISS : number("PERC_ALQ_ISS");
  rps.ValorISS = PercentTrunc2(p.aliquotaInss, rps.ValorServicos);
  p.Endereco = text("END_PRESTADOR");
  p.Numero = text("NR_PRESTADOR");
  p.Bairro = text("BAIRRO_PRESTADOR");
  p.CodigoMunicipio = b.CD_MUNICIPIO_IBGE;
  p.Uf = text("UF_PRESTADOR");
  p.Email = b.EMAIL;
  p.Telefone = b.TEL;
  p.Cep = OnlyDigits(text("CEP_PRESTADOR"));
  p.RazaoSocial = text("RZ_PRESTADOR");
  p.CidadeNome = text("CIDADE_PRESTADOR");
  // An empty city from the row falls back to the branch's DS_CID. The customer's telephone and
  // e-mail below fall back to the branch record in the same way.
  if (p.CidadeNome.empty()) p.CidadeNome = b.DS_CID;

  rps.CodigoMunicipio = b.CD_MUNICIPIO_IBGE;
  rps.ExigibilidadeISS = "1";
  rps.MunicipioIncidencia = b.CD_MUNICIPIO_IBGE;
  rps.CodigoTributacaoMunicipio = text("CD_TRIB_MUNICIPIO");

  Ttomador& t = rps.tomador();
  t.Telefone = text("TEL_TOMADOR");
  if (t.Telefone.empty()) t.Telefone = b.TEL;
  t.Email = text("EMAIL_TOMADOR");
  if (t.Email.empty()) t.Email = b.EMAIL;
  // Stored as typed: a CPF with its dots and dash is 14 characters, like a bare CNPJ.
  const std::string customerId = text("CNPJ_TOMADOR");
  if (Utf8Length(customerId) <= 13)
    t.cpf = customerId;
  else
    t.Cnpj = customerId;
  t.RazaoSocial = text("RZ_TOMADOR");
  t.Endereco = text("END_TOMADOR");
  t.Numero = text("NR_TOMADOR");
  t.Bairro = text("BAIRRO_TOMADOR");
  t.CodigoMunicipio = text("CD_MUN_TOMADOR");
  t.Uf = text("UF_TOMADOR");
  t.Cep = OnlyDigits(text("CEP_TOMADOR"));
  t.CidadeNome = text("CIDADE_TOMADOR");
  t.complemento = text("CPL_TOMADOR");
}

}  // namespace

// The argument is ignored; the pool definition always comes from the loaded host settings.
void TRpsDaoCore::SetPoolDb(bool /*Usatavo: the service always reads the host settings*/) {
  ConnectionPool::AddDefinition(HostSettings::PoolDefinition(HostSettings::Load()));
}

void TRpsDaoCore::setRpsModel(TRpsModel* orps, int ID, int cdFilial) {
  std::unique_ptr<TRpsModel> temporary;
  // A null model is replaced by one owned here, which is freed on return.
  if (!orps) {
    temporary = std::make_unique<TRpsModel>();
    orps = temporary.get();
  }
  DbConnection connection;
  Query rows(connection);
  Query branchQuery(connection);

  OpenRpsHeader(ID, cdFilial, rows);
  if (rows.IsEmpty()) throw std::runtime_error("Nenhuma RPS pendente.");
  // The branch comes from the header row's CD_FILIAL, not from the cdFilial argument.
  const int branchCode = static_cast<int>(rows.FieldByName("CD_FILIAL").AsInteger());
  const TdadosFilial branch = LoadBranchData(branchCode, branchQuery);
  FillFromHeader(*orps, rows, branch);
  // Closing releases the header rows before the same query is opened on the lines.
  rows.Close();

  // The lines are looked up by the ID and branch read from the header, so the items belong to the
  // header just filled.
  OpenRpsLines(orps->IdGestao, orps->cdFilial, rows);
  if (rows.IsEmpty())
    throw std::runtime_error("N\u00E3o foram encontrados itens para esta Rps pendente");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    auto item = std::make_unique<TRpsItenServico>();
    item->ItemListaServico = rows.FieldByName("ITEM_LISTA_SERVICO").AsString();
    item->CodigoCnae = rows.FieldByName("CD_CNAE").AsString();
    item->Descricao = Utf8Prefix(rows.FieldByName("DESC_SERVICO").AsString(), 20);
    item->Tributavel = static_cast<int>(rows.FieldByName("SERV_TRIBUTAVEL").AsInteger());
    item->Quantidade = static_cast<double>(rows.FieldByName("QTD_SERV").AsInteger());
    item->ValorUnitario = rows.FieldByName("VLR_UNITARIO").AsFloat();
    item->ValorDesconto = rows.FieldByName("VLR_DESCONTO").AsFloat();
    item->ValorLiquido = rows.FieldByName("VLR_TOTAL").AsFloat();
    // Discriminacao is overwritten on every row, so after the loop it holds the last item's
    // shortened description.
    orps->Discriminacao = item->Descricao;
    orps->addItenservico(std::move(item));
  }
}

std::string TRpsDaoCore::getidLote(int filial) {
  DbConnection connection;
  try {
    const SqlDialect& dialect = connection.Dialect();
    connection.StartTransaction();
    Query q(connection);
    // SQLite locks the whole database for one writer: writing first keeps a second caller
    // from reading the counter before this one has advanced it. SQL Server reads it under an
    // update lock instead.
    const std::string writeLock = dialect.BeginWriteLock();
    if (!writeLock.empty()) {
      q.SetSql(writeLock);
      q.ExecSql();
    }
    q.SetSql(LotCounterSql(dialect));
    q.ParamByName("CD_FILIAL").SetInteger(filial);
    q.Open();
    const bool found = !q.IsEmpty();
    const std::string stored = found ? q.FieldAt(0).AsString() : std::string();

    // The row holds the next number to hand out; a missing or empty counter hands out 1.
    std::string result = "1";
    int64_t next = 2;
    if (!stored.empty()) {
      result = stored;
      next = q.FieldAt(0).AsInteger() + 1;
    }
    q.SetSql(found ? UpdateLotCounterSql(dialect) : InsertLotCounterSql(dialect));
    q.ParamByName("CD_FILIAL").SetInteger(filial);
    q.ParamByName("VALOR").SetText(std::to_string(next));
    q.ExecSql();
    // Commit happens only after the advanced counter is written. On any failure the catch rolls
    // back, leaving the counter as it was, and wraps the cause in a std::runtime_error.
    connection.Commit();
    return result;
  } catch (const std::exception& e) {
    connection.Rollback();
    throw std::runtime_error("ERRO AO INSERIR RPS [ " + std::string(e.what()) + " ]");
  }
}

std::string TRpsDaoCore::DMgetFilias() {
  DbConnection connection;
  Query q(connection);
  q.SetSql(BranchListSql(connection.Dialect()));
  q.Open();
  return DataSetToJsonArray(q);
}

}  // namespace morvik
