// The listener and request pipeline, through real HTTP against a listener started in this
// process: CORS, JSON found in the request, the envelope, compression, static files and the
// limits that protect the listener.
#include "http/rps_httpserver_base.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include "service/text_encoding.h"
#include "support/http_client.h"
#include "support/temp_dir.h"

namespace morvik {
namespace {

using testing::HttpRequest;
using testing::HttpResponse;
using testing::SendHttp;
using testing::TempDir;
using testing::UrlEncode;
using testing::WriteFile;

using Handler = std::function<void(THttpServerBase&, RequestState&)>;

// A listener whose API requests go to a handler the test sets.
class TestServer : public THttpServerBase {
 public:
  // The constructor starts the listener at once, so ListeningPort is usable right after
  // construction. A failure to bind surfaces as an exception from this constructor.
  TestServer(const HttpListenerSettings& settings, Handler handler)
      : THttpServerBase(settings), handler_(std::move(handler)) {
    ActivateListener();
  }
  // StopListener runs in the derived destructor body, before handler_ is destroyed.
  ~TestServer() override { StopListener(); }

  // This is the hook the pipeline calls for API requests. With no handler set, nothing answers,
  // and the listener's own empty page goes out.
  void processrequest(RequestState& state) override {
    if (handler_) handler_(*this, state);
  }

 private:
  Handler handler_;
};

// Answers what the pipeline found: isjason, the JSON object's text (or "none") and the
// parameter text, as a data answer.
void EchoJson(THttpServerBase& server, RequestState& state) {
  // ordered_json keeps the keys in insertion order.
  nlohmann::ordered_json echo;
  echo["isjason"] = state.isjason;
  // jValue is empty when no JSON object was found. "none" tells that case apart from an empty
  // object, which would dump as "{}".
  echo["json"] = state.jValue ? state.jValue->dump() : "none";
  echo["params"] = state.RequestInfo.ParamsText();
  // The verb is sent as its integer value so JSON can carry it.
  echo["verb"] = static_cast<int>(state.Command);
  // The arguments are the envelope's codretorno, then the HTTP status, then the message, as the
  // envelope tests below confirm.
  server.setResponse(state, 200, 200, echo.dump());
}

class HttpServerBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ini sits beside the template folder, not inside it, so the traversal cases can aim at a
    // real file that must never be served.
    WriteFile(program_ / "tavo2.ini", "[Banco de Dados]\npassword=segredo\n");
    WriteFile(program_ / "web/template/index.html", "<html>index</html>");
    WriteFile(program_ / "web/template/css/site.css", "body{}");
    WriteFile(program_ / "web/template/docs/nota.pdf", "%PDF-1.4");
    WriteFile(program_ / "web/template/docs/app.js", "var a;");
    // A link inside the template folder pointing to a file outside it. Serving it must be refused
    // even though its path stays inside.
    std::filesystem::create_symlink(program_ / "tavo2.ini", program_ / "web/template/fora.html");
    settings_.templateFolder = program_ / "web/template";
    // The server's handler forwards to the fixture's handler_ at request time, so each test can
    // set or replace handler_ after the listener has started.
    server_ = std::make_unique<TestServer>(
        settings_, [this](THttpServerBase& server, RequestState& state) {
          if (handler_) handler_(server, state);
        });
    // Tests connect to the port the listener reports.
    port_ = server_->ListeningPort();
  }

  HttpResponse Get(const std::string& target,
                   std::vector<std::pair<std::string, std::string>> headers = {}) {
    HttpRequest request;
    request.target = target;
    request.headers = std::move(headers);
    return SendHttp(port_, request);
  }

  // A GET whose whole query string is the JSON text, as the panel sends it.
  HttpResponse GetJson(const std::string& path, const std::string& json,
                       const std::string& contentType = "application/json") {
    // The URL-encoded JSON forms the whole query string with no name=, and the Content-Type header
    // decides whether it is read as JSON.
    return Get(path + "?" + UrlEncode(json), {{"Content-Type", contentType}});
  }

  nlohmann::json Echo(const HttpResponse& response) {
    EXPECT_EQ(response.status, 200) << response.body;
    // A non-200 answer is recorded as a failure, but the body is still parsed so the test can go
    // on.
    return nlohmann::json::parse(AnsiToUtf8(response.body));  // Windows-1252 on the wire
  }

  TempDir program_{"morvik-http"};
  HttpListenerSettings settings_;
  Handler handler_;
  std::unique_ptr<TestServer> server_;
  int port_ = 0;
};

TEST(HttpVerbsTest, MethodNamesMapWithoutRegardToCase) {
  // Names are matched without regard to case. PATCH and an empty method fall to vrGet.
  const std::pair<const char*, httpVerbs> cases[] = {
      {"GET", httpVerbs::vrGet},         {"post", httpVerbs::vrPost},
      {"Delete", httpVerbs::vrDelete},   {"PUT", httpVerbs::vrPut},
      {"options", httpVerbs::vrOptions}, {"HEAD", httpVerbs::vrHead},
      {"PATCH", httpVerbs::vrGet},       {"", httpVerbs::vrGet},
  };
  for (const auto& [method, verb] : cases) EXPECT_EQ(VerbFromMethod(method), verb) << method;
}

TEST(HttpListenerLimitsTest, SettingsFallBackToTheDefaultsForZeroNegativeAndText) {
  TempDir dir;
  struct Case {
    std::string lines;
    uint64_t bodyBytes;
    unsigned connections, timeout;
  };
  // The defaults are an 8 MiB body (8u << 20), 64 connections and 30 seconds. Each setting falls
  // back on its own when its value is zero, negative, non-numeric, empty or followed by text. The
  // fourth case also spells a key in lower case.
  const Case cases[] = {
      {"", 8u << 20, 64, 30},
      {"MAX_CORPO_REQUISICAO_MB=2\nMAX_CONEXOES=10\nTIMEOUT_CONEXAO_S=5", 2u << 20, 10, 5},
      {"MAX_CORPO_REQUISICAO_MB=0\nMAX_CONEXOES=-3\nTIMEOUT_CONEXAO_S=abc", 8u << 20, 64, 30},
      {"max_corpo_requisicao_mb=1x\nMAX_CONEXOES=\nTIMEOUT_CONEXAO_S=-1", 8u << 20, 64, 30},
  };
  for (const Case& c : cases) {
    // The limits are read from the [OUTROS] section.
    WriteFile(dir / "tavo2.ini", "[OUTROS]\n" + c.lines + "\n");
    HttpListenerLimits limits = HttpListenerLimits::FromSettings(IniFile(dir / "tavo2.ini"));
    EXPECT_EQ(limits.maxBodyBytes, c.bodyBytes) << c.lines;
    EXPECT_EQ(limits.maxConnections, c.connections) << c.lines;
    EXPECT_EQ(limits.connectionTimeoutS, c.timeout) << c.lines;
  }
}

TEST(JsonEnvelopeTest, MessageIsJsonStringContent) {
  const std::string messages[] = {
      "simples", "aspas \" no meio", "barra \\ invertida", "duas\nlinhas\r\n", "tab\tfim",
      "n\u00E3o informada", std::string("controle \x01 fim"), "",
  };
  for (const std::string& message : messages) {
    // JsonEnvelope escapes quotes, backslashes, line breaks, tabs and control characters, so the
    // msg parses back equal to the input, empty text included.
    const std::string text = JsonEnvelope(10, message);
    // rfind with position 0 is a starts-with test. It pins the exact prefix, including the space
    // before the comma.
    EXPECT_EQ(text.rfind("{\"codretorno\":10 ,\"msg\":\"", 0), 0u) << text;
    auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed["codretorno"], 10) << text;
    EXPECT_EQ(parsed["msg"], message) << text;
  }
  EXPECT_EQ(JsonEnvelope(1, "ok"), "{\"codretorno\":1 ,\"msg\":\"ok\"}");
}

TEST(JsonMemberTextTest, ValuesReadAsText) {
  auto object = nlohmann::ordered_json::parse(
      R"({"s":"abc","i":12,"f":1.5,"b":true,"n":null,"a":[1]})");
  const std::pair<const char*, const char*> cases[] = {
      {"s", "abc"}, {"i", "12"}, {"f", "1.5"}, {"b", "true"}, {"n", ""}, {"a", "[1]"},
  };
  // Strings come back without quotes, numbers and booleans as their JSON text, null as empty text,
  // and arrays as dumped JSON.
  for (const auto& [name, text] : cases) EXPECT_EQ(JsonMemberText(object, name), text) << name;
  // Member lookup is case-sensitive: "S" does not find "s". Both a wrong-case name and a missing
  // name yield no value at all, not empty text.
  EXPECT_FALSE(JsonMemberText(object, "S").has_value());
  EXPECT_FALSE(JsonMemberText(object, "missing").has_value());
}

TEST_F(HttpServerBaseTest, PreflightEchoesTheRequestHeadersInOrder) {
  HttpRequest request;
  request.method = "OPTIONS";
  request.target = "/dfeapi/nfse";
  // The preflight answer has an empty body and status 200. The Origin value is echoed as
  // Access-Control-Allow-Origin, and the Access-Control-Request-Headers value is echoed both as
  // Content-Type and as Access-Control-Allow-Headers.
  request.headers = {{"Origin", "http://painel.local"},
                     {"Access-Control-Request-Headers", "content-type"},
                     {"Accept", "application/json"}};
  HttpResponse response = SendHttp(port_, request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(response.Header("Access-Control-Allow-Methods"), "POST, GET, OPTIONS, PUT, DELETE, HEAD");
  EXPECT_EQ(response.Header("Access-Control-Allow-Origin"), "http://painel.local");
  EXPECT_EQ(response.Header("Content-Type"), "content-type");
  EXPECT_EQ(response.Header("Access-Control-Allow-Headers"), "content-type");
  EXPECT_EQ(response.Header("Accept"), "application/json");
  std::vector<std::string> cors;
  // The comparison uses lower-case names, so HeaderNames must yield them lower-cased. The order
  // checked is the order the listener writes them.
  for (const std::string& name : response.HeaderNames()) {
    if (name.rfind("access-control-", 0) == 0 || name == "content-type" || name == "accept")
      cors.push_back(name);
  }
  EXPECT_EQ(cors, (std::vector<std::string>{"access-control-allow-methods",
                                            "access-control-allow-origin", "content-type",
                                            "access-control-allow-headers", "accept"}));
}

// Without Origin, request headers or Accept, only the allowed methods are sent.
TEST_F(HttpServerBaseTest, PreflightWithoutOriginHasNoAllowOrigin) {
  HttpRequest request;
  request.method = "OPTIONS";
  request.target = "/dfeapi/nfse";
  HttpResponse response = SendHttp(port_, request);
  EXPECT_EQ(response.status, 200);
  EXPECT_FALSE(response.HasHeader("Access-Control-Allow-Origin"));
  EXPECT_FALSE(response.HasHeader("Content-Type"));
  EXPECT_FALSE(response.HasHeader("Accept"));
  EXPECT_EQ(response.Header("Access-Control-Allow-Methods"), "POST, GET, OPTIONS, PUT, DELETE, HEAD");
}

TEST_F(HttpServerBaseTest, ApiAnswersCarryTheCorsHeaders) {
  handler_ = EchoJson;
  HttpResponse response = Get("/dfeapi/nfse", {{"Origin", "http://painel.local"}});
  EXPECT_EQ(response.Header("Access-Control-Allow-Origin"), "http://painel.local");
  // API answers carry the JSON type with the iso-8859-1 charset, along with the echoed origin.
  EXPECT_EQ(response.Header("Content-Type"), "application/json; charset=iso-8859-1");
}

TEST_F(HttpServerBaseTest, JsonQueryStringIsTheRequestObjectOnlyWithTheJsonContentType) {
  handler_ = EchoJson;
  const std::string json = R"({"status":"0","nome":"a=b"})";
  struct Case {
    std::string contentType;
    bool found;
  };
  // Only application/json is recognised, optionally followed by parameters after ';'. The match is
  // case-sensitive, so "Application/JSON" is not taken as JSON.
  const Case cases[] = {
      {"application/json", true},
      {"application/json; charset=utf-8", true},
      {"application/json;charset=UTF-8", true},
      {"text/plain", false},
      {"Application/JSON", false},
      {"", false},
  };
  for (const Case& c : cases) {
    nlohmann::json echo = Echo(GetJson("/dfeapi/nfse", json, c.contentType));
    EXPECT_EQ(echo["isjason"], c.found) << c.contentType;
    // Comparing against an ordered_json re-dump shows that the object keeps the key order it was
    // sent in.
    EXPECT_EQ(echo["json"], c.found ? nlohmann::ordered_json::parse(json).dump() : "none")
        << c.contentType;
    // The parameter text holds the decoded query plus CRLF whatever the content type, so a caller
    // can read the raw JSON even when it is not recognised.
    EXPECT_EQ(echo["params"], json + "\r\n") << c.contentType;
  }
}

TEST_F(HttpServerBaseTest, ParameterTextHasOneLinePerParameterAndBareTexts) {
  handler_ = EchoJson;
  // Each parameter takes one CRLF-terminated line and is percent-decoded. Text without '=' is kept
  // as it stands, "a=" keeps its empty value, and no query gives empty text.
  const std::pair<std::string, std::string> cases[] = {
      {"/dfeapi/nfse?a=1&b=x%20y", "a=1\r\nb=x y\r\n"},
      {"/dfeapi/nfse?solto&a=", "solto\r\na=\r\n"},
      {"/dfeapi/nfse", ""},
  };
  for (const auto& [target, text] : cases) EXPECT_EQ(Echo(Get(target))["params"], text) << target;
}

TEST_F(HttpServerBaseTest, FormBodyFieldsJoinTheParameters) {
  handler_ = EchoJson;
  HttpRequest request;
  request.method = "POST";
  request.target = "/dfeapi/nfse?q=1";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // Form fields are percent-decoded as UTF-8, with '+' read as a space. They follow the query
  // parameters on the same text.
  request.body = "nome=Jo%C3%A3o+Silva&solto";
  nlohmann::json echo = Echo(SendHttp(port_, request));
  EXPECT_EQ(echo["params"], "q=1\r\nnome=Jo\u00E3o Silva\r\nsolto\r\n");
  EXPECT_EQ(echo["verb"], static_cast<int>(httpVerbs::vrPost));
}

TEST_F(HttpServerBaseTest, BodyJsonObjectInvalidOrIgnored) {
  handler_ = EchoJson;
  struct Case {
    std::string body, contentType;
    bool isjason;
    std::string json;
  };
  // In a body with the JSON type, an unparsable object still sets isjason but leaves jValue empty.
  // Text without braces, or any body of another type, sets neither.
  const Case cases[] = {
      {R"({"idrps":"12"})", "application/json", true, R"({"idrps":"12"})"},
      {R"({"idrps":)", "application/json", true, "none"},
      {R"({"idrps":"12"})", "text/plain", false, "none"},
      {"sem chaves", "application/json", false, "none"},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.method = "PUT";
    request.target = "/dfeapi/nfse";
    request.headers = {{"Content-Type", c.contentType}};
    request.body = c.body;
    nlohmann::json echo = Echo(SendHttp(port_, request));
    EXPECT_EQ(echo["isjason"], c.isjason) << c.body << " " << c.contentType;
    EXPECT_EQ(echo["json"], c.json) << c.body << " " << c.contentType;
  }
}

// In the query string, unparsable JSON or a top-level array fails the request with 500. The
// message quotes the text and ends with CRLF.
TEST_F(HttpServerBaseTest, JsonThatIsNotAnObjectOrInvalidInTheQueryFailsWith500) {
  handler_ = EchoJson;
  const std::string invalid = R"({"status":)";
  HttpResponse response = GetJson("/dfeapi/nfse", invalid);
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "Conteudo json invalido : " + invalid + "\r\n");

  response = GetJson("/dfeapi/nfse", R"([{"a":1}])");
  EXPECT_EQ(response.status, 500);
  EXPECT_FALSE(response.body.empty());

  HttpRequest request;
  request.method = "POST";
  request.target = "/dfeapi/nfse";
  request.headers = {{"Content-Type", "application/json"}};
  // A body array also fails with 500, unlike an unparsable body object, which the previous test
  // shows is passed on without an object.
  request.body = R"([{"idrps":"12"}])";
  response = SendHttp(port_, request);
  EXPECT_EQ(response.status, 500);
  EXPECT_FALSE(response.body.empty());
}

TEST_F(HttpServerBaseTest, RequestWithoutAnswerGetsTheListenersEmptyPage) {
  // Whatever the method, a request the handler leaves unanswered gets the listener's default page
  // with status 200.
  for (const char* method : {"GET", "DELETE", "POST"}) {
    HttpRequest request;
    request.method = method;
    request.target = "/dfeapi/qualquer";
    HttpResponse response = SendHttp(port_, request);
    EXPECT_EQ(response.status, 200) << method;
    EXPECT_EQ(response.Header("Content-Type"), "text/html; charset=utf-8") << method;
    EXPECT_EQ(response.body, "<HTML><BODY><B>200 OK</B></BODY></HTML>") << method;
  }
}

TEST_F(HttpServerBaseTest, EnvelopeOverHttpParsesWithTheMessage) {
  const std::string messages[] = {"aspas \" aqui", "barra \\ aqui", "linha\nquebrada",
                                  "Filial n\u00E3o informada"};
  for (const std::string& message : messages) {
    // codretorno (10) and the HTTP status (201) are set independently.
    handler_ = [message](THttpServerBase& server, RequestState& state) {
      server.setResponse(state, 10, 201, message);
    };
    HttpResponse response = Get("/dfeapi/nfse");
    EXPECT_EQ(response.status, 201) << message;
    EXPECT_EQ(response.Header("Content-Type"), "application/json; charset=iso-8859-1");
    // Windows-1252 on the wire.
    auto parsed = nlohmann::json::parse(AnsiToUtf8(response.body));
    EXPECT_EQ(parsed["codretorno"], 10) << message;
    EXPECT_EQ(parsed["msg"], message) << response.body;
  }
}

TEST_F(HttpServerBaseTest, AnswersOver1000CharactersAreDeflated) {
  struct Case {
    std::string text;
    bool compressed;
  };
  // The limit behaves as a count of characters, which equals bytes once the text is converted for
  // the wire. So 996 x's plus four accented characters make 1000, and stay uncompressed, even
  // though they take 1004 UTF-8 bytes.
  const std::string accented = "\u00E7\u00E3";  // two characters, four UTF-8 bytes
  const Case cases[] = {
      {std::string(1000, 'x'), false},
      {std::string(1001, 'x'), true},
      {std::string(996, 'x') + accented + accented, false},  // 1000 characters, 1004 bytes
      {std::string(997, 'x') + accented + accented, true},
  };
  for (const Case& c : cases) {
    handler_ = [&c](THttpServerBase& server, RequestState& state) {
      server.setResponse(state, 200, 200, c.text);
    };
    HttpResponse response = Get("/dfeapi/nfse");
    // The label shows the UTF-8 byte count, so the third case reads 1004 bytes.
    const std::string label = std::to_string(c.text.size()) + " bytes";
    ASSERT_EQ(response.status, 200) << label;
    // Content-Length always matches the bytes actually sent, whether or not they are compressed.
    EXPECT_EQ(response.Header("Content-Length"), std::to_string(response.body.size())) << label;
    if (c.compressed) {
      EXPECT_EQ(response.Header("Content-Encoding"), "deflate") << label;
      EXPECT_EQ(testing::Inflate(response.body), Utf8ToAnsi(c.text)) << label;
    } else {
      EXPECT_FALSE(response.HasHeader("Content-Encoding")) << label;
      EXPECT_EQ(response.body, Utf8ToAnsi(c.text)) << label;
    }
  }
}

TEST_F(HttpServerBaseTest, UncaughtHandlerErrorIsA500WithTheMessage) {
  // An exception escaping the handler becomes a 500 whose body is the message. It is sent in
  // UTF-8, unlike envelope answers, and the next request is still served.
  handler_ = [](THttpServerBase&, RequestState&) {
    throw std::runtime_error("falhou aqui \u00E9");
  };
  HttpResponse response = Get("/dfeapi/nfse");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "falhou aqui \u00E9");
  EXPECT_NE(response.Header("Content-Type").find("charset=utf-8"), std::string::npos);
  handler_ = EchoJson;
  EXPECT_EQ(Get("/dfeapi/nfse").status, 200);  // the listener goes on
}

TEST_F(HttpServerBaseTest, RootServesTheIndexPage) {
  // The root path serves index.html from the template folder with a Keep-Alive connection.
  HttpResponse response = Get("/");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "<html>index</html>");
  EXPECT_EQ(response.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(response.Header("Connection"), "Keep-Alive");
}

TEST_F(HttpServerBaseTest, StaticFilesGetTheirTypesAndCacheHeaders) {
  struct Case {
    std::string target, body, contentType;
    bool cacheHeaders;
  };
  // In these cases css and pdf get their own types, while the others get the html type. Only the
  // pdf goes without Expires, Last-Modified and Cache-Control: private.
  const Case cases[] = {
      {"/css/site.css", "body{}", "text/css", true},
      {"/docs/nota.pdf", "%PDF-1.4", "application/pdf", false},
      {"/docs/app.js", "var a;", "text/html; charset=utf-8", true},
      {"/index.html", "<html>index</html>", "text/html; charset=utf-8", true},
  };
  for (const Case& c : cases) {
    HttpResponse response = Get(c.target);
    ASSERT_EQ(response.status, 200) << c.target;
    EXPECT_EQ(response.body, c.body) << c.target;
    EXPECT_EQ(response.Header("Content-Type"), c.contentType) << c.target;
    EXPECT_EQ(response.HasHeader("Expires"), c.cacheHeaders) << c.target;
    EXPECT_EQ(response.HasHeader("Last-Modified"), c.cacheHeaders) << c.target;
    EXPECT_EQ(response.Header("Cache-Control"), c.cacheHeaders ? "private" : "") << c.target;
  }
}

TEST_F(HttpServerBaseTest, MissingOrOutsideFilesGetThe400Page) {
  // Every case gives the 400 page naming only the last path segment, HTML-escaped: a missing file,
  // a climb out of the template folder in plain or percent-encoded form (including encoded slash
  // and backslash), and a link pointing outside. For "/<b>x</b>.html" the last segment is
  // "b>.html", shown as "b&gt;.html".
  const std::pair<std::string, std::string> cases[] = {
      {"/nao_existe.html", "nao_existe.html"},
      {"/../tavo2.ini", "tavo2.ini"},
      {"/%2E%2E/tavo2.ini", "tavo2.ini"},
      {"/docs/../../tavo2.ini", "tavo2.ini"},
      {"/docs/%2e%2e/%2e%2e/tavo2.ini", "tavo2.ini"},
      {"/..%2ftavo2.ini", "tavo2.ini"},
      {"/..%5ctavo2.ini", "tavo2.ini"},
      {"/fora.html", "fora.html"},  // a symbolic link to a file outside
      {"/docs.x", "docs.x"},
      {"/dfeapi/nfse.json", "nfse.json"},  // a dot in the last segment: a file request
      {"/<b>x</b>.html", "b&gt;.html"},
      {"/<img src=x>.html", "&lt;img src=x&gt;.html"},
  };
  for (const auto& [target, name] : cases) {
    HttpResponse response = Get(target);
    EXPECT_EQ(response.status, 400) << target;
    EXPECT_EQ(response.body,
              "<html><head><title>Arquivo n\u00E3o encontrado</title></head><body><h1>O arquivo : " +
                  name + "\\nao foi localizado no servidor  </h1></body></html>")
        << target;
    EXPECT_EQ(response.Header("Content-Type"), "text/html; charset=utf-8") << target;
  }
}

TEST_F(HttpServerBaseTest, PathsWithoutExtensionAreApiRequestsEvenWhenTheyClimb) {
  // No extension: the handlers see them (here: none answers), never the file system.
  for (const char* target : {"/../x", "/%2e%2e/x", "/docs/../../tavo2", "/docs"}) {
    // "/docs" names an existing folder, yet without a dot in its last segment it still goes to the
    // handlers.
    HttpResponse response = Get(target);
    EXPECT_EQ(response.status, 200) << target;
    EXPECT_EQ(response.body, "<HTML><BODY><B>200 OK</B></BODY></HTML>") << target;
  }
}

TEST_F(HttpServerBaseTest, BodyOverTheLimitIsRefusedAndTheListenerGoesOn) {
  handler_ = EchoJson;
  HttpRequest big;
  big.method = "POST";
  big.target = "/dfeapi/nfse";
  big.headers = {{"Content-Type", "application/json"}};
  // A 64 MiB body exceeds the 8 MiB default and is refused with 413. The next request on a new
  // connection is still answered.
  big.body = std::string(64u << 20, 'a');
  EXPECT_EQ(SendHttp(port_, big).status, 413);
  EXPECT_EQ(Get("/dfeapi/nfse").status, 200);

  // Sent chunked, the size is not declared before the body arrives. Either a 413 or a dropped
  // connection is accepted, but the listener must go on answering.
  big.chunked = true;
  try {
    HttpResponse response = SendHttp(port_, big);
    EXPECT_EQ(response.status, 413);
  } catch (const std::runtime_error&) {
    // The connection may be dropped instead of answered when the body arrives chunked.
  }
  EXPECT_EQ(Get("/dfeapi/nfse").status, 200);
}

TEST_F(HttpServerBaseTest, BodyWithinTheLimitArrivesWhole) {
  handler_ = [](THttpServerBase& server, RequestState& state) {
    server.setResponse(state, 200, 200, std::to_string(state.RequestInfo.Body.size()));
  };
  // A 3 MiB body stays within the default limit and must reach the handler in full with either
  // framing. The handler answers with the byte count it received.
  for (bool chunked : {false, true}) {
    HttpRequest request;
    request.method = "POST";
    request.target = "/dfeapi/nfse";
    request.body = std::string(3u << 20, 'b');
    request.chunked = chunked;
    HttpResponse response = SendHttp(port_, request);
    EXPECT_EQ(response.status, 200) << chunked;
    EXPECT_EQ(response.body, std::to_string(3u << 20)) << chunked;
  }
}

TEST_F(HttpServerBaseTest, ConcurrentClientsAreAllAnsweredWithTheirOwnRequest) {
  handler_ = [](THttpServerBase& server, RequestState& state) {
    // Hold the thread a little so the requests overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.setResponse(state, 1, 200, JsonMemberText(*state.jValue, "n").value_or("?"));
  };
  // The 32 clients overlap while the handler sleeps. Each must get its own n back, which shows the
  // request state is not shared between requests.
  constexpr int kClients = 32;
  std::vector<std::thread> clients;
  std::vector<std::string> answers(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([this, i, &answers] {
      try {
        // The exception is caught so a failing client puts its error into the answer. An exception
        // escaping a std::thread function would call std::terminate.
        answers[i] = GetJson("/dfeapi/nfse", "{\"n\":" + std::to_string(i) + "}").body;
      } catch (const std::exception& e) {
        answers[i] = e.what();
      }
    });
  }
  for (auto& client : clients) client.join();
  for (int i = 0; i < kClients; ++i)
    EXPECT_EQ(answers[i], JsonEnvelope(1, std::to_string(i))) << i;
}

TEST_F(HttpServerBaseTest, TakenPortThrowsNamingThePort) {
  HttpListenerSettings settings = settings_;
  // The port is taken from the fixture's own running listener, so binding must fail.
  settings.port = static_cast<uint16_t>(port_);
  try {
    TestServer second(settings, nullptr);
    FAIL() << "bound a taken port";
  } catch (const std::runtime_error& e) {
    // The message names the port and carries the system's "Address already in use" text. The first
    // listener keeps serving afterwards.
    EXPECT_NE(std::string(e.what()).find(std::to_string(port_)), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Address already in use"), std::string::npos)
        << e.what();
  }
  handler_ = EchoJson;
  EXPECT_EQ(Get("/dfeapi/nfse").status, 200);
}

}  // namespace
}  // namespace morvik
