/*
 * A small blocking HTTP/1.1 client for tests that opens one loopback connection per request.
 * SendHttp writes the request head and then the body through Socket. It parses the status line and
 * headers out of one growing buffer and reads the body by chunked coding, by Content-Length, or
 * until the peer closes. ReadUntil and ReadAtLeast only append to that buffer and throw when the
 * connection closes early, so positions found earlier stay valid. UrlEncode builds request
 * targets, and Inflate unpacks zlib-compressed bodies.
 */
#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace morvik::testing {
namespace {

std::string Lower(std::string text) {
  // Casting to unsigned char first is needed because std::tolower is undefined for negative char
  // values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class Socket {
 public:
  explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (fd_ < 0) throw std::runtime_error("cannot create socket");
    // With 60 s timeouts a stalled server makes recv or send fail instead of blocking forever, and
    // a failed recv then reads as the end of the stream.
    timeval timeout{60, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  // Copying is deleted, so only one object ever closes the descriptor.
  ~Socket() { ::close(fd_); }

  // Sends everything unless the peer answers first; false when it did (or the send failed).
  bool SendUnlessAnswered(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // Waiting for readable as well as writable lets an early answer from the server stop the
      // upload.
      pollfd p{fd_, POLLIN | POLLOUT, 0};
      if (::poll(&p, 1, 60000) <= 0) return false;
      // Readable data, an error or a hangup means the server has answered or given up, so sending
      // stops and the caller goes on to read the reply.
      if (p.revents & (POLLIN | POLLERR | POLLHUP)) return false;
      ssize_t n = ::send(fd_, bytes.data() + sent, std::min<size_t>(bytes.size() - sent, 65536),
                         MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // More bytes into buffer; false at the end of the stream.
  bool Receive(std::string& buffer) {
    char chunk[65536];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    // An orderly close (0) and an error or timeout (-1) both count as the end of the stream.
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
    return true;
  }

 private:
  int fd_;
};

// Reads until buffer holds `needed` bytes from `from`.
void ReadAtLeast(Socket& socket, std::string& buffer, size_t needed) {
  // needed is an absolute size counted from the start of buffer, not a number of new bytes.
  while (buffer.size() < needed) {
    if (!socket.Receive(buffer)) throw std::runtime_error("connection closed early");
  }
}

// Reads until buffer holds `marker` after `from`; its position.
size_t ReadUntil(Socket& socket, std::string& buffer, const std::string& marker, size_t from) {
  size_t at;
  // Searching from `from` skips markers already consumed earlier in the buffer, such as the CR LF
  // after the headers.
  while ((at = buffer.find(marker, from)) == std::string::npos) {
    if (!socket.Receive(buffer)) throw std::runtime_error("connection closed early");
  }
  return at;
}

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  // Stored names are lower case, so lowering the query makes the match case-insensitive; when a
  // name repeats, the first one wins.
  const std::string key = Lower(name);
  for (const auto& [n, v] : headers) {
    if (n == key) return v;
  }
  return "";
}

bool HttpResponse::HasHeader(const std::string& name) const {
  const std::string key = Lower(name);
  for (const auto& header : headers) {
    if (header.first == key) return true;
  }
  return false;
}

std::vector<std::string> HttpResponse::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

HttpResponse SendHttp(int port, const HttpRequest& request) {
  Socket socket(port);
  // Host is always sent first, and the caller's headers follow exactly as given.
  std::string head = request.method + " " + request.target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                     std::to_string(port) + "\r\n";
  for (const auto& [name, value] : request.headers) head += name + ": " + value + "\r\n";
  std::string body;
  // The body goes out in 64 KiB chunks, each after a hex size line. A 70000-byte body becomes
  // "10000" with 65536 bytes, then "1170" with 4464 bytes, then the closing zero chunk.
  if (request.chunked) {
    head += "Transfer-Encoding: chunked\r\n";
    const size_t piece = 65536;
    for (size_t at = 0; at < request.body.size(); at += piece) {
      const size_t size = std::min(piece, request.body.size() - at);
      char line[32];
      std::snprintf(line, sizeof line, "%zx\r\n", size);
      body += line + request.body.substr(at, size) + "\r\n";
    }
    body += "0\r\n\r\n";
  } else if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    head += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    body = request.body;
  }
  head += "\r\n";
  // The body is sent only if the head went out without an answer. Either way the response is read
  // next, so an early refusal is still parsed.
  if (socket.SendUnlessAnswered(head)) socket.SendUnlessAnswered(body);

  std::string buffer;
  const size_t headEnd = ReadUntil(socket, buffer, "\r\n\r\n", 0);
  HttpResponse response;
  size_t lineStart = 0;
  size_t lineEnd = buffer.find("\r\n");
  const std::string statusLine = buffer.substr(0, lineEnd);
  // "HTTP/1.1 200" is exactly 12 characters long, and the three-digit code starts at offset 9.
  if (statusLine.size() < 12) throw std::runtime_error("bad status line: " + statusLine);
  response.status = std::stoi(statusLine.substr(9, 3));
  lineStart = lineEnd + 2;
  // Leading blanks are trimmed from each value but trailing ones are kept. On a line without a
  // colon, npos + 1 wraps to 0, so the whole line becomes both the name (lower-cased) and the
  // value.
  while (lineStart < headEnd) {
    lineEnd = buffer.find("\r\n", lineStart);
    const std::string line = buffer.substr(lineStart, lineEnd - lineStart);
    const size_t colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    response.headers.emplace_back(Lower(line.substr(0, colon)), value);
    lineStart = lineEnd + 2;
  }

  size_t at = headEnd + 4;
  // HEAD, 204 and 304 responses carry no body, whatever their headers say.
  if (request.method == "HEAD" || response.status == 204 || response.status == 304) return response;
  if (Lower(response.Header("transfer-encoding")) == "chunked") {
    while (true) {
      const size_t end = ReadUntil(socket, buffer, "\r\n", at);
      // The size line is hex, so "1a" is 26 bytes; stoul stops at the first character that is not
      // a hex digit.
      const size_t size = std::stoul(buffer.substr(at, end - at), nullptr, 16);
      at = end + 2;
      if (size == 0) break;
      // Waits for the chunk data plus the CR LF that follows it.
      ReadAtLeast(socket, buffer, at + size + 2);
      response.body += buffer.substr(at, size);
      // Steps past the data and its CR LF; nothing after the zero chunk is read.
      at += size + 2;
    }
  } else if (response.HasHeader("content-length")) {
    const size_t size = std::stoul(response.Header("content-length"));
    ReadAtLeast(socket, buffer, at + size);
    response.body = buffer.substr(at, size);
  } else {
    // With neither header, the body runs until the connection closes or the 60 s timeout ends it.
    while (socket.Receive(buffer)) {
    }
    response.body = buffer.substr(at);
  }
  return response;
}

std::string UrlEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Iterating as unsigned char makes every byte from 0x80 up escaped, so "a b/é" becomes
    // "a%20b%2F%C3%A9".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char escape[4];
      // Four bytes hold "%", two hex digits and the terminating NUL.
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

std::string Inflate(const std::string& zlibBytes) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
  // zlib takes a non-const pointer, but inflate only reads the input.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlibBytes.data()));
  stream.avail_in = static_cast<uInt>(zlibBytes.size());
  std::string out;
  char chunk[65536];
  int rc = Z_OK;
  // Each round fills up to 64 KiB of output, and the loop goes on only while inflate returns Z_OK.
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    rc = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
    // Z_BUF_ERROR with no input left means the data stopped before the end of the stream, and the
    // check below then throws.
    if (rc == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  // Any result other than Z_STREAM_END, whether truncated input or a bad header, throws with the
  // zlib code, and input bytes after the end of the stream are ignored.
  if (rc != Z_STREAM_END) throw std::runtime_error("not zlib data (" + std::to_string(rc) + ")");
  return out;
}

}  // namespace morvik::testing
