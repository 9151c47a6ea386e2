#ifndef MORVIK_TESTS_SUPPORT_HTTP_CLIENT_H
#define MORVIK_TESTS_SUPPORT_HTTP_CLIENT_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace morvik::testing {

// One HTTP/1.1 request to send over loopback.
struct HttpRequest {
  std::string method = "GET";
  std::string target = "/";  // path and query, sent as given (see UrlEncode)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;       // sent with Content-Length (or chunked)
  bool chunked = false;   // send the body with chunked transfer coding instead
};

// What came back: header names in lower case, in the order received; the body bytes as sent
// (not decompressed, chunked coding removed).
struct HttpResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first header of that name (any case), or "".
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
  // The header names in order, lower case.
  std::vector<std::string> HeaderNames() const;
};

// Sends the request to 127.0.0.1:port on a fresh connection and reads the answer; blocking,
// with a 60 s receive timeout. Stops sending a body as soon as the server answers (a refused
// upload). Throws std::runtime_error when no answer could be read.
HttpResponse SendHttp(int port, const HttpRequest& request);

// Percent-encodes every byte outside A-Z a-z 0-9 - _ . ~ (for query strings).
std::string UrlEncode(const std::string& text);

// Inflates zlib-format bytes; throws std::runtime_error when they are not.
std::string Inflate(const std::string& zlibBytes);

}  // namespace morvik::testing

#endif
