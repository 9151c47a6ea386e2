#include "service/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace morvik {

namespace {

// Owns an iconv conversion descriptor (one per call: descriptors keep state and are not
// shared between threads).
class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvConverter() {
    if (valid()) iconv_close(handle_);
  }
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// The length of the well-formed UTF-8 character at the start of [p, end), or 0 when the bytes
// there are not one (so that a bad byte is replaced alone and the rest is kept).
size_t Utf8CharLength(const unsigned char* p, const unsigned char* end) {
  const size_t available = static_cast<size_t>(end - p);
  size_t length = 0;
  if (p[0] < 0x80) return 1;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) length = 2;
  else if (p[0] >= 0xE0 && p[0] <= 0xEF) length = 3;
  else if (p[0] >= 0xF0 && p[0] <= 0xF4) length = 4;
  else return 0;
  if (length > available) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Converts with iconv; where a character cannot be converted (or is malformed) writes "?"
// and skips the bytes `skip` says, then goes on with the rest of the text.
template <typename SkipFn>
std::string Convert(const std::string& input, const char* to, const char* from, SkipFn skip,
                    std::string (*fallback)(const std::string&)) {
  IconvConverter converter(to, from);
  if (!converter.valid()) return fallback(input);

  std::string output;
  output.reserve(input.size() + input.size() / 2);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
    output.append(buffer, static_cast<size_t>(out - buffer));
    if (rc != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ (unconvertible or malformed) or EINVAL (truncated at the end).
    output += '?';
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    size_t bytes = skip(p, p + inLeft);
    if (bytes == 0) bytes = 1;
    in += bytes;
    inLeft -= bytes;
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  }
  return output;
}

// Without iconv only ASCII survives; everything else becomes "?".
std::string AsciiOnly(const std::string& text) {
  std::string out;
  for (char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return out;
}

std::string AsciiOnlyUtf8(const std::string& utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const size_t length = Utf8CharLength(p, end);
    out += *p < 0x80 ? static_cast<char>(*p) : '?';
    p += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& utf8) {
  try {
    return Convert(utf8, "WINDOWS-1252", "UTF-8", Utf8CharLength, AsciiOnlyUtf8);
  } catch (...) {
    return AsciiOnlyUtf8(utf8);
  }
}

std::string AnsiToUtf8(const std::string& ansi) {
  const auto oneByte = [](const unsigned char*, const unsigned char*) -> size_t { return 1; };
  try {
    return Convert(ansi, "UTF-8", "WINDOWS-1252", oneByte, AsciiOnly);
  } catch (...) {
    return AsciiOnly(ansi);
  }
}

}  // namespace morvik
