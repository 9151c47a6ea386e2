/*
 * Gives the back-end base class its default behaviour. The constructor creates an empty RPS model,
 * and each operation and each document-building step throws the shared not-implemented error, so a
 * concrete back-end must override every member it relies on.
 */
#include "backends/rps_model_rpsclass.h"

#include <stdexcept>

namespace morvik {
namespace {

// [[noreturn]] lets the string-returning methods below end without a return statement.
[[noreturn]] void NotImplemented() { throw std::runtime_error("Metodo não implementado"); }

}  // namespace

// Creating the model here keeps RpsModel non-null for the whole life of the object.
TRpsClass::TRpsClass() : RpsModel(std::make_unique<TRpsModel>()) {}

TRpsClass::~TRpsClass() = default;

std::string TRpsClass::EnviarRpsSincrono() { NotImplemented(); }
std::string TRpsClass::EnviarRps() { NotImplemented(); }
std::string TRpsClass::Imprimir() { NotImplemented(); }
std::string TRpsClass::CancelarNfse() { NotImplemented(); }
std::string TRpsClass::ConsultarRps(const std::string&, const DateTime&, const DateTime&,
                                    const std::string&, const std::string&, bool) {
  NotImplemented();
}
void TRpsClass::setRequerente() { NotImplemented(); }
void TRpsClass::setLoteRps() { NotImplemented(); }
void TRpsClass::setInfoRps() { NotImplemented(); }
void TRpsClass::setServicoValores() { NotImplemented(); }
void TRpsClass::setIdentificacaoTomador() { NotImplemented(); }
void TRpsClass::setServicoInfo() { NotImplemented(); }
void TRpsClass::setConstrucaoCivil() { NotImplemented(); }
void TRpsClass::setDadosPrestador() { NotImplemented(); }
void TRpsClass::setServicoItens() { NotImplemented(); }

}  // namespace morvik
