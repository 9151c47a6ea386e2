// The back-end contract: what the base offers before a concrete back-end overrides anything.
#include "backends/rps_model_rpsclass.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace morvik {
namespace {

// Overrides nothing, so every call reaches the base implementation.
class EmptyBackend : public TRpsClass {};

// Overrides only EnviarRps. The base implementation still serves every other operation.
class SendingBackend : public TRpsClass {
 public:
  std::string EnviarRps() override { return "enviado"; }
};

TEST(TRpsClassTest, EveryBaseOperationRaisesNotImplemented) {
  EmptyBackend backend;
  // Each operation is paired with its name and wrapped in std::function, so one loop can try them
  // all and report which one failed. ConsultarRps gets default dates and empty texts, because only
  // the exception matters here.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"EnviarRpsSincrono", [&] { backend.EnviarRpsSincrono(); }},
      {"EnviarRps", [&] { backend.EnviarRps(); }},
      {"Imprimir", [&] { backend.Imprimir(); }},
      {"CancelarNfse", [&] { backend.CancelarNfse(); }},
      {"ConsultarRps", [&] { backend.ConsultarRps("1", DateTime{}, DateTime{}, "", "", false); }},
      {"setRequerente", [&] { backend.setRequerente(); }},
      {"setLoteRps", [&] { backend.setLoteRps(); }},
      {"setInfoRps", [&] { backend.setInfoRps(); }},
      {"setServicoValores", [&] { backend.setServicoValores(); }},
      {"setIdentificacaoTomador", [&] { backend.setIdentificacaoTomador(); }},
      {"setServicoInfo", [&] { backend.setServicoInfo(); }},
      {"setConstrucaoCivil", [&] { backend.setConstrucaoCivil(); }},
      {"setDadosPrestador", [&] { backend.setDadosPrestador(); }},
      {"setServicoItens", [&] { backend.setServicoItens(); }},
  };
  for (const auto& [name, call] : operations) {
    try {
      call();
      // ADD_FAILURE records the failure without leaving the loop, so the remaining operations are
      // still tried.
      ADD_FAILURE() << name << " did not raise";
    } catch (const std::runtime_error& e) {
      // Every base operation raises the same message.
      EXPECT_STREQ(e.what(), "Metodo não implementado") << name;
    }
  }
}

TEST(TRpsClassTest, OverriddenOperationRunsAndTheOthersStillRaise) {
  SendingBackend backend;
  // Calling through a base reference shows that the overridden EnviarRps is reached by virtual
  // dispatch, while CancelarNfse still reaches the base.
  TRpsClass& base = backend;
  EXPECT_EQ(base.EnviarRps(), "enviado");
  EXPECT_THROW(base.CancelarNfse(), std::runtime_error);
}

TEST(TRpsClassTest, NewBackendOwnsAnEmptyModelAndEmptyResults) {
  EmptyBackend backend;
  // A new backend already holds a model object, not null, with zero items.
  ASSERT_NE(backend.RpsModel, nullptr);
  EXPECT_EQ(backend.RpsModel->getcountItens(), 0);
  EXPECT_EQ(backend.Codigoresposta, "");
  // homologa starts false, and both XML buffers and the response code start empty.
  EXPECT_FALSE(backend.homologa);
  EXPECT_TRUE(backend.xmlEnvio.empty());
  EXPECT_TRUE(backend.xmlRetorno.empty());
  EXPECT_EQ(backend.dadosRequerente.filial, 0);
}

}  // namespace
}  // namespace morvik
