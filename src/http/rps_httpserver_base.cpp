/*
 * Runs the HTTP service on libmicrohttpd and turns each request into a RequestState for the
 * pipeline. HttpListener binds the port itself and hands the socket to an MHD daemon on Start.
 * Across MHD's repeated Access calls it collects each request's body in a per-connection Pending
 * record, and on the last call it decodes headers, query arguments and form fields into
 * TRequestInfo. HandleRequest then runs RunPipeline, which adds CORS headers, answers OPTIONS,
 * parses any JSON, and either serves a template file or calls the overridden processrequest and
 * finishes the answer. Queue turns the resulting TResponseInfo into an MHD response, and
 * exceptions from the pipeline become status 500 text.
 */
#include "http/rps_httpserver_base.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "data/host_settings.h"
#include "data/json_value_text.h"
#include "service/program_info.h"
#include "service/rps_lib_util.h"
#include "service/text_encoding.h"

namespace morvik {

namespace {

// Used for the listener's empty answer, for API answers without a type, for static files other
// than CSS or PDF, and for the 400 page.
constexpr const char* kDefaultContentType = "text/html; charset=utf-8";
// Set by setResponse; because of this charset, Queue recodes the UTF-8 text to ANSI before sending
// it.
constexpr const char* kJsonContentType = "application/json; charset=iso-8859-1";
// API answers longer than this (in characters) go out deflate-compressed.
constexpr size_t kCompressAbove = 1000;
// Room for the request line and headers of one connection; the panel sends its JSON in the
// query string, so this is well above MHD's 32 KiB default.
constexpr size_t kConnectionMemory = 256 * 1024;

// Strips blanks and tabs at both ends, so " a b\t" gives "a b"; a text of blanks only gives an
// empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Characters of a UTF-8 text (bytes that do not continue a sequence).
size_t CharacterCount(const std::string& utf8) {
  // Counts lead bytes only: the two bytes of "é" (0xC3 0xA9) count as one character, because 0xA9
  // & 0xC0 is 0x80.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// zlib format (RFC 1950) at the highest level.
std::string Deflate(const std::string& bytes) {
  // The buffer is sized by compressBound, the largest output compress2 can produce; compress2
  // writes the real length back into size, and the resize below trims the string to it.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                     Z_BEST_COMPRESSION);
  if (rc != Z_OK) throw std::runtime_error("Falha ao compactar a resposta (zlib " +
                                           std::to_string(rc) + ")");
  out.resize(size);
  return out;
}

// RFC 1123 date in GMT, independent of the process locale.
std::string HttpDate(std::time_t when) {
  // Fixed English names keep the header valid whatever the process locale would give.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  // gmtime_r is the reentrant form, needed because many connection threads may build dates at the
  // same time.
  gmtime_r(&when, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
  return text;
}

// Today's local date at 00:00 plus some days.
std::time_t TodayPlusDays(int days) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // mktime normalises an overflowing day: the 25th plus 10 days in a 30-day month becomes the 5th
  // of the next month. Setting tm_isdst to -1 lets mktime decide daylight saving for that new
  // date.
  tm.tm_mday += days;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The 400 page names the file the client asked for: keep markup in it from being markup.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// True when `inner` is `folder` itself or lies below it (both canonical).
bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& folder) {
  // Compares whole path elements: /web/template/a.css lies inside /web/template, but
  // /web/templates/a.css does not, because "templates" differs from "template" as an element and
  // is not matched as a prefix.
  auto i = inner.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++i) {
    if (f->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *f) return false;
  }
  return true;
}

// Decodes application/x-www-form-urlencoded text ("+" is a blank, %XX a byte).
std::string FormDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A percent sign is decoded only when two hex digits follow it, so "a%2Fb" gives "a/b" while
    // "%zz" stays as it is.
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // stoi in base 16 cannot fail here, because both characters were checked first; "%C3%A9"
      // gives the two bytes of é.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// A JSON text the pipeline cannot take as the request's JSON object.
class JsonRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string NotAnObjectMessage(const std::string& text) {
  return "Conteudo json nao e um objeto : " + text;
}

// Destroys a response on every return path; queueing it does not depend on this object, since MHD
// keeps its own reference.
struct MhdResponseDeleter {
  void operator()(MHD_Response* response) const { MHD_destroy_response(response); }
};
using MhdResponse = std::unique_ptr<MHD_Response, MhdResponseDeleter>;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values and helpers.

httpVerbs VerbFromMethod(const std::string& method) {
  static const std::pair<const char*, httpVerbs> kVerbs[] = {
      {"GET", httpVerbs::vrGet},         {"POST", httpVerbs::vrPost},
      {"DELETE", httpVerbs::vrDelete},   {"PUT", httpVerbs::vrPut},
      {"OPTIONS", httpVerbs::vrOptions}, {"HEAD", httpVerbs::vrHead},
  };
  for (const auto& [name, verb] : kVerbs) {
    if (SameText(method, name)) return verb;
  }
  // Method names are matched without regard to case, and any method not in the table, such as
  // PATCH, is handled as GET.
  return httpVerbs::vrGet;
}

std::string TRequestInfo::Header(const std::string& name) const {
  // Names are matched without regard to case; the first match wins, and a missing header gives an
  // empty string.
  for (const auto& [key, value] : Headers) {
    if (SameText(key, name)) return value;
  }
  return "";
}

// Keeps every ';' part except the charset, so "application/json; charset=UTF-8" gives
// "application/json" and the comparisons elsewhere ignore the charset.
std::string TRequestInfo::ContentType() const {
  std::string type;
  std::string rest = Header("Content-Type");
  size_t start = 0;
  // Uses <= so the part after the last ';' is also read; start only passes the end after that
  // final part.
  while (start <= rest.size()) {
    size_t end = rest.find(';', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = Trim(rest.substr(start, end - start));
    if (!part.empty() && LowerCase(part).rfind("charset", 0) != 0) {
      if (!type.empty()) type += "; ";
      type += part;
    }
    start = end + 1;
  }
  return type;
}

// One parameter per CRLF line; a query string made of the single key {"a":1} gives the text
// {"a":1}\r\n, which FindJson parses.
std::string TRequestInfo::ParamsText() const {
  std::string text;
  for (const auto& param : Params) text += param + "\r\n";
  return text;
}

bool TRequestInfo::ParamsCarryJson() const {
  return ContentType() == "application/json" && ParamsText().find('{') != std::string::npos;
}

// A moved-from object keeps descriptor -1 and size 0, so only one object ever closes the file.
TFileContent::TFileContent(TFileContent&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

TFileContent& TFileContent::operator=(TFileContent&& other) noexcept {
  if (this != &other) {
    // The descriptor held before the move is closed so that it does not leak.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

TFileContent::~TFileContent() {
  if (fd_ >= 0) ::close(fd_);
}

// Hands the descriptor over without closing it; the caller owns it from then on, as Queue does
// when MHD takes the file.
int TFileContent::Release() { return std::exchange(fd_, -1); }

std::optional<std::string> JsonMemberText(const nlohmann::ordered_json& object,
                                          const std::string& name) {
  // Gives no value for a non-object or a missing member; a member that is present is rendered by
  // JsonValueText, whatever its type.
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  return JsonValueText(*it);
}

std::string JsonEnvelope(int32_t code, const std::string& message) {
  std::string text = "{\"codretorno\":" + std::to_string(code) + " ,\"msg\":\"";
  for (char c : message) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\b': text += "\\b"; break;
      case '\f': text += "\\f"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", u);
          text += escape;
        } else {
          text += c;
        }
    }
  }
  return text + "\"}";
}

HttpListenerLimits HttpListenerLimits::FromSettings(const IniFile& settings) {
  // A setting that is missing, 0, negative or not a number gives the default; huge values
  // are capped so that the arithmetic below cannot overflow.
  auto read = [&](const char* key, long fallback, long cap) {
    long value = settings.ReadInteger(HostSettings::kOtherSection, key, fallback);
    if (value <= 0) return fallback;
    return std::min(value, cap);
  };
  HttpListenerLimits limits;
  limits.maxBodyBytes =
      static_cast<uint64_t>(read("MAX_CORPO_REQUISICAO_MB", kDefaultMaxBodyMb, 1L << 20)) << 20;
  limits.maxConnections =
      static_cast<unsigned>(read("MAX_CONEXOES", kDefaultMaxConnections, 100000));
  limits.connectionTimeoutS =
      static_cast<unsigned>(read("TIMEOUT_CONEXAO_S", kDefaultConnectionTimeoutS, 86400));
  return limits;
}

// ---------------------------------------------------------------------------------------------
// The listener: libmicrohttpd with one thread per connection. MHD calls Access several times
// per request: first with the headers only, then once per piece of body, then once more with
// no data, when the request is complete and the answer is queued.

class HttpListener {
 public:
  HttpListener(THttpServerBase& owner, const HttpListenerSettings& settings)
      : owner_(owner), limits_(settings.limits) {
    // The socket is created and bound here, so a failure throws PortError naming the port while
    // the object is being built, before Start.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw PortError(settings.port, errno);
    // SO_REUSEADDR lets a restarted service bind the port while old connections are still in
    // TIME_WAIT; the result of setting it is not checked.
    int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(settings.port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 128) != 0) {
      // errno is saved first, because close could overwrite it.
      int error = errno;
      ::close(listenFd_);
      throw PortError(settings.port, error);
    }
    // Reads back the bound port, which differs from the setting when port 0 asked for any free
    // port.
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }

  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  ~HttpListener() {
    // Stop runs first so that MHD is done with the socket it owns; listenFd_ is then -1, and only
    // a socket never handed over is closed here.
    Stop();
    if (listenFd_ >= 0) ::close(listenFd_);
  }

  void Start() {
    // A second Start is ignored while the daemon runs.
    if (daemon_) return;
    // MHD_USE_POLL: the service has many descriptors open (database, files); select() could
    // not watch one numbered above FD_SETSIZE.
    daemon_ = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, 0,
        nullptr, nullptr, &HttpListener::Access, this,
        MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(listenFd_),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned int>(limits_.maxConnections),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned int>(limits_.connectionTimeoutS),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_NOTIFY_COMPLETED, &HttpListener::Completed, nullptr,
        MHD_OPTION_END);
    if (!daemon_)
      throw std::runtime_error("Não foi possível iniciar o serviço HTTP na porta " +
                               std::to_string(port_));
    listenFd_ = -1;  // MHD owns and closes it now
  }

  void Stop() noexcept {
    if (daemon_) {
      // MHD_stop_daemon ends the connection threads, so no Access call runs after Stop returns.
      MHD_stop_daemon(daemon_);
      daemon_ = nullptr;
    }
  }

  uint16_t Port() const { return port_; }

 private:
  // One request being received.
  struct Pending {
    // Body bytes counted so far, including those that were dropped.
    uint64_t received = 0;
    bool refused = false;  // answered 413; the rest of the body is dropped
    std::string body;
  };

  static std::runtime_error PortError(uint16_t port, int error) {
    return std::runtime_error("Não foi possível abrir a porta " + std::to_string(port) +
                              " do serviço HTTP: " +
                              std::system_category().message(error));
  }

  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* /*version*/, const char* uploadData,
                           size_t* uploadDataSize, void** context) noexcept {
    auto* self = static_cast<HttpListener*>(cls);
    try {
      // The first call for a request finds no Pending: it creates one, checks the declared
      // Content-Length, and returns before any body is read.
      auto* pending = static_cast<Pending*>(*context);
      if (!pending) {
        pending = new Pending;
        *context = pending;
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (length) {
          errno = 0;
          char* end = nullptr;
          // A declared length that overflows sets ERANGE and is refused like one above the limit;
          // text that is not a number reads as 0 and passes, because the body is counted again as
          // it arrives.
          unsigned long long declared = std::strtoull(length, &end, 10);
          if (errno == ERANGE || declared > self->limits_.maxBodyBytes) {
            pending->refused = true;
            return self->QueueTooLarge(connection);
          }
        }
        return MHD_YES;
      }
      // A call with data: setting the size to 0 tells MHD that every byte was consumed, even bytes
      // that are dropped.
      if (*uploadDataSize > 0) {
        const size_t size = *uploadDataSize;
        *uploadDataSize = 0;
        if (pending->refused) return MHD_YES;
        // With a 1 MB limit, pieces of 600000 and 500000 bytes bring received to 1100000, which is
        // past 1048576, so the second piece refuses the request.
        pending->received += size;
        if (pending->received > self->limits_.maxBodyBytes) {
          // A chunked body grew past the limit: answer now if MHD lets us, else drop the
          // connection; nothing more of the body is kept either way.
          pending->refused = true;
          pending->body.clear();
          pending->body.shrink_to_fit();
          return self->QueueTooLarge(connection);
        }
        pending->body.append(uploadData, size);
        return MHD_YES;
      }
      // The last call, with no data; a refused request already has its 413 queued.
      if (pending->refused) return MHD_YES;
      RequestState state;
      self->Decode(connection, url, method, std::move(pending->body), state);
      self->owner_.HandleRequest(state);
      return Queue(connection, state);
    } catch (...) {
      return MHD_NO;  // MHD closes the connection
    }
  }

  static void Completed(void* /*cls*/, MHD_Connection* /*connection*/, void** context,
                        MHD_RequestTerminationCode /*code*/) noexcept {
    // MHD calls this when a request ends, however it ended, so each Pending made in Access is
    // freed exactly once.
    delete static_cast<Pending*>(*context);
    *context = nullptr;
  }

  MHD_Result QueueTooLarge(MHD_Connection* connection) const {
    const std::string text = "Corpo da requisição maior que o limite de " +
                             std::to_string(limits_.maxBodyBytes >> 20) + " MB";
    // MUST_COPY makes MHD keep its own copy, since text no longer exists once this returns.
    MhdResponse response(MHD_create_response_from_buffer(
        text.size(), const_cast<char*>(text.data()), MHD_RESPMEM_MUST_COPY));
    if (!response) return MHD_NO;
    MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_TYPE,
                            "text/plain; charset=utf-8");
    // Asks the client to close the connection, because the rest of its body is not wanted.
    MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONNECTION, "close");
    return MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, response.get());
  }

  static MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key,
                                  const char* value) noexcept {
    try {
      // A null key or value is stored as an empty string; an exception ends the iteration instead
      // of escaping into MHD's C code.
      static_cast<TRequestInfo*>(cls)->Headers.emplace_back(key ? key : "", value ? value : "");
    } catch (...) {
      return MHD_NO;
    }
    return MHD_YES;
  }

  static MHD_Result CollectArgument(void* cls, MHD_ValueKind, const char* key,
                                    const char* value) noexcept {
    try {
      // MHD gives a parameter without "=" as its key with no value.
      std::string entry = key ? key : "";
      // For example, "?a=1&b" gives the entries "a=1" and "b".
      if (value) entry += std::string("=") + value;
      static_cast<TRequestInfo*>(cls)->Params.push_back(std::move(entry));
    } catch (...) {
      return MHD_NO;
    }
    return MHD_YES;
  }

  void Decode(MHD_Connection* connection, const char* url, const char* method, std::string body,
              RequestState& state) const {
    TRequestInfo& request = state.RequestInfo;
    request.Command = method ? method : "";
    request.Document = url ? url : "";
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &HttpListener::CollectHeader, &request);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &HttpListener::CollectArgument,
                              &request);
    if (request.ContentType() == "application/x-www-form-urlencoded") {
      // Form fields join the parameter list; such a request has no body of its own.
      size_t start = 0;
      while (start < body.size()) {
        // Splits at '&' and decodes each side of the first '=' separately, so "a=1+2&b=%3D" gives
        // "a=1 2" and "b=="; empty fields such as those from "&&" are skipped.
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string field = body.substr(start, end - start);
        if (!field.empty()) {
          size_t equals = field.find('=');
          request.Params.push_back(equals == std::string::npos
                                       ? FormDecode(field)
                                       : FormDecode(field.substr(0, equals)) + "=" +
                                             FormDecode(field.substr(equals + 1)));
        }
        start = end + 1;
      }
    } else {
      request.HasBody = !body.empty();
      request.Body = std::move(body);
    }
  }

  static MHD_Result Queue(MHD_Connection* connection, RequestState& state) {
    TResponseInfo& answer = state.ResponseInfo;
    MhdResponse response;
    // The OPTIONS preflight goes out with zero length.
    if (answer.NoBody) {
      response.reset(MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
    } else if (answer.ContentStream.IsOpen()) {
      // The size is read before Release empties the stream; MHD then owns the descriptor, and it
      // is closed here only if MHD refuses it.
      const uint64_t size = answer.ContentStream.Size();
      const int fd = answer.ContentStream.Release();
      response.reset(MHD_create_response_from_fd(static_cast<size_t>(size), fd));
      if (!response) ::close(fd);
    } else {
      // ContentIsWireBytes marks text that already holds its final bytes, such as deflated output,
      // which must not be recoded.
      std::string bytes = answer.ContentText;
      if (!answer.ContentIsWireBytes &&
          LowerCase(answer.ContentType).find("charset=iso-8859-1") != std::string::npos)
        bytes = Utf8ToAnsi(bytes);
      response.reset(MHD_create_response_from_buffer(bytes.size(), bytes.data(),
                                                     MHD_RESPMEM_MUST_COPY));
    }
    if (!response) return MHD_NO;
    for (const auto& [name, value] : answer.CustomHeaders) {
      // A Content-Type among the custom headers is dropped when ContentType is set, so only one is
      // sent.
      if (!answer.ContentType.empty() && SameText(name, MHD_HTTP_HEADER_CONTENT_TYPE)) continue;
      MHD_add_response_header(response.get(), name.c_str(), value.c_str());
    }
    if (!answer.ContentType.empty())
      MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_TYPE,
                              answer.ContentType.c_str());
    if (answer.SendKeepAlive)
      MHD_set_response_options(response.get(), MHD_RF_SEND_KEEP_ALIVE_HEADER, MHD_RO_END);
    return MHD_queue_response(connection, static_cast<unsigned>(answer.ResponseNo),
                              response.get());
  }

  THttpServerBase& owner_;
  HttpListenerLimits limits_;
  int listenFd_ = -1;  // ours until the daemon starts
  uint16_t port_ = 0;
  MHD_Daemon* daemon_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// THttpServerBase.

THttpServerBase::THttpServerBase() = default;

// The port is bound here, but requests are served only after ActivateListener; _ctport keeps the
// port actually bound.
THttpServerBase::THttpServerBase(const HttpListenerSettings& settings)
    : templateFolder_(settings.templateFolder),
      Fserver(std::make_unique<HttpListener>(*this, settings)) {
  _ctport = Fserver->Port();
}

// Stop does nothing on a second call, so running it here again after a derived destructor has
// stopped the listener is harmless.
THttpServerBase::~THttpServerBase() { StopListener(); }

HttpListenerSettings THttpServerBase::ReadHostSettings() {
  IniFile ini = HostSettings::Load();
  // Besides returning the listener settings, this stores the integrator base URL read from the
  // same file.
  SetIntegradorBaseUrl(HostSettings::IntegradorUrl(ini));
  HttpListenerSettings settings;
  settings.port = HostSettings::HttpPort(ini);
  settings.limits = HttpListenerLimits::FromSettings(ini);
  settings.templateFolder = ProgramFolder() / "web" / "template";
  return settings;
}

void THttpServerBase::ActivateListener() {
  // An object built with the default constructor has no listener, so these calls do nothing and
  // ListeningPort gives 0.
  if (Fserver) Fserver->Start();
}

void THttpServerBase::StopListener() noexcept {
  if (Fserver) Fserver->Stop();
}

uint16_t THttpServerBase::ListeningPort() const { return Fserver ? Fserver->Port() : 0; }

// The default handler leaves the answer untouched, so FinishApiAnswer sends the listener's empty
// answer.
void THttpServerBase::processrequest(RequestState& /*state*/) {}

void THttpServerBase::setResponse(RequestState& state, int32_t coderetorno, int32_t respno,
                                  const std::string& msg) const {
  TResponseInfo& answer = state.ResponseInfo;
  answer.ContentType = kJsonContentType;
  answer.ResponseNo = respno;
  // Codes 1 and 10 wrap msg in the envelope, while any other code sends msg as given; respno is
  // the HTTP status, which is separate from the envelope's code.
  answer.ContentText = (coderetorno == 1 || coderetorno == 10) ? JsonEnvelope(coderetorno, msg)
                                                               : msg;
}

void THttpServerBase::HandleRequest(RequestState& state) {
  // Any exception replaces whatever the pipeline had set, including an open file stream, with a
  // 500 text answer.
  try {
    RunPipeline(state);
  } catch (const std::exception& e) {
    TResponseInfo& answer = state.ResponseInfo;
    answer.ResponseNo = 500;
    answer.ContentType = "text/plain; charset=utf-8";
    answer.ContentText = e.what();
    answer.ContentIsWireBytes = false;
    answer.ContentStream = TFileContent();
    answer.SendKeepAlive = false;
    answer.NoBody = false;
  } catch (...) {
    state.ResponseInfo.ResponseNo = 500;
    state.ResponseInfo.ContentType = "text/plain; charset=utf-8";
    state.ResponseInfo.ContentText = "Erro desconhecido";
    state.ResponseInfo.ContentStream = TFileContent();
    state.ResponseInfo.NoBody = false;
  }
}

void THttpServerBase::AddCorsHeaders(RequestState& state) {
  const TRequestInfo& request = state.RequestInfo;
  // Each value comes from a request header, and empty values are left out; a request without
  // Origin therefore gets no Access-Control-Allow-Origin.
  const std::pair<const char*, std::string> headers[] = {
      {"Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, DELETE, HEAD"},
      {"Access-Control-Allow-Origin", request.Header("Origin")},
      {"Content-Type", request.Header("Access-Control-Request-Headers")},
      {"Access-Control-Allow-Headers", request.Header("Access-Control-Request-Headers")},
      {"Accept", request.Header("Accept")},
  };
  for (const auto& [name, value] : headers) {
    if (!value.empty()) state.ResponseInfo.CustomHeaders.emplace_back(name, value);
  }
}

void THttpServerBase::RunPipeline(RequestState& state) {
  // Resets the answer and the JSON state first, so nothing from an earlier use of this
  // RequestState carries over.
  state.ResponseInfo = TResponseInfo();
  state.isjason = false;
  state.jValue.reset();
  state.Command = VerbFromMethod(state.RequestInfo.Command);
  AddCorsHeaders(state);
  if (state.Command == httpVerbs::vrOptions) {
    state.ResponseInfo.NoBody = true;  // the preflight: status 200, headers only
    return;
  }

  // JSON is parsed before routing, so a bad JSON text fails the request with 500 even when the
  // path names a file.
  FindJson(state);

  // Both separators count, as they do for the panel's Windows-born paths.
  std::string document = ReplaceAll(state.RequestInfo.Document, "\\", "/");
  state.RequestInfo.Document = document;
  // The extension is what follows the last dot of the last path element: "/css/app.min.css" gives
  // ".css", while "/v1.2/nfse" gives none because its dot lies before the last '/'.
  const size_t lastSeparator = document.rfind('/');
  const size_t lastDot = document.rfind('.');
  std::string extension;
  if (lastDot != std::string::npos && (lastSeparator == std::string::npos || lastDot > lastSeparator))
    extension = document.substr(lastDot);
  // A path with an extension, or the root itself, is served as a file; every other path goes to
  // the API handlers.
  if (!extension.empty() || document == "/") {
    ServeFile(state, extension);
    return;
  }
  processrequest(state);
  FinishApiAnswer(state);
}

void THttpServerBase::FindJson(RequestState& state) const {
  const TRequestInfo& request = state.RequestInfo;
  if (request.HasBody) {
    // Such a body leaves isjason false, and the query string is not searched for JSON either.
    if (request.Body.find('{') == std::string::npos || request.ContentType() != "application/json")
      return;  // any other body is not the API's business
    // With exceptions turned off, parse returns a discarded value instead of throwing.
    auto value = nlohmann::ordered_json::parse(request.Body, nullptr, false);
    if (!value.is_discarded()) {
      if (!value.is_object()) throw JsonRequestError(NotAnObjectMessage(request.Body));
      state.jValue = std::move(value);
    }
    state.isjason = true;  // also for a text that did not parse: the handler decides
    return;
  }
  // Without a body, JSON may come in the query string; here, unlike in a body, text that does not
  // parse fails the request.
  if (!request.ParamsCarryJson()) return;
  const std::string text = request.ParamsText();
  auto value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded()) throw JsonRequestError("Conteudo json invalido : " + text);
  if (!value.is_object()) throw JsonRequestError(NotAnObjectMessage(text));
  state.jValue = std::move(value);
  state.isjason = true;
}

void THttpServerBase::FinishApiAnswer(RequestState& state) {
  TResponseInfo& answer = state.ResponseInfo;
  // No handler set any content; for status 200 this builds "<HTML><BODY><B>200
  // OK</B></BODY></HTML>".
  if (!answer.HasContent()) {
    // The listener's empty answer.
    const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(answer.ResponseNo));
    answer.ContentType = kDefaultContentType;
    answer.ContentText = "<HTML><BODY><B>" + std::to_string(answer.ResponseNo) + " " +
                         (reason ? reason : "") + "</B></BODY></HTML>";
    return;
  }
  // A file stream is sent as it is and never compressed.
  if (answer.ContentStream.IsOpen()) return;
  if (answer.ContentType.empty()) answer.ContentType = kDefaultContentType;
  // The limit counts characters, not bytes, so 1000 two-byte characters do not pass it; compressed
  // text is recoded to ANSI first and flagged so that Queue does not recode it again.
  if (CharacterCount(answer.ContentText) > kCompressAbove) {
    // The panel takes long answers compressed whatever it announced in Accept-Encoding.
    answer.ContentText = Deflate(Utf8ToAnsi(answer.ContentText));
    answer.ContentIsWireBytes = true;
    answer.CustomHeaders.emplace_back("Content-Encoding", "deflate");
  }
}

void THttpServerBase::ServeFile(RequestState& state, const std::string& extension) const {
  TResponseInfo& answer = state.ResponseInfo;
  const std::string& document = state.RequestInfo.Document;
  answer.SendKeepAlive = true;

  const std::string upper = UpperCase(extension);
  // Case is ignored, so .Js and .JS are handled alike; these files expire ten days after today's
  // local midnight.
  if (upper == ".CSS" || upper == ".JS" || upper == ".HTML") {
    const std::string now = HttpDate(std::time(nullptr));
    answer.CustomHeaders.emplace_back("Date", now);
    answer.CustomHeaders.emplace_back("Last-Modified", now);
    answer.CustomHeaders.emplace_back("Cache-Control", "private");
    answer.CustomHeaders.emplace_back("Expires", HttpDate(TodayPlusDays(10)));
  }
  // Only CSS and PDF get their own type; .js files, images and the rest are sent with the HTML
  // type.
  answer.ContentType = upper == ".CSS"   ? "text/css"
                       : upper == ".PDF" ? "application/pdf"
                                         : kDefaultContentType;

  std::string relative = document == "/" ? "index.html" : document;
  // Leading slashes are removed, because joining an absolute path to the folder would replace the
  // folder.
  relative.erase(0, relative.find_first_not_of('/'));
  const std::string fileName = document == "/" ? "index.html"
                                               : document.substr(document.rfind('/') + 1);

  std::error_code ec;
  // weakly_canonical resolves "..", "." and symbolic links, so the target can be compared element
  // by element with the folder.
  const std::filesystem::path folder = std::filesystem::weakly_canonical(templateFolder_, ec);
  std::filesystem::path target;
  if (!ec) target = std::filesystem::weakly_canonical(folder / relative, ec);
  // Only a regular file inside the template folder (after "..", symbolic links and the
  // decoding of %2e%2e) is served; anything else reads as missing.
  if (!ec && !folder.empty() && target != folder && IsInside(target, folder)) {
    int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat info {};
      // A directory or device opens but is not a regular file, so it is closed and answered as
      // missing.
      if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        answer.ContentStream = TFileContent(fd, static_cast<uint64_t>(info.st_size));
        answer.ResponseNo = 200;
        return;
      }
      ::close(fd);
    }
  }
  // Every file that is not served gets status 400, with the requested name escaped into the page.
  answer.ResponseNo = 400;
  answer.ContentType = kDefaultContentType;
  answer.ContentText =
      "<html><head><title>Arquivo não encontrado</title></head><body><h1>O arquivo : " +
      HtmlText(fileName) + "\\nao foi localizado no servidor  </h1></body></html>";
}

}  // namespace morvik
