// Recording the outcome of a send or a cancellation, and loading the stored lot of an RPS for a
// back-end, on a temporary SQLite database.
#include "data/rps_dao_nfse.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/rps_model_rpsclass.h"
#include "data/odbc_error.h"
#include "service/log_testing.h"
#include "support/temp_dir.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::TempDir;
using testing::TestDatabase;

// A back-end that only carries an outcome: RPS 2 of company 1, branch 3, lot 5.
class RecordedBackend : public TRpsClass {
 public:
  // Fixes the keys every recording writes against, so each test's changes must land on EST_RPS ID
  // 2 of branch 3 and leave RPS 9 and RPS 12 of branch 4 alone.
  RecordedBackend() {
    RpsModel->IdGestao = 2;
    RpsModel->cdEmp = 1;
    RpsModel->cdFilial = 3;
    RpsModel->idLote = 5;
  }
};

// RPS 2 and 9 of branch 3, and an RPS 2 of branch 4 that must never change.
void LoadRps(const TestDatabase& db) {
  // Every RPS starts at STATUS 0, so any other value read back was written by the call under test.
  db.Exec("INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, STATUS) VALUES "
          "(2, 1, 3, 2, 0), (9, 1, 3, 9, 0), (12, 1, 4, 2, 0)");
}

// Reads STATUS as text through the test database, by default that of RPS 2.
std::string Status(const TestDatabase& db, int id = 2) {
  return db.Scalar("SELECT STATUS FROM EST_RPS WHERE ID = " + std::to_string(id));
}

std::string Count(const TestDatabase& db, const std::string& table) {
  return db.Scalar("SELECT COUNT(*) FROM " + table);
}

// A large object as the data layer reads it back: its bytes.
std::string StoredBytes(const std::string& sql) {
  // Reads through the data layer's own Query, so the bytes compared are those it hands back. The
  // result is the first column of the first row, or "<no row>" when nothing matches.
  DbConnection connection;
  Query q(connection);
  q.SetSql(sql);
  q.Open();
  return q.Eof() ? std::string("<no row>") : q.FieldAt(0).AsString();
}

// Everything the diagnostic log received while this lives.
class LogCapture {
 public:
  // Sends the diagnostic log into a temporary folder while the object lives, and points it back at
  // an empty path when destroyed. Text concatenates every file found in that folder.
  LogCapture() { SetLogFolderForTesting(dir_.path()); }
  ~LogCapture() { SetLogFolderForTesting({}); }
  std::string Text() const {
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      text += testing::ReadFile(entry.path());
    return text;
  }

 private:
  TempDir dir_;
};

// Code 200 with no verification code only sets status 4. No validation, DANFE or error row is
// written, but a lot row keeps the keys, protocol, code, message and a receipt time. The XML lines
// are stored CR LF-joined, with ç and ã as the single bytes E7 and E3.
TEST(TFdaoNfseRecordTest, AcceptedLotWithoutVerificationCodeIsMarkedSentOnly) {
  TestDatabase db;
  LoadRps(db);
  RecordedBackend backend;
  backend.Codigoresposta = "200";
  backend.Msgresposta = "Lote recebido";
  backend.protocoloEnvio = "PROT-1";
  backend.xmlEnvio = {"<EnviarLote>", "  <Descricao>Manuten\u00E7\u00E3o</Descricao>", "</EnviarLote>"};
  backend.xmlRetorno = {"<Retorno/>"};
  TFdaoNfse::updateInfoLote(backend);
  EXPECT_EQ(Status(db), "4");
  EXPECT_EQ(Status(db, 9), "0");
  EXPECT_EQ(Status(db, 12), "0");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_VALID"), "0");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_ARQ_DANFE"), "0");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_ERRO"), "0");
  EXPECT_EQ(db.Scalar("SELECT CD_EMP || '|' || CD_FILIAL || '|' || RPS_ID || '|' || LOTE_ID || '|' || "
                      "NR_PROTOCOLO || '|' || COD_RETORNO || '|' || MSG_RETORNO || '|' || "
                      "(DT_RECEBIMENTO IS NOT NULL) FROM EST_RPS_LOTE"),
            "1|3|2|5|PROT-1|200|Lote recebido|1");
  // Lines joined with CR LF and a final CR LF, in Windows-1252.
  EXPECT_EQ(StoredBytes("SELECT XML_ENVIO FROM EST_RPS_LOTE"),
            "<EnviarLote>\r\n  <Descricao>Manuten\xE7\xE3o</Descricao>\r\n</EnviarLote>\r\n");
  EXPECT_EQ(StoredBytes("SELECT XML_RETORNO FROM EST_RPS_LOTE"), "<Retorno/>\r\n");
}

// Code 100 with a verification code sets status 1 and writes one validation row. With
// Indentificacao unset, INDENTIFICACAO holds 778, and CHAVE_ACESSO repeats the verification code.
// The NFSe XML's LF line ends are stored as CR LF with a final CR LF.
TEST(TFdaoNfseRecordTest, IssuedNfseIsValidatedOnceWhateverTheNumberOfRecordings) {
  TestDatabase db;
  LoadRps(db);
  RecordedBackend backend;
  backend.Codigoresposta = "100";  // a verification code alone is enough
  backend.RpsModel->codigoVerificacao = "ABC123";
  backend.RpsModel->NumeroNfse = "778";
  backend.RpsModel->SerieNfse = "E";
  backend.xmlNfse = "<Nfse>\n<Numero>778</Numero>\n</Nfse>";
  TFdaoNfse::updateInfoLote(backend);
  EXPECT_EQ(Status(db), "1");
  EXPECT_EQ(db.Scalar("SELECT CD_EMP || '|' || CD_FILIAL || '|' || RPS_ID || '|' || INDENTIFICACAO || '|' || "
                      "NUMERO_NFSE || '|' || SERIE_NFSE || '|' || RPS_SUBSTITUIDO || '|' || "
                      "CODIGO_VERIFICACAO || '|' || CHAVE_ACESSO || '|' || STATUS FROM EST_RPS_NFSE_VALID"),
            "1|3|2|778|778|E||ABC123|ABC123|1");
  EXPECT_EQ(StoredBytes("SELECT ARQUIVO_DANFE FROM EST_RPS_NFSE_ARQ_DANFE WHERE RPS_ID = 2"),
            "<Nfse>\r\n<Numero>778</Numero>\r\n</Nfse>\r\n");
  EXPECT_EQ(db.Scalar("SELECT DT_CAD IS NOT NULL FROM EST_RPS_NFSE_ARQ_DANFE"), "1");

  // Recording again for lot 5 updates that lot's row and recording for lot 6 adds one. The
  // validation and DANFE rows stay single and keep their first values, so "outra" never replaces
  // 778.
  backend.RpsModel->Indentificacao = "outra";
  backend.Codigoresposta = "200";
  backend.Msgresposta = "segunda";
  TFdaoNfse::updateInfoLote(backend);  // same lot: its row is updated
  backend.RpsModel->idLote = 6;
  TFdaoNfse::updateInfoLote(backend);  // another lot: a row of its own
  EXPECT_EQ(Status(db), "1");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_VALID"), "1");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_ARQ_DANFE"), "1");
  EXPECT_EQ(db.Scalar("SELECT INDENTIFICACAO FROM EST_RPS_NFSE_VALID"), "778");
  EXPECT_EQ(db.Scalar("SELECT group_concat(LOTE_ID || ':' || MSG_RETORNO, ',') FROM "
                      "(SELECT * FROM EST_RPS_LOTE ORDER BY LOTE_ID)"),
            "5:segunda,6:segunda");
}

// A rejection sets status 2 and stores "code - message" unchanged, quotes and accent included, in
// both MSG_ERRO and RPS_ERRO, under company 1 and branch 3; no validation row is written.
TEST(TFdaoNfseRecordTest, RejectedSendStoresCodeAndMessageExactly) {
  TestDatabase db;
  LoadRps(db);
  RecordedBackend backend;
  backend.Codigoresposta = "E160";
  backend.Msgresposta = "Campo \"Cnpj\" inv\u00E1lido";
  TFdaoNfse::updateInfoLote(backend);
  EXPECT_EQ(Status(db), "2");
  const std::string expected = "E160 - Campo \"Cnpj\" inv\u00E1lido";
  EXPECT_EQ(db.Scalar("SELECT MSG_ERRO FROM EST_RPS_NFSE_ERRO WHERE RPS_ID = 2"), expected);
  EXPECT_EQ(db.Scalar("SELECT RPS_ERRO FROM EST_RPS_NFSE_ERRO WHERE RPS_ID = 2"), expected);
  EXPECT_EQ(db.Scalar("SELECT CD_EMP || '|' || CD_FILIAL FROM EST_RPS_NFSE_ERRO"), "1|3");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_VALID"), "0");
}

TEST(TFdaoNfseRecordTest, ResultCodeIsStoredAsItsDigitsOrZero) {
  TestDatabase db;
  LoadRps(db);
  // Only the digits of the code are kept, in order. A code without digits stores 0, and "L-0 9"
  // stores "09" with its leading zero kept.
  const std::pair<const char*, const char*> cases[] = {
      {"E123", "123"}, {"abc", "0"}, {"", "0"}, {"200", "200"}, {"L-0 9", "09"}};
  // Each case records under its own lot number, so every query reads back only that case's row.
  int lote = 100;
  for (const auto& [code, stored] : cases) {
    RecordedBackend backend;
    backend.Codigoresposta = code;
    backend.RpsModel->idLote = ++lote;
    TFdaoNfse::updateInfoLote(backend);
    EXPECT_EQ(db.Scalar("SELECT COD_RETORNO FROM EST_RPS_LOTE WHERE LOTE_ID = " + std::to_string(lote)),
              stored)
        << "'" << code << "'";
  }
}

// With EST_RPS_LOTE dropped the first step fails, yet updateInfoLote does not throw: the status
// stays 0 and no validation row follows. The log line carries the tag, the SQLite error text and
// the response message in brackets.
TEST(TFdaoNfseRecordTest, FailureIsLoggedAndStopsTheRemainingSteps) {
  TestDatabase db;
  LoadRps(db);
  db.Exec("DROP TABLE EST_RPS_LOTE");
  LogCapture log;
  RecordedBackend backend;
  backend.Codigoresposta = "200";
  backend.Msgresposta = "Lote recebido";
  backend.RpsModel->codigoVerificacao = "ABC";
  EXPECT_NO_THROW(TFdaoNfse::updateInfoLote(backend));
  EXPECT_EQ(Status(db), "0");
  EXPECT_EQ(Count(db, "EST_RPS_NFSE_VALID"), "0");
  const std::string text = log.Text();
  const auto at = text.find("[DAO NFSE]  ----> Ero ao atualizar/inserir EST_RPS_LOTE ");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("no such table: EST_RPS_LOTE", at), std::string::npos) << text;
  EXPECT_NE(text.find(" [ Lote recebido ]", at), std::string::npos) << text;
}

// With no lot rows for the RPS the lookup returns an empty protocol and leaves the lot number,
// both XML lists and the verification code as they were.
TEST(TFdaoNfseRecordTest, ProtocolLookupWithoutLotsLeavesTheLotFieldsAsTheyWere) {
  TestDatabase db;
  LoadRps(db);
  RecordedBackend backend;
  backend.RpsModel->idLote = 9;
  backend.xmlEnvio = {"antes"};
  backend.xmlRetorno = {"antes"};
  EXPECT_EQ(TFdaoNfse::GetProtocoloByRps(*backend.RpsModel, backend), "");
  EXPECT_EQ(backend.RpsModel->idLote, 9);
  EXPECT_EQ(backend.xmlEnvio, std::vector<std::string>{"antes"});
  EXPECT_EQ(backend.xmlRetorno, std::vector<std::string>{"antes"});
  EXPECT_EQ(backend.RpsModel->codigoVerificacao, "");
}

// After a send to lot 7, a later lot 3 of the same RPS and a lot 8 of branch 4 are added. The
// lookup still returns lot 7's protocol, so it is not the smallest LOTE_ID that is chosen, and
// branch 4's row is never read.
TEST(TFdaoNfseRecordTest, ProtocolLookupReadsBackWhatASendRecorded) {
  TestDatabase db;
  LoadRps(db);
  RecordedBackend sent;
  sent.Codigoresposta = "200";
  sent.protocoloEnvio = "PROT-7";
  sent.xmlEnvio = {"<Envio>", "a\u00E7\u00E3o", "</Envio>"};
  sent.xmlRetorno = {"<Retorno>", "</Retorno>"};
  sent.RpsModel->idLote = 7;
  sent.RpsModel->codigoVerificacao = "CV-9";
  sent.RpsModel->Indentificacao = "ID-9";
  sent.RpsModel->NumeroNfse = "900";
  sent.RpsModel->SerieNfse = "S";
  TFdaoNfse::updateInfoLote(sent);
  db.Exec("INSERT INTO EST_RPS_LOTE (CD_EMP, CD_FILIAL, RPS_ID, LOTE_ID, NR_PROTOCOLO) VALUES "
          "(1, 3, 2, 3, 'PROT-1'), (1, 4, 2, 8, 'PROT-9')");

  RecordedBackend loaded;
  loaded.RpsModel->idLote = 0;
  EXPECT_EQ(TFdaoNfse::GetProtocoloByRps(*loaded.RpsModel, loaded), "PROT-7");
  EXPECT_EQ(loaded.RpsModel->idLote, 7);  // the first lot row of the RPS
  // The XML lists round-trip through the stored Windows-1252 bytes back to the same lines, accents
  // included. ChaveAcesso is filled from the stored verification code.
  EXPECT_EQ(loaded.xmlEnvio, sent.xmlEnvio);
  EXPECT_EQ(loaded.xmlRetorno, sent.xmlRetorno);
  EXPECT_EQ(loaded.RpsModel->Indentificacao, "ID-9");
  EXPECT_EQ(loaded.RpsModel->codigoVerificacao, "CV-9");
  EXPECT_EQ(loaded.RpsModel->ChaveAcesso, "CV-9");
  EXPECT_EQ(loaded.RpsModel->NumeroNfse, "900");
  EXPECT_EQ(loaded.RpsModel->SerieNfse, "S");
}

// Only code 200 marks the RPS cancelled, status 3; 500 or an empty code leaves 0, and branch 4's
// RPS never changes. Unlike updateInfoLote, a failing cancellation raises DatabaseError to the
// caller.
TEST(TFdaoNfseRecordTest, ConfirmedCancellationMarksTheRpsCancelled) {
  TestDatabase db;
  LoadRps(db);
  const std::pair<const char*, const char*> cases[] = {{"500", "0"}, {"", "0"}, {"200", "3"}};
  for (const auto& [code, status] : cases) {
    RecordedBackend backend;
    backend.Codigoresposta = code;
    TFdaoNfse::updatePedCancelamento(backend);
    EXPECT_EQ(Status(db), status) << "'" << code << "'";
    EXPECT_EQ(Status(db, 12), "0");
  }
  db.Exec("DROP TABLE EST_RPS");
  RecordedBackend backend;
  backend.Codigoresposta = "200";
  EXPECT_THROW(TFdaoNfse::updatePedCancelamento(backend), DatabaseError);
}

// TextLines splits on CR LF, LF or a lone CR. A final line end adds no empty last line, an empty
// line between two line ends is kept, and empty text gives no lines. StoredBytes ends every line
// with CR LF and writes é as byte E9.
TEST(TFdaoNfseRecordTest, LargeTextsTravelAsLines) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(TFdaoNfse::TextLines(text), lines) << text;
  EXPECT_EQ(TFdaoNfse::StoredBytes({}), "");
  EXPECT_EQ(TFdaoNfse::StoredBytes({"a", "\u00E9"}), "a\r\n\xE9\r\n");
}

}  // namespace
}  // namespace morvik
