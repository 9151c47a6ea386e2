// The flat EST_RPS record and the property list that serves as the update catalogue.
#include "data/rps_model_nfse.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "service/rps_lib_util.h"

namespace morvik {
namespace {

// Collects the names of one kind into a set, so the comparisons below ignore order.
std::set<std::string> NamesOfKind(TPropertyKind kind) {
  std::set<std::string> names;
  for (const TPropertyInfo& p : Tnfse::Properties())
    if (p.Kind == kind) names.insert(p.Name);
  return names;
}

TEST(TnfseTest, PropertyListRunsFromIdToCidadePrestadorInColumnOrder) {
  const TPropertyList& properties = Tnfse::Properties();
  // The record exposes 58 properties.
  ASSERT_EQ(properties.size(), 58u);
  // Anchors at chosen indexes pin the column order without listing all 58 names. For example,
  // PERC_ALQ_ISS at 26 must be followed directly by VLR_LIQUIDO_NFSE at 27, and CIDADE_PRESTADOR
  // must be last at 57.
  const std::pair<size_t, const char*> anchors[] = {
      {0, "ID"},          {4, "DT_EMIS"},           {26, "PERC_ALQ_ISS"},
      {27, "VLR_LIQUIDO_NFSE"}, {40, "CD_MUN_TOMADOR"}, {56, "CIDADE_TOMADOR"},
      {57, "CIDADE_PRESTADOR"},
  };
  for (const auto& [index, name] : anchors) EXPECT_STREQ(properties[index].Name, name) << index;
  // The set is as large as the list only when no name repeats.
  std::set<std::string> unique;
  for (const TPropertyInfo& p : properties) unique.insert(p.Name);
  EXPECT_EQ(unique.size(), properties.size());
}

TEST(TnfseTest, KindsFollowTheRecordsTypes) {
  // The Integer and DateTime sets are compared exactly, seven names and two names.
  EXPECT_EQ(NamesOfKind(TPropertyKind::Integer),
            (std::set<std::string>{"ID", "CD_EMP", "CD_FILIAL", "CD_NT_OP_SERVICO", "STATUS",
                                   "CD_MUN_TOMADOR", "CD_PAIS_PRESTADOR"}));
  EXPECT_EQ(NamesOfKind(TPropertyKind::DateTime), (std::set<std::string>{"DT_COMP", "DT_EMIS"}));
  const std::set<std::string> doubles = NamesOfKind(TPropertyKind::Double);
  // Double and Text are checked only by membership of sample names. VLR_APROX_IMPOSTO counts as
  // Text even though it holds a value.
  for (const char* name : {"INCENT_FISCAL", "TRIB_MUN", "TRIB_PREST", "VLR_SERVICOS",
                           "PERC_ALQ_ISS", "VLR_REPASSE", "PERC_ALQ_APROX_IMPOSTO"})
    EXPECT_TRUE(doubles.count(name)) << name;
  const std::set<std::string> texts = NamesOfKind(TPropertyKind::Text);
  for (const char* name : {"TP_RPS", "NUM_RPS", "SERIE_RPS", "REG_ESP_TRIB", "OPT_SIMPLES",
                           "VLR_APROX_IMPOSTO", "CNPJ_TOMADOR", "DDD_PRESTADOR"})
    EXPECT_TRUE(texts.count(name)) << name;
  // Seven Integer names plus two DateTime names make 9. With 58 in all, every remaining property
  // must be Double or Text, so no other kind can appear.
  EXPECT_EQ(doubles.size() + texts.size() + 9, Tnfse::Properties().size());
}

// SameText compares without regard to case, so none of these columns may appear under any
// spelling.
TEST(TnfseTest, ColumnsThePanelMayNotChangeAreNotProperties) {
  for (const char* name : {"TEL_TOMADOR", "EMAIL_TOMADOR", "GUIDSEND"})
    for (const TPropertyInfo& p : Tnfse::Properties())
      EXPECT_FALSE(SameText(p.Name, name)) << name;
}

}  // namespace
}  // namespace morvik
