#ifndef MORVIK_HTTP_RPS_HTTPSERVER_BASE_H
#define MORVIK_HTTP_RPS_HTTPSERVER_BASE_H

// The HTTP base of the API: the one listener of the process, the request pipeline every
// request goes through (CORS headers, JSON found in the body or the query string, API or file
// request, compression of long answers, static files of web/template) and the JSON answer
// envelope. The router and the endpoint handlers derive from THttpServerBase.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/ini_file.h"

namespace morvik {

// The request method, in the order the panel's API knows them.
enum class httpVerbs { vrGet, vrPost, vrDelete, vrPut, vrOptions, vrHead };

// The method name mapped without regard to case; any other name maps to vrGet.
httpVerbs VerbFromMethod(const std::string& method);

// What the client sent, as the listener decoded it.
struct TRequestInfo {
  std::string Command;   // the method as sent
  std::string Document;  // the URL path, percent-decoded, without the query string
  std::vector<std::pair<std::string, std::string>> Headers;  // in the order received
  // The decoded query parameters and, for form-encoded bodies, the form fields: one entry per
  // parameter, "name=value", or the bare text of a parameter without "=".
  std::vector<std::string> Params;
  std::string Body;      // the raw body bytes (form-encoded bodies go to Params instead)
  bool HasBody = false;  // true when a body other than a form-encoded one arrived

  // The value of the first header of that name (compared without regard to case), or "".
  std::string Header(const std::string& name) const;
  // The Content-Type header without any charset parameter ("application/json").
  std::string ContentType() const;
  // The parameter text: every entry of Params followed by CR LF.
  std::string ParamsText() const;
  // True when the parameter text holds "{" and the content type is exactly
  // "application/json": the query string is then meant as a JSON text.
  bool ParamsCarryJson() const;
};

// A read-only file being answered; closes it unless handed over to the listener.
class TFileContent {
 public:
  TFileContent() = default;
  TFileContent(int fd, uint64_t size) : fd_(fd), size_(size) {}
  TFileContent(TFileContent&& other) noexcept;
  TFileContent& operator=(TFileContent&& other) noexcept;
  TFileContent(const TFileContent&) = delete;
  TFileContent& operator=(const TFileContent&) = delete;
  ~TFileContent();

  bool IsOpen() const { return fd_ >= 0; }
  uint64_t Size() const { return size_; }
  // Gives the descriptor away (the caller closes it).
  int Release();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The answer being built for one request.
struct TResponseInfo {
  int ResponseNo = 200;
  // Empty: no Content-Type of our own (the preflight); the pipeline sets the listener's
  // default "text/html; charset=utf-8" wherever a body goes out without a type.
  std::string ContentType;
  // Extra headers in the order added. A "Content-Type" among them only goes out when
  // ContentType is empty.
  std::vector<std::pair<std::string, std::string>> CustomHeaders;
  // The body as text (UTF-8); sent in the charset of ContentType unless ContentIsWireBytes.
  std::string ContentText;
  bool ContentIsWireBytes = false;  // ContentText already holds the bytes to send (compressed)
  TFileContent ContentStream;       // a file streamed from disk instead of ContentText
  bool SendKeepAlive = false;       // announce "Connection: keep-alive" (file answers)
  bool NoBody = false;              // an answer without body (the preflight)

  bool HasContent() const { return !ContentText.empty() || ContentStream.IsOpen(); }
};

// Everything one request carries through the pipeline and the handlers. One per request; the
// handlers are shared by all listener threads and keep none of it.
struct RequestState {
  TRequestInfo RequestInfo;
  TResponseInfo ResponseInfo;
  std::optional<nlohmann::ordered_json> jValue;  // the request's JSON object, when found
  bool isjason = false;  // a JSON text was found (even one that did not parse)
  httpVerbs Command = httpVerbs::vrGet;
};

// The value of a member of a JSON object as text: a string's content, a number as written,
// "true"/"false", "" for null, other values as JSON text. nullopt when the member is missing
// (names compared exactly) or the value is not an object.
std::optional<std::string> JsonMemberText(const nlohmann::ordered_json& object,
                                          const std::string& name);

// The JSON answer envelope {"codretorno":<code> ,"msg":"<message>"}; the message is escaped
// as JSON string content (quote, backslash and control characters).
std::string JsonEnvelope(int32_t code, const std::string& message);

// Limits that keep one client from holding the listener for the others. Read from section
// "OUTROS" of the settings file; 0, a negative value or text gives the default.
//   MAX_CORPO_REQUISICAO_MB (8)  a request body over it is refused with 413 unread
//   MAX_CONEXOES            (64) connections served at once; more are refused at accept
//   TIMEOUT_CONEXAO_S       (30) an idle or stalled connection is closed after it
struct HttpListenerLimits {
  static constexpr long kDefaultMaxBodyMb = 8;
  static constexpr long kDefaultMaxConnections = 64;
  static constexpr long kDefaultConnectionTimeoutS = 30;

  uint64_t maxBodyBytes = kDefaultMaxBodyMb * 1024 * 1024;
  unsigned maxConnections = kDefaultMaxConnections;
  unsigned connectionTimeoutS = kDefaultConnectionTimeoutS;

  static HttpListenerLimits FromSettings(const IniFile& settings);
};

// How the listener is set up.
struct HttpListenerSettings {
  uint16_t port = 0;  // 0: any free port (tests read it back with ListeningPort)
  HttpListenerLimits limits;
  std::filesystem::path templateFolder;  // where the static files live
};

class HttpListener;

// Base of the router and of the endpoint handlers.
//
// Thread safety: one object serves every listener thread at once; processrequest and
// setResponse work only on the RequestState they are given.
class THttpServerBase {
 public:
  // A handler: no listener of its own.
  THttpServerBase();
  THttpServerBase(const THttpServerBase&) = delete;
  THttpServerBase& operator=(const THttpServerBase&) = delete;
  virtual ~THttpServerBase();

  // Handles one API request after the pipeline has set the request state. Does nothing here.
  virtual void processrequest(RequestState& state);

  // Writes the JSON answer: content type "application/json; charset=iso-8859-1", status
  // respno, and as body the envelope when coderetorno is 1 or 10, else msg unchanged.
  void setResponse(RequestState& state, int32_t coderetorno, int32_t respno,
                   const std::string& msg) const;

  // Runs the whole pipeline on a request the listener decoded (public for the listener's
  // glue; never throws: errors become the 500 answer).
  void HandleRequest(RequestState& state);

  // The port the listener is bound to (0 for a handler).
  uint16_t ListeningPort() const;

  int32_t _ctport = 0;  // TCP port of the API

  // The listener settings of the host: section "OUTROS" of the settings file (PORTA_NFSE and
  // the limits), the template folder ProgramFolder()/web/template. Also stores
  // "URL_Integrador_NFSe" as the process-wide integrator base URL.
  static HttpListenerSettings ReadHostSettings();

 protected:
  // Creates the listener and binds its port on every IPv4 address; requests are not served
  // until ActivateListener. Throws std::runtime_error naming the port and the system's
  // reason when the port cannot be bound.
  explicit THttpServerBase(const HttpListenerSettings& settings);
  // Starts serving. Called by the most derived constructor once the object is complete.
  // Throws std::runtime_error when the listener cannot start.
  void ActivateListener();
  // Stops serving and waits for the requests in progress. A class that activates the
  // listener calls this first thing in its destructor, before its handlers go away.
  void StopListener() noexcept;

 private:
  void RunPipeline(RequestState& state);
  void FindJson(RequestState& state) const;
  void ServeFile(RequestState& state, const std::string& extension) const;
  static void AddCorsHeaders(RequestState& state);
  static void FinishApiAnswer(RequestState& state);

  std::filesystem::path templateFolder_;
  std::unique_ptr<HttpListener> Fserver;
};

}  // namespace morvik

#endif
