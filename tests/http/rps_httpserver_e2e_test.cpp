// The HTTP API end to end: the built service in a program folder of its own, on a temporary
// SQLite database, spoken to over loopback HTTP. Each test starts a fresh service, so the
// remembered periods start empty.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "service/date_time.h"
#include "service/text_encoding.h"
#include "support/http_client.h"
#include "support/service_process.h"
#include "support/test_database.h"

namespace morvik {
namespace {

using testing::HttpRequest;
using testing::HttpResponse;
using testing::ServiceProcess;
using testing::TestDatabase;
using testing::UrlEncode;
using Json = nlohmann::json;

// Plain values stored in the branch 3 fixtures. The configuration test checks that none of them
// comes back in an answer or shows up in the service log.
const char* const kSecrets[] = {"senha-guardada", "frase-guardada", "pin-guardado",
                                "conteudo-do-pfx"};

std::string Today() { return DateTime::Today().IsoDateText(); }

// Formats the local date 24 hours before now as YYYY-MM-DD, the same form as Today(). RPS 17 uses
// it so that it falls just outside the today-only period a fresh service starts with.
std::string Yesterday() {
  std::time_t t = std::time(nullptr) - 24 * 3600;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return text;
}

// RPS of branches 3 and 4 on several days and in every status; 18 has no status and is never
// listed. Branch 3 is fully configured, with stored secrets.
void LoadFixtures(const TestDatabase& db) {
  // Computed once so every "today" row carries the same date even if the inserts run across
  // midnight.
  const std::string today = Today();
  // Rows differ by branch, time of day and status. The test cases read the newest-first order from
  // the times: 13 at 12:00, 16 at 10:00, 15 at 09:00, 14 at 08:00, then 17 (yesterday) and 12
  // (2020). Row 18 has a NULL status.
  db.Exec(
      "INSERT INTO EST_RPS (ID, CD_EMP, CD_FILIAL, NUM_RPS, DT_EMIS, STATUS, RZ_TOMADOR, "
      "VLR_SERVICOS) VALUES "
      "(12, 1, 3, 12, '2020-01-15 10:00:00.000', 1, 'Antigo', 100),"
      "(13, 1, 3, 13, '" + today + " 12:00:00.000', 0, 'Aberto', 10),"
      "(14, 1, 4, 14, '" + today + " 08:00:00.000', 2, 'Rejeitado', 10),"
      "(15, 1, 4, 15, '" + today + " 09:00:00.000', 1, 'Emitido', 10),"
      "(16, 1, 3, 16, '" + today + " 10:00:00.000', 3, 'Cancelado', 10),"
      "(17, 1, 3, 17, '" + Yesterday() + " 10:00:00.000', 0, 'Ontem', 10),"
      "(18, 1, 3, 18, '" + today + " 11:00:00.000', NULL, 'Sem status', 10);");
  // One city and both branches, but configuration and certificate rows only for branch 3. Branch 4
  // therefore has a branch row with no stored parameters.
  db.Exec(R"sql(
    INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_MUNICIPIO_IBGE, CD_UF_IBGE, CD_IBGE)
      VALUES (10, 'Curitiba', 'PR', '4106902', 41, 4106902);
    INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, CGC, INSC_MUNI, RZ_FILIAL, NM_FANT, CD_CID, CNAE,
                            PERC_ISS, PERC_IR)
      VALUES (1, 3, '12.345.678/0001-95', '998877', 'Loja 3', 'Loja Três', 10, '4751201', 2.5, 1.5),
             (1, 4, '98765432000110', '112233', 'Loja 4', 'Loja Quatro', 10, '4751202', 5, 0);
    INSERT INTO EST_RPS_CONFIG (CD_FILIAL, PARAM, VALOR) VALUES
      (3, 'CD_MOV_OP', '12'), (3, 'CD_TRIB_MUNICIPIO', '0107'), (3, 'SERIE', 'A'),
      (3, 'SENHA_WEBSERVER', 'senha-guardada'), (3, 'AMBIENTE', '2'),
      (3, 'ULTIMO_LOTE_ENVIADO', '41'), (3, 'ENVIO_AUTO', '0'),
      (3, 'USUARIO_PREFEITURA', 'usuario3'), (3, 'FRASE_SECRETA', 'frase-guardada');
    INSERT INTO EST_NF_NFE_LICENCAS (CD_FILIAL, ARQ_CERTIFICADO, PIN_CERT)
      VALUES (3, 'conteudo-do-pfx', 'pin-guardado');
  )sql");
}

// The answer as text: inflated when deflate-compressed, Windows-1252 read back as UTF-8 when
// declared iso-8859-1. Checks that exactly the answers over 1000 characters were compressed.
std::string Text(const HttpResponse& response) {
  // The decision rests on the header alone, so an uncompressed answer is read as it arrived.
  const bool deflated = response.Header("Content-Encoding") == "deflate";
  std::string bytes = deflated ? testing::Inflate(response.body) : response.body;
  // Compares the size after inflating. For example, a 1200-character listing must arrive deflated,
  // and a 900-character one must not.
  EXPECT_EQ(deflated, bytes.size() > 1000) << bytes.size() << " characters";
  // The charset is found by substring, so any Content-Type naming iso-8859-1 triggers the
  // conversion back to UTF-8.
  if (response.Header("Content-Type").find("iso-8859-1") != std::string::npos)
    return AnsiToUtf8(bytes);
  return bytes;
}

// Keeps the order of the listing, so comparisons with the expected vectors also check the
// service's sort. The at() calls throw if "data" or a row's "ID" is absent.
std::vector<int> ListedIds(const std::string& text) {
  std::vector<int> ids;
  const Json listing = Json::parse(text);
  for (const Json& row : listing.at("data")) ids.push_back(row.at("ID").get<int>());
  return ids;
}

class ApiEndToEndTest : public ::testing::Test {
 protected:
  // Fixtures go in before the service starts, so the process sees them on its first query.
  void SetUp() override {
    LoadFixtures(db_);
    port_ = testing::FreePort();
    // The second argument is the ini text the service reads: the SQLite file of this test and the
    // port it must listen on.
    service_ = std::make_unique<ServiceProcess>(
        "Morvik_API", "[Banco de Dados]\nDriver=SQLite\nArquivo Dados=" + db_.file().string() +
                          "\n[OUTROS]\nPORTA_NFSE=" + std::to_string(port_) + "\n");
    service_->Start();
    // A service that never answers stops the test here, and its log is printed with the failure.
    ASSERT_TRUE(WaitUntilServing()) << service_->LogText();
  }

  // Polls every 10 ms for at most 2000 attempts, about 20 seconds. Any HTTP answer to the OPTIONS
  // request counts as ready. A runtime_error from SendHttp is taken to mean the port is not
  // accepting yet.
  bool WaitUntilServing() {
    for (int attempt = 0; attempt < 2000; ++attempt) {
      try {
        testing::SendHttp(port_, HttpRequest{"OPTIONS", "/", {}, "", false});
        return true;
      } catch (const std::runtime_error&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return false;
  }

  HttpResponse Send(const std::string& method, const std::string& target,
                    std::vector<std::pair<std::string, std::string>> headers = {},
                    const std::string& body = "") {
    // Every request opens its own connection to the port chosen in SetUp.
    return testing::SendHttp(port_, HttpRequest{method, target, std::move(headers), body, false});
  }

  // The panel's way: the JSON text as the whole query string, content type application/json.
  HttpResponse SendJson(const std::string& method, const std::string& path, const std::string& json) {
    // Nothing goes in the body; the percent-encoded JSON is the entire query string after the
    // path.
    return Send(method, path + "?" + UrlEncode(json), {{"Content-Type", "application/json"}});
  }

  // The envelope of an answer: {code, msg}.
  std::pair<int, std::string> Envelope(const HttpResponse& response) {
    Json envelope = Json::parse(Text(response));
    return {envelope["codretorno"].get<int>(), envelope["msg"].get<std::string>()};
  }

  TestDatabase db_;
  int port_ = 0;
  std::unique_ptr<ServiceProcess> service_;
};

// What the listener sends for any request that no handler takes, always with status 200.
const std::string kEmptyPage = "<HTML><BODY><B>200 OK</B></BODY></HTML>";

// All cases run against one process. Ones without dates use the period the previous request left
// behind, so reordering them changes the expected IDs.
TEST_F(ApiEndToEndTest, ListingSelectsByStatusBranchIdAndTheRememberedPeriod) {
  struct Case {
    std::string json;
    std::vector<int> ids;
  };
  // In order: later listings use the period the earlier ones left.
  const Case cases[] = {
      {R"({"status":"0"})", {13, 14}},  // open RPS of today (a fresh process), newest first
      {R"({"status":"1"})", {15}},
      {R"({"status":"7"})", {13, 16, 15, 14}},
      {"{}", {13, 16, 15, 14}},
      {R"({"ID":12,"CD_FILIAL":3})", {12}},  // whatever its date
      {R"({"ID":"13","CD_FILIAL":"4"})", {}},
      {R"({"CD_FILIAL":"3","status":"1"})", {13, 16, 17, 12}},  // the branch alone
      {R"({"ID":"15"})", {15}},
      {R"({"ID":"12"})", {}},  // not in the period
      {R"({"dataInicial":"2020-01-01T00:00:00","dataFinal":"2020-01-31","status":"1"})", {12}},
      {R"({"status":"1"})", {12}},  // the period stays
      {R"({"status":"0","dataInicial":"2020-01-01"})", {}},  // one date changes nothing
  };
  // Each case checks the same things: 200, the iso-8859-1 JSON content type, a trailing CR LF, and
  // the IDs in order.
  for (const Case& c : cases) {
    HttpResponse response = SendJson("GET", "/dfeapi/nfse", c.json);
    ASSERT_EQ(response.status, 200) << c.json << response.body;
    EXPECT_EQ(response.Header("Content-Type"), "application/json; charset=iso-8859-1") << c.json;
    const std::string text = Text(response);
    // Guards the two-character substr below against a shorter answer.
    ASSERT_GE(text.size(), 2u) << c.json;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << c.json;
    EXPECT_EQ(ListedIds(text), c.ids) << c.json;
  }
}

// With no JSON at all, every dated row with a status is listed, newest first: 13, 16, 15, 14, then
// 17 and 12. The two spellings show the path is matched without regard to case.
TEST_F(ApiEndToEndTest, ListingWithoutJsonListsEveryRpsWithAStatusAndNoLineEnd) {
  for (const std::string path : {"/dfeapi/nfse", "/DFEAPI/Nfse"}) {
    HttpResponse response = Send("GET", path);
    ASSERT_EQ(response.status, 200) << path;
    const std::string text = Text(response);
    EXPECT_NE(text.substr(text.size() - 2), "\r\n") << path;
    EXPECT_EQ(ListedIds(text), (std::vector<int>{13, 16, 15, 14, 17, 12})) << path;
  }
  // A trailing slash is a different path for the router, so it gets the empty page.
  EXPECT_EQ(Text(Send("GET", "/dfeapi/nfse/")), kEmptyPage);  // no handler has that path
}

// The service writes each JSON listing answer to Log.txt in its program folder. The file holds the
// uncompressed bytes, so the comparison inflates first.
TEST_F(ApiEndToEndTest, JsonListingIsLoggedAndCopiedToLogTxt) {
  HttpResponse response = SendJson("GET", "/dfeapi/nfse", R"({"ID":"12","CD_FILIAL":"3"})");
  ASSERT_EQ(response.status, 200);
  const std::string bytes =
      response.Header("Content-Encoding") == "deflate" ? testing::Inflate(response.body)
                                                       : response.body;
  EXPECT_EQ(testing::ReadFile(service_->folder() / "Log.txt"), bytes);
  const std::string log = service_->LogText();
  // The service log is written in Windows-1252, so the expected request line is converted before
  // searching. The line carries the JSON exactly as sent, followed by CR LF.
  EXPECT_NE(log.find(Utf8ToAnsi("Requisi\u00E7\u00E3o: {\"ID\":\"12\",\"CD_FILIAL\":\"3\"}\r\n")),
            std::string::npos)
      << log;
  // The log also carries the SQL filter built from CD_FILIAL.
  EXPECT_NE(log.find("CD_FILIAL = 3"), std::string::npos) << log;
}

// A bad period reaches the service and fails inside the listing. The JSON form answers 201 with
// code 10, and the message ends with " - 4" after the error text.
TEST_F(ApiEndToEndTest, ListingErrorsAreCode10WithTheStageOrA500WithoutJson) {
  HttpResponse response =
      SendJson("GET", "/dfeapi/nfse", R"({"dataInicial":"2020-99-99","dataFinal":"x","status":"1"})");
  EXPECT_EQ(response.status, 201);
  auto [code, msg] = Envelope(response);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(msg.rfind("Erro  ao lista nfse ", 0), 0u) << msg;
  EXPECT_EQ(msg.substr(msg.size() - 4), " - 4") << msg;

  // Dropping an item table makes the plain listing fail as well. Without JSON, the failure comes
  // back as status 500 with plain text rather than an envelope.
  db_.Exec("DROP TABLE EST_RPS_IT;");
  response = Send("GET", "/dfeapi/nfse");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body.rfind("Erro  ao lista nfse ", 0), 0u) << response.body;
}

// The branch key must be spelled exactly "cdfilial", so "CDFILIAL" counts as missing. The RPS key
// must be "idrps", so "IdRps" is missing. The branch is checked first: case 1 has an RPS but no
// branch and still gets the branch message.
TEST_F(ApiEndToEndTest, SaveChecksItsKeysAndHandsTheObjectToTheStore) {
  struct Case {
    std::string json;
    int code;
    std::string msg;
  };
  const Case cases[] = {
      {R"({"idrps":"13","cdEmp":"1"})", 10, "Filial n\u00E3o informada"},
      {R"({"CDFILIAL":"3","idrps":"13"})", 10, "Filial n\u00E3o informada"},
      {R"({"cdfilial":"3","cdEmp":"1"})", 10, "Codigo do rps n\u00E3o informado"},
      {R"({"cdfilial":"3","IdRps":"13"})", 10, "Codigo do rps n\u00E3o informado"},
  };
  for (const Case& c : cases) {
    HttpResponse response = SendJson("POST", "/dfeapi/nfse", c.json);
    EXPECT_EQ(response.status, 201) << c.json;
    EXPECT_EQ(Envelope(response), std::make_pair(c.code, c.msg)) << c.json;
  }

  // Mixed-case column names reach the store; the answer is the store's own text.
  HttpResponse saved = SendJson(
      "POST", "/dfeapi/nfse",
      "{\"cdfilial\":\"3\",\"idrps\":\"13\",\"cdEmp\":\"1\",\"Rz_Tomador\":\"Jos\u00E9 \\\"Z\\\"\"}");
  EXPECT_EQ(saved.status, 200);
  // Compared as text because codretorno is a string here, which Envelope cannot read.
  EXPECT_EQ(Text(saved), R"({"codretorno":"200","msgretorno":"Nfse atualizada com sucesso"})");
  EXPECT_EQ(db_.Scalar("SELECT RZ_TOMADOR FROM EST_RPS WHERE ID = 13"), "Jos\u00E9 \"Z\"");

  // The same through a body; a plain POST without JSON gets the listener's empty answer.
  HttpResponse body = Send("POST", "/dfeapi/nfse", {{"Content-Type", "application/json"}},
                           R"({"cdfilial":3,"idrps":13,"cdEmp":1,"rz_tomador":"Outro"})");
  EXPECT_EQ(body.status, 200);
  EXPECT_EQ(db_.Scalar("SELECT RZ_TOMADOR FROM EST_RPS WHERE ID = 13"), "Outro");
  // A POST with neither a query nor a JSON body is not taken by the save handler.
  EXPECT_EQ(Text(Send("POST", "/dfeapi/nfse")), kEmptyPage);
}

// Every case answers 201 with code 10. Operation names are matched with case: "Validacao" is
// unknown, while "validacao" is known but reported as unavailable.
TEST_F(ApiEndToEndTest, PutChecksTheOperation) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Parametros de opera\u00E7\u00E3o n\u00E3o informados"},
      {R"({"idrps":"13"})", "Parametros de opera\u00E7\u00E3o n\u00E3o informados"},
      {R"({"operacao":"Validacao"})", "operacao desconhecida Validacao"},
      {R"({"operacao":"excluir"})", "operacao desconhecida excluir"},
      {R"({"operacao":"validacao","idrps":"13","cdfilial":"3"})",
       "Operacao validacao nao disponivel nesta instalacao"},
      {R"({"operacao":"cancelamento"})", "Operacao cancelamento nao disponivel nesta instalacao"},
      {R"({"operacao":"imprimir"})", "Operacao imprimir nao disponivel nesta instalacao"},
  };
  for (const auto& [json, msg] : cases) {
    // The empty case sends a plain PUT with no query string at all.
    HttpResponse response = json.empty() ? Send("PUT", "/dfeapi/nfse") : SendJson("PUT", "/dfeapi/nfse", json);
    EXPECT_EQ(response.status, 201) << json;
    EXPECT_EQ(Envelope(response), std::make_pair(10, msg)) << json;
  }
}

// Unhandled method and path pairs share the listener's default answer, including paths that exist
// under another method.
TEST_F(ApiEndToEndTest, OtherMethodsAndPathsGetTheListenersEmptyAnswer) {
  const std::pair<std::string, std::string> cases[] = {
      {"DELETE", "/dfeapi/nfse"},       {"PUT", "/dfeapi/nfse/config"},
      {"POST", "/dfeapi/nfse/filial"},  {"POST", "/dfeapi/nfse/info"},
      {"GET", "/dfeapi/outra"},         {"GET", "/dfeapi/nfse/info"},
  };
  for (const auto& [method, path] : cases) {
    HttpResponse response = Send(method, path);
    EXPECT_EQ(response.status, 200) << method << " " << path;
    EXPECT_EQ(response.body, kEmptyPage) << method << " " << path;
  }
  HttpResponse head = Send("HEAD", "/dfeapi/nfse");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("Content-Type"), "text/html; charset=utf-8");
  // The row count is unchanged, so the DELETE removed nothing.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM EST_RPS"), "7");
}

// Reading the configuration without JSON is refused with "Json invalido".
TEST_F(ApiEndToEndTest, ConfigurationReadsAndSavesWithoutAnsweringSecrets) {
  HttpResponse response = Send("GET", "/dfeapi/nfse/config");
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(Envelope(response), std::make_pair(10, std::string("Json invalido")));

  response = SendJson("GET", "/dfeapi/nfse/config", R"({"Filial":3})");
  ASSERT_EQ(response.status, 200) << response.body;
  std::string text = Text(response);
  // at(0) throws if the branch has no configuration row.
  Json row = Json::parse(text)["data"].at(0);
  EXPECT_EQ(row["SERIE"], "A");
  for (const char* column : {"SENHA_WEBSERVER", "FRASE_SECRETA", "ARQUIVOPFX", "SENHA_CERTIFICADO"})
    EXPECT_EQ(row[column], "") << column;

  // Empty secret values in a save leave the stored ones in place, while SERIE changes to B.
  response = SendJson("POST", "/dfeapi/nfse/config",
                      R"({"Filial":3,"serie":"B","Senha_webServer":"","Frase_secreta":""})");
  EXPECT_EQ(response.status, 200) << response.body;
  EXPECT_EQ(Envelope(response), std::make_pair(1, std::string("Parametros gravados")));
  EXPECT_EQ(db_.Scalar("SELECT VALOR FROM EST_RPS_CONFIG WHERE CD_FILIAL = 3 AND PARAM = 'SERIE'"), "B");
  EXPECT_EQ(db_.Scalar("SELECT VALOR FROM EST_RPS_CONFIG WHERE CD_FILIAL = 3 AND PARAM = 'SENHA_WEBSERVER'"),
            "senha-guardada");

  // A branch that is not a number fails with code 10.
  response = SendJson("POST", "/dfeapi/nfse/config", R"({"Filial":"tres"})");
  EXPECT_EQ(response.status, 201);
  EXPECT_EQ(Envelope(response).first, 10);

  // A second read confirms the saved SERIE. Neither the answer nor the log may contain any stored
  // secret.
  text = Text(SendJson("GET", "/dfeapi/nfse/config", R"({"Filial":3})"));
  EXPECT_EQ(Json::parse(text)["data"].at(0)["SERIE"], "B");
  const std::string log = service_->LogText();
  for (const char* secret : kSecrets) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

// The query string is ignored. Both branches come back, and the first one's name is read from
// Windows-1252 back to UTF-8.
TEST_F(ApiEndToEndTest, BranchesAreListedWhateverTheQuery) {
  for (const std::string target : {"/dfeapi/nfse/filial", "/dfeapi/nfse/filial?x=1"}) {
    HttpResponse response = Send("GET", target);
    ASSERT_EQ(response.status, 200) << target;
    EXPECT_EQ(response.Header("Content-Type"), "application/json; charset=iso-8859-1");
    const Json branches = Json::parse(Text(response)).at("data");
    ASSERT_EQ(branches.size(), 2u) << target;
    EXPECT_EQ(branches[0]["NM_FANT"], "Loja Tr\u00EAs") << target;
  }
}

// The dashboard keeps a period of its own between requests, like the listing.
TEST_F(ApiEndToEndTest, DashboardUsesItsRememberedPeriod) {
  auto info = [this](const std::string& json) { return SendJson("GET", "/dfeapi/nfse/info", json); };
  // A fresh process: one date leaves start and end at today.
  HttpResponse oneDate = info(R"({"Periodo":"2020-01-01"})");
  ASSERT_EQ(oneDate.status, 200) << oneDate.body;
  const std::string todayText = Text(oneDate);
  EXPECT_TRUE(Json::parse(todayText).contains("infonfse")) << todayText;
  // Naming today explicitly as start and end gives exactly the text a single date gave on the
  // fresh process.
  EXPECT_EQ(Text(info("{\"Periodo\":\"" + Today() + " " + Today() + "\"}")), todayText);

  const std::string january = Text(info(R"({"Periodo":"2020-01-01 2020-01-31"})"));
  EXPECT_NE(january, todayText);
  // A single date after January was set leaves January in place, so the answer repeats.
  EXPECT_EQ(Text(info(R"({"Periodo":"2021-05-01"})")), january);  // the period stays

  // A lower-case "periodo" key or no key at all is not handled and gets the empty page.
  for (const std::string json : {R"({"periodo":"2020-01-01 2020-01-31"})", "{}"}) {
    HttpResponse none = info(json);
    EXPECT_EQ(none.status, 200) << json;
    EXPECT_EQ(none.body, kEmptyPage) << json;
  }
  EXPECT_EQ(Send("GET", "/dfeapi/nfse/info?" + UrlEncode(R"({"Periodo":"2020-01-01 2020-01-31"})")).body,
            kEmptyPage);  // not sent as JSON
  // Impossible dates fail inside the handler and answer 201 with code 10.
  HttpResponse failed = info(R"({"Periodo":"2020-13-45 2020-14-01"})");
  EXPECT_EQ(failed.status, 201);
  EXPECT_EQ(Envelope(failed).first, 10);
}

// Broken JSON answers 500 with plain text: the raw text sent, followed by CR LF.
TEST_F(ApiEndToEndTest, MalformedJsonAndOversizedBodiesAreRefused) {
  HttpResponse response = SendJson("GET", "/dfeapi/nfse", R"({"status":)");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "Conteudo json invalido : {\"status\":\r\n");

  // A JSON array is refused too; the handlers expect an object.
  response = Send("POST", "/dfeapi/nfse", {{"Content-Type", "application/json"}}, R"([{"idrps":1}])");
  EXPECT_EQ(response.status, 500);

  // 64u << 20 is 67,108,864 spaces. This body is refused with 413 before any handler runs. The
  // listing after it shows the service keeps answering.
  response = Send("POST", "/dfeapi/nfse", {{"Content-Type", "application/json"}},
                  std::string(64u << 20, ' '));
  EXPECT_EQ(response.status, 413);
  EXPECT_EQ(ListedIds(Text(SendJson("GET", "/dfeapi/nfse", R"({"ID":"12","CD_FILIAL":"3"})"))),
            std::vector<int>{12});
}

// A preflight request echoes the request's Origin and has an empty body.
TEST_F(ApiEndToEndTest, PreflightIndexAndStaticFiles) {
  HttpResponse preflight = Send("OPTIONS", "/dfeapi/nfse", {{"Origin", "http://painel"}});
  EXPECT_EQ(preflight.status, 200);
  EXPECT_EQ(preflight.Header("Access-Control-Allow-Origin"), "http://painel");
  EXPECT_EQ(preflight.body, "");

  // The root path serves index.html from web/template in the service's own program folder.
  HttpResponse index = Send("GET", "/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, testing::ReadFile(service_->folder() / "web/template/index.html"));

  // A target with a file extension is served as a static file. Missing files and attempts to climb
  // out with "..", plain or percent-encoded, answer 400. The test checks the body never carries
  // the ini's Driver line.
  for (const std::string target : {"/nao_existe.css", "/../tavo2.ini", "/%2e%2e/tavo2.ini",
                                   "/docs/../../tavo2.ini"}) {
    HttpResponse response = Send("GET", target);
    EXPECT_EQ(response.status, 400) << target;
    EXPECT_EQ(response.body.find("Driver=SQLite"), std::string::npos) << target;
  }
  // Without an extension, the same climbing targets are routed as API paths and get the empty
  // page.
  for (const std::string target : {"/../x", "/%2e%2e/x"}) {
    HttpResponse response = Send("GET", target);  // no extension: an API path nobody handles
    EXPECT_EQ(response.body, kEmptyPage) << target;
  }
}

// Thirty-two clients each pick one of six ID and branch pairs by i % 6 and must get back exactly
// that ID.
TEST_F(ApiEndToEndTest, ConcurrentClientsAreAllAnsweredCorrectly) {
  constexpr int kClients = 32;
  const int ids[] = {12, 13, 14, 15, 16, 17};
  const int branches[] = {3, 3, 4, 4, 3, 3};
  // Sized up front so each thread writes only its own slot, with no locking needed.
  std::vector<std::vector<int>> answers(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      const int k = i % 6;
      try {
        answers[i] = ListedIds(Text(SendJson(
            "GET", "/dfeapi/nfse",
            "{\"ID\":\"" + std::to_string(ids[k]) + "\",\"CD_FILIAL\":\"" +
                std::to_string(branches[k]) + "\"}")));
      } catch (const std::exception& e) {
        // An exception escaping a std::thread would call std::terminate, so it is recorded as a
        // failure instead.
        ADD_FAILURE() << i << ": " << e.what();
      }
    });
  }
  // All threads are joined before any answer is checked.
  for (auto& client : clients) client.join();
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(answers[i], std::vector<int>{ids[i % 6]}) << i;
}

// The port is left zero, so bind lets the kernel pick a free one, and getsockname reads back
// which.
TEST(ApiStartUpTest, TakenPortIsLoggedAndNothingElseStarts) {
  // Hold a port on every address so the service cannot have it.
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);

  // An empty database file: a generation pass, had one started, would log its failure.
  TestDatabase db;
  // If a generation pass started, it would hit the missing table and log "ERRO AO CRIAR LEITURA
  // RPS".
  db.Exec("DROP TABLE PDV_CUPOM_NAO_FISCAL;");
  ServiceProcess service("Morvik_API", "[Banco de Dados]\nDriver=SQLite\nArquivo Dados=" +
                                           db.file().string() + "\n[OUTROS]\nPORTA_NFSE=" +
                                           std::to_string(port) + "\n");
  service.Start();
  // Waits until the service has logged its failed listen.
  ASSERT_TRUE(service.WaitForLog("ERRO AO INICIAR LINSTEN SERVICE  RPS")) << service.LogText();
  const std::string log = service.LogText();
  // The log must name the port and the socket error text. No generation error may appear, and the
  // process must stay alive.
  EXPECT_NE(log.find(std::to_string(port)), std::string::npos) << log;
  EXPECT_NE(log.find("Address already in use"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERRO AO CRIAR LEITURA RPS"), std::string::npos) << log;
  EXPECT_TRUE(service.Running());
  ::close(holder);
}

}  // namespace
}  // namespace morvik
