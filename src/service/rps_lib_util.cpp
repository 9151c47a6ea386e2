/*
 * Text and number helpers of the service. They read dates, integers and decimals with regional and
 * fallback forms, write doubles in a general style, round with RoundAbnt5891, find XML tag values
 * and escape UTF-8 text for JSON. TextToDateTime and IsoTextToDateTime share ReadDateTime, and the
 * float writers share FormatGeneral. Case handling is ASCII only. Failed date and float readings
 * throw ConversionError, while TextToIntDef gives 0 instead.
 */
#include "service/rps_lib_util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace morvik {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits at every separator; an empty text gives no parts, and neighbouring separators give
// empty parts between them.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// A whole text of an optional sign and decimal digits that fits 32 bits.
bool TryReadInt32(const std::string& text, int32_t& value) {
  // from_chars refuses a leading plus, so one is skipped here, and a sign right after it is
  // refused. Trailing text fails because end must reach last, and "2147483648" fails as out of
  // range.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;  // "+-1"
  }
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last;
}

// Reads a number of the form [sign]digits[<decimal>digits][E[sign]digits], blanks allowed
// around it. No thousands separators.
bool TryReadFloat(const std::string& text, char decimalSeparator, double& value) {
  std::string::size_type i = 0;
  const auto n = text.size();
  while (i < n && text[i] == ' ') ++i;
  // Rebuilds the text in the form from_chars reads, with '.' as the point and 'e' as the exponent
  // mark, and drops a plus sign. With ',' as the separator, " -1,5E3 " becomes "-1.5e3", which
  // gives -1500.
  std::string normal;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  bool mantissaDigits = false;
  while (i < n && IsDigit(text[i])) {
    normal += text[i++];
    mantissaDigits = true;
  }
  if (i < n && text[i] == decimalSeparator) {
    normal += '.';
    ++i;
    while (i < n && IsDigit(text[i])) {
      normal += text[i++];
      mantissaDigits = true;
    }
  }
  // A sign alone, a lone separator or empty text fails, while ",5" and "5," both pass.
  if (!mantissaDigits) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) normal += text[i++];
    bool exponentDigits = false;
    while (i < n && IsDigit(text[i])) {
      normal += text[i++];
      exponentDigits = true;
    }
    if (!exponentDigits) return false;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) return false;

  const char* first = normal.data();
  const char* last = first + normal.size();
  double parsed = 0;
  const auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
  // Overflow and infinite results are refused, and value is left untouched on every failure.
  if (error != std::errc() || end != last || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// Reads up to `maxDigits` digits at text[i]; false when there is none.
bool ScanNumber(const std::string& text, std::string::size_type& i, int maxDigits, int& value,
                int& digits) {
  value = 0;
  digits = 0;
  while (i < text.size() && IsDigit(text[i]) && digits < maxDigits) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  // The digits must end within maxDigits. With 2, "123" reads 12, sees another digit and fails
  // instead of splitting the number.
  return digits > 0 && !(i < text.size() && IsDigit(text[i]));
}

// A short date in the regional field order, optionally followed by blanks and a time
// h:m[:s[.zzz]]. A year of one or two digits is placed in the hundred years around today,
// as the host's date reading does.
bool TryReadRegionalDateTime(const std::string& text, const RegionalSettings& rs,
                             DateTime& result) {
  std::string::size_type i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  int fields[3] = {0, 0, 0};
  int fieldDigits[3] = {0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    if (f > 0) {
      if (i >= text.size() || text[i] != rs.dateSeparator) return false;
      ++i;
    }
    // Each field takes one to four digits, so "1/2/24" reads as well as "01/02/2024". The field
    // order is applied only after all three fields are read.
    if (!ScanNumber(text, i, 4, fields[f], fieldDigits[f])) return false;
  }
  DateTime value;
  int yearDigits = 0;
  const std::string& order = rs.shortDateOrder;
  if (order.size() != 3) return false;
  for (int f = 0; f < 3; ++f) {
    switch (order[f]) {
      case 'd': value.day = fields[f]; break;
      case 'm': value.month = fields[f]; break;
      case 'y':
        value.year = fields[f];
        yearDigits = fieldDigits[f];
        break;
      default: return false;
    }
  }
  // In 2024 centuryBase is 1974. The year 24 becomes 1924, which is below 1974, so it becomes
  // 2024, while 80 becomes 1980. Three- and four-digit years are kept as written.
  if (yearDigits <= 2) {
    const int centuryBase = DateTime::Now().year - 50;
    value.year += centuryBase / 100 * 100;
    if (value.year < centuryBase) value.year += 100;
  }

  const auto afterDate = i;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size()) {
    if (i == afterDate) return false;  // the time must be set apart by a blank
    int digits = 0;
    if (!ScanNumber(text, i, 2, value.hour, digits)) return false;
    if (i >= text.size() || text[i] != rs.timeSeparator) return false;
    ++i;
    if (!ScanNumber(text, i, 2, value.minute, digits)) return false;
    if (i < text.size() && text[i] == rs.timeSeparator) {
      ++i;
      if (!ScanNumber(text, i, 2, value.second, digits)) return false;
      if (i < text.size() && text[i] == '.') {
        ++i;
        if (!ScanNumber(text, i, 3, value.millisecond, digits)) return false;
        for (; digits < 3; ++digits) value.millisecond *= 10;
      }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return false;
  }
  if (!value.IsValid()) return false;
  result = value;
  return true;
}

[[noreturn]] void ThrowNotDateTime(const std::string& text) {
  throw ConversionError("'" + text + "' is not a valid date and time");
}

int ReadDatePart(const std::string& part, const std::string& text) {
  int32_t value = 0;
  if (!TryReadInt32(part, value)) ThrowNotDateTime(text);
  return value;
}

enum class TimeSplit { Blank, IsoT };

// The shared reading of TextToDateTime and IsoTextToDateTime; they differ only in how the
// time part is found.
DateTime ReadDateTime(const std::string& text, const RegionalSettings& rs, TimeSplit split) {
  DateTime result;
  // The regional form is tried first. Only when it fails are the date and the time read
  // separately, starting from the zero date, so a text with only a time keeps 1899-12-30.
  if (TryReadRegionalDateTime(text, rs, result)) return result;
  result = DateTime{};  // the zero date

  // The year is read whole, and the month and day from the first two characters of their parts. In
  // "2024-03-05T10:20" the part "05T10:20" therefore gives day 5.
  if (text.find('-') != std::string::npos) {
    const auto parts = Split(text, '-');
    if (parts.size() < 3) ThrowNotDateTime(text);
    result.year = ReadDatePart(parts[0], text);
    result.month = ReadDatePart(parts[1].substr(0, 2), text);
    result.day = ReadDatePart(parts[2].substr(0, 2), text);
    if (!result.IsValid()) ThrowNotDateTime(text);
  }

  if (text.find(':') != std::string::npos) {
    std::vector<std::string> parts;
    if (split == TimeSplit::IsoT) {
      // The ISO form upper-cases the text so that 't' also splits, and it splits at a blank when
      // there is no T. "2024-03-05 10:20:30" gives 10:20:30 in both forms.
      const std::string upper = UpperCase(text);
      parts = Split(upper, upper.find('T') != std::string::npos ? 'T' : ' ');
    } else {
      parts = Split(text, ' ');
    }
    // With no time part the ISO form keeps the date alone, so "10:20" gives the zero date there,
    // while the blank form throws.
    const bool hasTime = parts.size() >= 2 && !(split == TimeSplit::IsoT && parts[1].empty());
    if (!hasTime && split == TimeSplit::Blank) ThrowNotDateTime(text);
    if (hasTime) {
      const auto time = Split(parts[1], ':');
      result.hour = time.size() > 0 ? ReadDatePart(time[0], text) : 0;
      result.minute = time.size() > 1 ? ReadDatePart(time[1], text) : 0;
      // Seconds come from the first two characters, so a fraction or "Z" after them is ignored and
      // the milliseconds stay 0.
      result.second = time.size() > 2 ? ReadDatePart(time[2].substr(0, 2), text) : 0;
      result.millisecond = 0;
      if (!result.IsValid()) ThrowNotDateTime(text);
    }
  }
  return result;
}

// Shortest text of x with up to 15 significant digits: fixed notation while the decimal point
// falls within the 15 digits and the value is not below 0.0001, else d.dddE[-]x.
std::string FormatGeneral(double x, char decimalSeparator) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  if (x == 0) return "0";

  char buffer[64];
  // %.14e gives 15 significant digits. The digits are collected without sign or point, trailing
  // zeros are dropped, and pointPosition says where the point goes. With ',': 1234.5 gives digits
  // 12345 and position 4, so "1234,5"; 0.00012 gives position -3, so "0,00012"; 1e20 gives
  // position 21, so "1E20".
  std::snprintf(buffer, sizeof buffer, "%.14e", x);  // [-]d.ddddddddddddddde[+-]xx
  const std::string scientific = buffer;
  const bool negative = scientific[0] == '-';
  const auto ePos = scientific.find('e');
  std::string digits;
  for (auto k = negative ? 1u : 0u; k < ePos; ++k) {
    if (IsDigit(scientific[k])) digits += scientific[k];
  }
  const int exponent = std::atoi(scientific.c_str() + ePos + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int pointPosition = exponent + 1;  // digits before the decimal point
  std::string result = negative ? "-" : "";
  if (pointPosition > 15 || pointPosition < -3) {
    result += digits[0];
    if (digits.size() > 1) {
      result += decimalSeparator;
      result += digits.substr(1);
    }
    result += 'E';
    result += std::to_string(exponent);
  } else if (pointPosition <= 0) {
    result += '0';
    result += decimalSeparator;
    result += std::string(static_cast<size_t>(-pointPosition), '0');
    result += digits;
  } else if (digits.size() <= static_cast<size_t>(pointPosition)) {
    result += digits;
    result += std::string(static_cast<size_t>(pointPosition) - digits.size(), '0');
  } else {
    result += digits.substr(0, static_cast<size_t>(pointPosition));
    result += decimalSeparator;
    result += digits.substr(static_cast<size_t>(pointPosition));
  }
  return result;
}

// Decodes one UTF-8 character at text[i] and advances i; an invalid or truncated sequence
// gives U+FFFD and advances one byte.
char32_t NextCodePoint(const std::string& text, std::string::size_type& i) {
  const auto byte = [&](std::string::size_type k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // Continuation bytes and the leads C0, C1 and F5 to FF go to the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + length > text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Also refused: code points written with more bytes than needed (E0 80 80), values beyond
  // U+10FFFF, and surrogates. Each failure skips only the lead byte, so the bytes after it are
  // decoded anew.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += length;
  return code;
}

void AppendUnicodeEscape(std::string& out, unsigned unit) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", unit & 0xFFFFu);
  out += buffer;
}

}  // namespace

DateTime TextToDateTime(const std::string& text, const RegionalSettings& rs) {
  return ReadDateTime(text, rs, TimeSplit::Blank);
}

DateTime IsoTextToDateTime(const std::string& text, const RegionalSettings& rs) {
  return ReadDateTime(text, rs, TimeSplit::IsoT);
}

int32_t TextToIntDef(const std::string& text) {
  // Text without any digit gives 0 without parsing. Text that is not a whole 32-bit integer, such
  // as "12a", also gives 0 rather than an exception.
  bool hasDigit = false;
  for (char c : text) hasDigit = hasDigit || IsDigit(c);
  int32_t value = 0;
  if (!hasDigit || !TryReadInt32(text, value)) return 0;
  return value;
}

std::string GetXmlTagValue(const std::string& tag, const std::string& xml) {
  // Tags are matched without regard to ASCII case by searching upper-cased copies, which keep the
  // same offsets, and the value keeps its own case. Only a plain <name> tag without attributes is
  // found, and the first closing tag after it ends the value, so "<a>x</A>" gives "x".
  const std::string openTag = "<" + UpperCase(tag) + ">";
  const auto open = UpperCase(xml).find(openTag);
  if (open == std::string::npos) return "";
  const std::string rest = xml.substr(open + openTag.size());
  const auto close = UpperCase(rest).find("</" + UpperCase(tag) + ">");
  if (close == std::string::npos) return "";
  return rest.substr(0, close);
}

std::string OnlyDigits(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (IsDigit(c)) digits += c;
  }
  return digits;
}

std::string FloatToTextDot(double x) { return ReplaceAll(FormatGeneral(x, ','), ",", "."); }

std::string FloatToText(double x, const RegionalSettings& rs) {
  return FormatGeneral(x, rs.decimalSeparator);
}

double TextToFloatFlex(const std::string& text, const RegionalSettings& rs) {
  // The regional separator is tried first, then '.', so with Brazilian settings both "1,5" and
  // "1,5" written as "1.5" give 1.5. On failure the message shows the text with every '.' turned
  // into ','.
  double value = 0;
  if (TryReadFloat(text, rs.decimalSeparator, value)) return value;
  if (TryReadFloat(text, '.', value)) return value;
  const std::string replaced = ReplaceAll(text, ".", ",");
  if (TryReadFloat(replaced, rs.decimalSeparator, value)) {
    return std::nearbyint(value * 100) / 100;  // ties to even (default rounding mode)
  }
  throw ConversionError("Valor " + replaced + " Nao pode ser covertido para float");
}

double RoundAbnt5891(int8_t digits, double delta, double value) {
  const bool negative = value < 0;
  // A negative digits count works like its absolute value. The value is split at the tens:
  // intValue holds |value| divided by 10 and truncated, and q holds the rest scaled by 10^digits.
  // This keeps the last kept digit inside q even when digits is 0.
  const double pow = std::pow(10.0, std::abs(static_cast<int>(digits)));

  const double p = std::fabs(value) / 10;
  if (!(p < 9.2e18)) return value;  // NaN, infinite or beyond the 64-bit integer part
  const auto intValue = static_cast<int64_t>(p);
  const double frac = p - std::trunc(p);

  double q = frac * 10 * pow;
  q = std::trunc(q * 1e9 + 0.5) / 1e9;  // 9 decimal places, half away from zero (q >= 0)
  auto intCalc = static_cast<int64_t>(q);
  const auto fracCalc = static_cast<int64_t>((q - std::trunc(q)) * 100);

  // With digits 2: 2.345 gives q 234.5 and fracCalc 50, and the last digit 4 is even with nothing
  // after the 5, so the result is 2.34. 2.355 rounds up to 2.36 because 5 is odd, and 2.347 goes
  // straight up to 2.35. At an exact half, digits beyond the first dropped one that exceed delta
  // also round up.
  if (fracCalc > 50) {
    ++intCalc;
  } else if (fracCalc == 50) {
    const double tenth = static_cast<double>(intCalc) / 10;
    const auto lastDigit = static_cast<int64_t>(std::nearbyint((tenth - std::trunc(tenth)) * 10));
    const double q10 = q * 10;
    if (lastDigit % 2 != 0 || q10 - std::trunc(q10) > delta) ++intCalc;
  }

  const double result = static_cast<double>(intValue) * 10 + static_cast<double>(intCalc) / pow;
  return negative ? -result : result;
}

double PercentTrunc2(double a, double b) {
  // Truncation toward zero keeps two decimals. a 10 and b 33.333 scale to 333.33, which truncates
  // to 333 and gives 3.33.
  const double scaled = b * a / 100 * 100;
  // Beyond the 64-bit range the truncation is an arithmetic fault, as is NaN.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) return 0;
  return static_cast<double>(static_cast<int64_t>(scaled)) / 100;
}

std::string JsonEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::string::size_type i = 0;
  while (i < text.size()) {
    const char32_t c = NextCodePoint(text, i);
    switch (c) {
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      case '/': out += "\\/"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 32 || c > 126) {
          if (c >= 0x10000) {  // a surrogate pair in UTF-16
            const char32_t v = c - 0x10000;
            AppendUnicodeEscape(out, 0xD800 + (v >> 10));
            AppendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
          } else {
            AppendUnicodeEscape(out, c);
          }
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string JsonQuote(const std::string& text) {
  // CR LF pairs become a blank and double quotes become single quotes before escaping, so no raw
  // quote stays inside the result. A lone LF is escaped as \n.
  std::string plain = ReplaceAll(text, "\r\n", " ");
  plain = ReplaceAll(plain, "\"", "'");
  return "\"" + JsonEscape(plain) + "\"";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so replacing "a" with "aa" in "a" gives "aa"
  // without looping. An empty from returns the text unchanged.
  if (from.empty()) return text;
  std::string::size_type at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = ToUpperAscii(c);
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = ToLowerAscii(c);
  return text;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::string::size_type i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

}  // namespace morvik
