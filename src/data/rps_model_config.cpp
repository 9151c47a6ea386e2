/*
 * Gives TrpsConfig one table of property names, kinds and member pointers, and builds the
 * name-based Get/Set methods, Properties and FindProperty on that table. Loading and saving go
 * through TRpsDaoConfig. A new member needs a row in the table and a line in setRpsConfig.
 */
#include "data/rps_model_config.h"

#include <charconv>
#include <stdexcept>
#include <variant>

#include "data/db_connection.h"
#include "data/query.h"
#include "data/rps_dao_config.h"
#include "service/rps_lib_util.h"

namespace morvik {
namespace {

using Member = std::variant<int TrpsConfig::*, double TrpsConfig::*, std::string TrpsConfig::*>;

// The kind in info must agree with the alternative held in member. MemberOf checks only the
// alternative, while Properties reports only the kind.
struct PropertyEntry {
  TPropertyInfo info;
  Member member;
};

const std::vector<PropertyEntry>& Entries() {
  using K = TPropertyKind;
  using C = TrpsConfig;
  static const std::vector<PropertyEntry> entries = {
      {{"filial", K::Integer}, &C::filial},
      {{"CodMunicipio", K::Integer}, &C::CodMunicipio},
      {{"CnpjFilial", K::Text}, &C::CnpjFilial},
      {{"cd_mov_op", K::Integer}, &C::cd_mov_op},
      {{"Serie", K::Text}, &C::Serie},
      {{"Senha_webServer", K::Text}, &C::Senha_webServer},
      {{"Ambiente", K::Text}, &C::Ambiente},
      {{"Ultimo_lote_enviado", K::Integer}, &C::Ultimo_lote_enviado},
      {{"Cd_trib_municipio", K::Text}, &C::Cd_trib_municipio},
      {{"Envio_auto", K::Integer}, &C::Envio_auto},
      {{"Usuario_prefeitura", K::Text}, &C::Usuario_prefeitura},
      {{"Frase_secreta", K::Text}, &C::Frase_secreta},
      {{"Perc_Iss", K::Double}, &C::Perc_Iss},
      {{"perc_Ir", K::Double}, &C::perc_Ir},
      {{"ArquivoPfx", K::Text}, &C::ArquivoPfx},
      {{"SenhaCertificado", K::Text}, &C::SenhaCertificado},
      {{"Cnae", K::Text}, &C::Cnae},
      {{"NomeCidade", K::Text}, &C::NomeCidade},
      {{"InscricaoMunicipal", K::Text}, &C::InscricaoMunicipal},
      {{"SimplesNacional", K::Integer}, &C::SimplesNacional},
  };
  return entries;
}

// Linear scan of the twenty rows with case-insensitive comparison. The first match wins, and
// nullptr means no such name.
const PropertyEntry* FindEntry(const std::string& name) {
  for (const PropertyEntry& entry : Entries())
    if (SameText(entry.info.Name, name)) return &entry;
  return nullptr;
}

// Separate errors for an unknown name and a wrong kind. For example, MemberOf<int>("Serie") finds
// the row, but get_if for an int pointer fails on its string pointer, so the second exception is
// thrown.
template <typename T>
T TrpsConfig::*MemberOf(const std::string& name) {
  const PropertyEntry* entry = FindEntry(name);
  if (!entry) throw std::runtime_error("TrpsConfig nao tem a propriedade " + name);
  auto* member = std::get_if<T TrpsConfig::*>(&entry->member);
  if (!member) throw std::runtime_error("a propriedade " + name + " de TrpsConfig e de outro tipo");
  return *member;
}

}  // namespace

int ConfigTextToInteger(const std::string& text) {
  // Only spaces are trimmed, not tabs. An empty or all-space text leaves first at npos and falls
  // through to the throw.
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  if (first != std::string::npos) {
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars rejects a leading '+', so one is skipped unless it stands alone or precedes
    // '-'. For example, "  +42 " parses as 42, while "+-5" keeps its '+' and fails.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Both checks are needed: error catches no digits and out-of-range values, and stop == end
    // catches trailing text such as "12a", which would otherwise yield 12.
    if (error == std::errc() && stop == end) return value;
  }
  throw ConversionError("'" + text + "' is not a valid integer value");
}

TrpsConfig TrpsConfig::create(int filial) {
  TrpsConfig config;
  config.filial = filial;
  // A filial of 0 or below returns the defaults with that filial and touches no database.
  if (filial > 0) config.setRpsConfig();
  return config;
}

TrpsConfig TrpsConfig::create(const std::string& cnpj) {
  // An empty or non-numeric branch text throws ConversionError here, before any load.
  return create(ConfigTextToInteger(TRpsDaoConfig::GecdfilialByCnpj(cnpj)));
}

void TrpsConfig::setRpsConfig() {
  DbConnection connection;
  Query row(connection);
  // The lambdas below read this row's columns by name; filial itself is never overwritten.
  TRpsDaoConfig::DMGetParametros(filial, row);
  auto integer = [&](const char* column) {
    return static_cast<int>(row.FieldByName(column).AsInteger());
  };
  auto text = [&](const char* column) { return row.FieldByName(column).AsString(); };
  auto real = [&](const char* column) { return row.FieldByName(column).AsFloat(); };
  CodMunicipio = integer("COD_MUN");
  CnpjFilial = OnlyDigits(text("CGC"));
  cd_mov_op = integer("CD_MOV_OP");
  Serie = text("SERIE");
  Senha_webServer = text("SENHA_WEBSERVER");
  Ambiente = text("AMBIENTE");
  Ultimo_lote_enviado = integer("ULTIMO_LOTE_ENVIADO");
  Cd_trib_municipio = text("CD_TRIB_MUNICIPIO");
  Envio_auto = integer("ENVIO_AUTO");
  Usuario_prefeitura = text("USUARIO_PREFEITURA");
  Frase_secreta = text("FRASE_SECRETA");
  Perc_Iss = real("PERC_ISS");
  perc_Ir = real("PERC_IR");
  ArquivoPfx = text("ARQUIVOPFX");
  SenhaCertificado = text("SENHA_CERTIFICADO");
  Cnae = text("CNAE");
  NomeCidade = text("NOMECIDADE");
  InscricaoMunicipal = text("INSC_MUNI");
  SimplesNacional = integer("SIMPLES_NACIONAL");
}

void TrpsConfig::updateConfig() const { TRpsDaoConfig::DMSetParametros(*this); }

const TPropertyList& TrpsConfig::Properties() {
  // Built once from the table, copying only each row's info, so names and order match
  // FindProperty.
  static const TPropertyList properties = [] {
    TPropertyList list;
    for (const PropertyEntry& entry : Entries()) list.push_back(entry.info);
    return list;
  }();
  return properties;
}

const TPropertyInfo* TrpsConfig::FindProperty(const std::string& name) {
  const PropertyEntry* entry = FindEntry(name);
  return entry ? &entry->info : nullptr;
}

std::string TrpsConfig::GetText(const std::string& name) const {
  // Applies the member pointer to this object; MemberOf's runtime_error passes through.
  return this->*MemberOf<std::string>(name);
}

void TrpsConfig::SetText(const std::string& name, std::string value) {
  this->*MemberOf<std::string>(name) = std::move(value);
}

int TrpsConfig::GetInteger(const std::string& name) const { return this->*MemberOf<int>(name); }

void TrpsConfig::SetInteger(const std::string& name, int value) {
  this->*MemberOf<int>(name) = value;
}

double TrpsConfig::GetDouble(const std::string& name) const {
  return this->*MemberOf<double>(name);
}

void TrpsConfig::SetDouble(const std::string& name, double value) {
  this->*MemberOf<double>(name) = value;
}

}  // namespace morvik
