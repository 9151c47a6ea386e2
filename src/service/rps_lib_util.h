#ifndef MORVIK_SERVICE_RPS_LIB_UTIL_H
#define MORVIK_SERVICE_RPS_LIB_UTIL_H

// Small stateless helpers for text, numbers, dates, XML and JSON shared by the whole service.
// All are pure functions of their arguments (and of the regional settings passed in) and may
// run on any thread.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "service/date_time.h"
#include "service/regional_settings.h"

namespace morvik {

// A text that does not read as the number or date-time a helper expects.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads "dd/mm/yyyy[ hh:mm[:ss]]" in the regional format, else "yyyy-mm-dd[ hh:mm:ss]".
// Throws ConversionError when a part does not convert.
DateTime TextToDateTime(const std::string& text,
                        const RegionalSettings& rs = RegionalSettings::Current());
// As TextToDateTime, but a "T" also separates date and time and an offset is ignored.
DateTime IsoTextToDateTime(const std::string& text,
                           const RegionalSettings& rs = RegionalSettings::Current());
// The text as a signed 32-bit integer when it has a digit and reads whole; otherwise 0.
int32_t TextToIntDef(const std::string& text);
// The text between the first <tag> and the following </tag>, ignoring case; empty when absent.
std::string GetXmlTagValue(const std::string& tag, const std::string& xml);
// The characters 0-9 of the text, in order.
std::string OnlyDigits(const std::string& text);
// Shortest general text of x with up to 15 significant digits, "." as decimal separator.
std::string FloatToTextDot(double x);
// The host's number format, else "." decimal, else "." read as ","; throws ConversionError
// "Valor <text> Nao pode ser covertido para float".
double TextToFloatFlex(const std::string& text,
                       const RegionalSettings& rs = RegionalSettings::Current());
// ABNT NBR 5891 rounding to |digits| decimals; delta decides an exact half of an even digit.
double RoundAbnt5891(int8_t digits, double delta, double value);
// b x a / 100 truncated to two decimals; 0 on any arithmetic fault.
double PercentTrunc2(double a, double b);
// Escapes control characters, "/" and "\" and writes non-ASCII as \uXXXX (quotes untouched).
std::string JsonEscape(const std::string& text);
// CR LF -> blank, '"' -> '\'', JsonEscape, wrapped in double quotes.
std::string JsonQuote(const std::string& text);
// The regional text of a number with up to 15 significant digits (no thousands separators).
std::string FloatToText(double x, const RegionalSettings& rs = RegionalSettings::Current());
// Text with every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);
// Upper/lower-case copies (ASCII letters only).
std::string UpperCase(std::string text);
std::string LowerCase(std::string text);
// ASCII case-insensitive equality.
bool SameText(const std::string& a, const std::string& b);

}  // namespace morvik

#endif
