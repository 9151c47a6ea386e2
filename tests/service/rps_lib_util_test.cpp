/*
 * Table-driven tests of the service's conversion helpers: dates, integers, XML tag values, digit
 * filtering, float formatting and parsing, ABNT 5891 rounding, percentage truncation, JSON
 * escaping and the ASCII text helpers. Helpers that depend on the locale are run under both the
 * Brazilian and English regional settings, with a separate expectation for each wherever the two
 * differ. Dates are compared through Describe, so a failure prints readable text and the
 * milliseconds are compared too. A test that changes the process-wide settings restores them
 * through CurrentSettingsGuard.
 */
#include "service/rps_lib_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace morvik {
namespace {

std::string Describe(const DateTime& t) {
  // Appending the millisecond field makes two values that differ only there compare unequal, so
  // the ".456" case checks that the fraction is dropped.
  return t.IsoText() + "." + std::to_string(t.millisecond);
}

DateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // The milliseconds are always zero, and every expected date in the tables is built here.
  return DateTime{year, month, day, hour, minute, second, 0};
}

struct NamedSettings {
  const char* name;
  RegionalSettings settings;
};

const std::vector<NamedSettings>& BothSettings() {
  // A function-local static is built on first use, so the RegionalSettings factories are not
  // called during static initialisation.
  static const std::vector<NamedSettings> all = {{"Brazilian", RegionalSettings::Brazilian()},
                                                 {"English", RegionalSettings::English()}};
  return all;
}

// Restores the process-wide regional settings a test changed.
class CurrentSettingsGuard {
 public:
  // Copies the current settings at construction, and the destructor puts them back even when a
  // failed ASSERT returns from the test early.
  CurrentSettingsGuard() : saved_(RegionalSettings::Current()) {}
  ~CurrentSettingsGuard() { RegionalSettings::SetCurrent(saved_); }

 private:
  RegionalSettings saved_;
};

// --- dates -----------------------------------------------------------------------------------

struct DateCase {
  std::string text;
  // nullopt in either column means a ConversionError is expected under those settings.
  std::optional<DateTime> brazilian;  // nullopt: raises
  std::optional<DateTime> english;
};

void ExpectDateCases(const std::vector<DateCase>& cases,
                     DateTime (*convert)(const std::string&, const RegionalSettings&)) {
  for (const auto& c : cases) {
    for (const auto& [name, rs] : BothSettings()) {
      // Any name other than "Brazilian" takes the English expectation.
      const auto& expected = std::string(name) == "Brazilian" ? c.brazilian : c.english;
      if (expected) {
        // The try turns an unexpected ConversionError into a reported failure that names the text
        // and settings, instead of letting the exception leave the test.
        try {
          EXPECT_EQ(Describe(convert(c.text, rs)), Describe(*expected))
              << "text \"" << c.text << "\" under " << name;
        } catch (const ConversionError& e) {
          ADD_FAILURE() << "text \"" << c.text << "\" under " << name << " raised " << e.what();
        }
      } else {
        EXPECT_THROW(convert(c.text, rs), ConversionError)
            << "text \"" << c.text << "\" under " << name;
      }
    }
  }
}

// Cases both helpers read alike.
const std::vector<DateCase>& CommonDateCases() {
  // Each row holds the text, the result under Brazilian settings and the result under English
  // settings. The zero date 1899-12-30 is what comes back when no date part is recognised.
  static const std::vector<DateCase> cases = {
      {"2021-05-03 10:20:30", Make(2021, 5, 3, 10, 20, 30), Make(2021, 5, 3, 10, 20, 30)},
      {"2021-05-03", Make(2021, 5, 3), Make(2021, 5, 3)},
      {"2021-05-03 10:20", Make(2021, 5, 3, 10, 20), Make(2021, 5, 3, 10, 20)},
      {"2021-05-03 10:20:30.456", Make(2021, 5, 3, 10, 20, 30), Make(2021, 5, 3, 10, 20, 30)},
      // Without ":" the time is not read at all.
      {"2021-05-03 10", Make(2021, 5, 3), Make(2021, 5, 3)},
      // The regional short date, alone or with a time; the field order follows the settings.
      {"03/05/2021 10:20", Make(2021, 5, 3, 10, 20), Make(2021, 3, 5, 10, 20)},
      {"03/05/2021 10:20:30", Make(2021, 5, 3, 10, 20, 30), Make(2021, 3, 5, 10, 20, 30)},
      {"03/05/2021", Make(2021, 5, 3), Make(2021, 3, 5)},
      // Not a regional date, no "-" and no ":": the zero date comes back unchanged.
      {"25/12/2021", Make(2021, 12, 25), Make(1899, 12, 30)},
      // A time alone is added to the zero date.
      {"hoje 10:20:30", Make(1899, 12, 30, 10, 20, 30), Make(1899, 12, 30, 10, 20, 30)},
      {"2021-13-03", std::nullopt, std::nullopt},
      {"2021-02-30", std::nullopt, std::nullopt},
      {"2021-ab-03", std::nullopt, std::nullopt},
      {"2021-05", std::nullopt, std::nullopt},
      {"2021-05-03 25:00:00", std::nullopt, std::nullopt},
      {"2021-05-03 10:xx:00", std::nullopt, std::nullopt},
  };
  return cases;
}

TEST(TextToDateTime, ReadsRegionalAndDashedDatesWithBlankSeparatedTime) {
  // Runs the shared table, then the texts with "T", which only IsoTextToDateTime accepts.
  ExpectDateCases(CommonDateCases(), TextToDateTime);
  ExpectDateCases(
      {
          // No blank, so no time part: an ISO text with "T" raises.
          {"2021-05-03T10:20:30-03:00", std::nullopt, std::nullopt},
          {"2021-05-03T10:20:30", std::nullopt, std::nullopt},
      },
      TextToDateTime);
}

TEST(IsoTextToDateTime, AlsoSplitsAtTAndIgnoresTheOffset) {
  // Running the same shared table makes both helpers agree on all of it. The extra rows add "T"
  // and "t" separators, zone suffixes and a doubled blank.
  ExpectDateCases(CommonDateCases(), IsoTextToDateTime);
  ExpectDateCases(
      {
          {"2021-05-03T10:20:30-03:00", Make(2021, 5, 3, 10, 20, 30), Make(2021, 5, 3, 10, 20, 30)},
          {"2021-05-03T10:20:30", Make(2021, 5, 3, 10, 20, 30), Make(2021, 5, 3, 10, 20, 30)},
          {"2021-05-03t10:20:30Z", Make(2021, 5, 3, 10, 20, 30), Make(2021, 5, 3, 10, 20, 30)},
          {"2021-05-03T10:20", Make(2021, 5, 3, 10, 20), Make(2021, 5, 3, 10, 20)},
          // An empty time part is skipped rather than read.
          {"2021-05-03  10:20", Make(2021, 5, 3), Make(2021, 5, 3)},
      },
      IsoTextToDateTime);
}

TEST(TextToDateTime, DefaultsToTheProcessWideSettings) {
  // The guard is declared first so that it outlives both SetCurrent calls.
  CurrentSettingsGuard guard;
  RegionalSettings::SetCurrent(RegionalSettings::English());
  // Without explicit settings, "03/05/2021" is read month first under English settings and day
  // first under Brazilian ones.
  EXPECT_EQ(Describe(TextToDateTime("03/05/2021")), Describe(Make(2021, 3, 5)));
  RegionalSettings::SetCurrent(RegionalSettings::Brazilian());
  EXPECT_EQ(Describe(TextToDateTime("03/05/2021")), Describe(Make(2021, 5, 3)));
}

// --- integers, XML, digits -------------------------------------------------------------------

TEST(TextToIntDef, ReadsWholeSigned32BitTextsElseZero) {
  // Only a whole text inside the int32 range converts. An out-of-range value such as 2147483648, a
  // leading blank, a lone sign or a fraction all give 0, which cannot be told apart from the text
  // "0".
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {
      {"12", 12},          {"12a", 0},          {"", 0},           {"-5", -5},
      {"+7", 7},           {"99999999999", 0},  {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"2147483648", 0},   {"abc", 0},          {"-", 0},          {" 12", 0},
      {"1.5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToIntDef(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(GetXmlTagValue, ReturnsTextUpToTheFirstClosingTagIgnoringCase) {
  // Tag matching ignores case but needs the exact "<tag>" opening, so an attribute or a namespace
  // prefix gives "", as does a tag that is never closed. Nested markup is returned as raw text up
  // to the first closing tag.
  const struct {
    std::string tag, xml, expected;
  } cases[] = {
      {"Numero", "<numero>12</NUMERO>", "12"},
      {"Numero", "<x><Numero>12", ""},
      {"Numero", "<Codigo>1</Codigo>", ""},
      {"Numero", "<Numero>1</Numero><Numero>2</Numero>", "1"},
      {"Numero", "<Numero a=\"1\">12</Numero>", ""},
      {"Numero", "<ns:Numero>12</ns:Numero>", ""},
      {"Lista", "<Lista><Item>a</Item></Lista>", "<Item>a</Item>"},
      {"Numero", "<Numero></Numero>", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetXmlTagValue(c.tag, c.xml), c.expected) << "tag " << c.tag << " in " << c.xml;
  }
}

TEST(OnlyDigits, KeepsDigitsInOrder) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"12.345.678/0001-95", "12345678000195"}, {"", ""}, {"abc", ""}, {"a1b2c3", "123"},
      {"ação 9", "9"},
  };
  // Non-ASCII letters such as "ç" are dropped like any other byte that is not a digit.
  for (const auto& c : cases) EXPECT_EQ(OnlyDigits(c.text), c.expected) << "text \"" << c.text << "\"";
}

// --- numbers ---------------------------------------------------------------------------------

TEST(FloatToTextDot, WritesGeneralFormatWith15DigitsAndDot) {
  // The expected texts set the format: at most 15 significant digits (one third gives fifteen 3s),
  // exponents written as "1E-5" with no plus sign or padding, and no trailing zeros. 1e15 needs
  // sixteen digits, so it switches to the exponent form while 123456789012345 stays fixed, and
  // 1e-5 switches while 0.0001 does not.
  const struct {
    double value;
    std::string expected;
  } cases[] = {
      {0.1, "0.1"},          {1e-5, "1E-5"},        {0.0001, "0.0001"},   {12.5, "12.5"},
      {100, "100"},          {1e20, "1E20"},        {-2.5, "-2.5"},       {1.5e-7, "1.5E-7"},
      {0, "0"},              {1.0 / 3, "0.333333333333333"},
      {123456789012345, "123456789012345"},         {1e15, "1E15"},
      {2.675, "2.675"},      {1234567.891, "1234567.891"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToTextDot(c.value), c.expected) << "value " << c.value;
  }
}

TEST(FloatToText, UsesTheRegionalDecimalSeparator) {
  const struct {
    // Only the decimal separator changes. The exponent letter is the same under both settings, and
    // neither adds thousands separators.
    double value;
    std::string brazilian, english;
  } cases[] = {
      {12.5, "12,5", "12.5"}, {1e-5, "1E-5", "1E-5"}, {1.5e-7, "1,5E-7", "1.5E-7"},
      {1234567.25, "1234567,25", "1234567.25"}, {100, "100", "100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToText(c.value, RegionalSettings::Brazilian()), c.brazilian) << c.value;
    EXPECT_EQ(FloatToText(c.value, RegionalSettings::English()), c.english) << c.value;
  }
}

TEST(TextToFloatFlex, TriesRegionalThenDotAndNeverThousandsSeparators) {
  // The expected error texts show that the message quotes the input with every "." turned into
  // ",", so "1.234,56" and "1,234.56" both appear as "1,234,56". The text is compared exactly.
  const struct {
    std::string text;
    std::optional<double> brazilian, english;  // nullopt: raises
    std::string brazilianError, englishError;
  } cases[] = {
      {"12,5", 12.5, std::nullopt, "", "Valor 12,5 Nao pode ser covertido para float"},
      {"12.5", 12.5, 12.5, "", ""},
      {"1.234,56", std::nullopt, std::nullopt, "Valor 1,234,56 Nao pode ser covertido para float",
       "Valor 1,234,56 Nao pode ser covertido para float"},
      {"1,234.56", std::nullopt, std::nullopt, "Valor 1,234,56 Nao pode ser covertido para float",
       "Valor 1,234,56 Nao pode ser covertido para float"},
      {"-3,25", -3.25, std::nullopt, "", "Valor -3,25 Nao pode ser covertido para float"},
      {"7", 7, 7, "", ""},
      {" 7 ", 7, 7, "", ""},
      {"1E3", 1000, 1000, "", ""},
      {"abc", std::nullopt, std::nullopt, "Valor abc Nao pode ser covertido para float",
       "Valor abc Nao pode ser covertido para float"},
      {"", std::nullopt, std::nullopt, "Valor  Nao pode ser covertido para float",
       "Valor  Nao pode ser covertido para float"},
  };
  for (const auto& c : cases) {
    for (const auto& [name, rs] : BothSettings()) {
      const bool brazilian = std::string(name) == "Brazilian";
      const auto& expected = brazilian ? c.brazilian : c.english;
      const auto& error = brazilian ? c.brazilianError : c.englishError;
      try {
        const double value = TextToFloatFlex(c.text, rs);
        // ASSERT_TRUE ends the whole test at the first row that converts when it should have
        // raised.
        ASSERT_TRUE(expected) << "text \"" << c.text << "\" under " << name << " gave " << value;
        EXPECT_DOUBLE_EQ(value, *expected) << "text \"" << c.text << "\" under " << name;
      } catch (const ConversionError& e) {
        EXPECT_FALSE(expected) << "text \"" << c.text << "\" under " << name << " raised";
        EXPECT_EQ(std::string(e.what()), error) << "text \"" << c.text << "\" under " << name;
      }
    }
  }
}

TEST(RoundAbnt5891, DecidesExactHalvesByParityThenByDelta) {
  const struct {
    // digits is int8_t, and the last row expects -2 digits to round the same way as 2.
    int8_t digits;
    double value, expected;
  } cases[] = {
      {2, 2.345, 2.34},   {2, 2.355, 2.36},   {2, 2.3451, 2.35},  {2, 0.125, 0.12},
      {2, 0.135, 0.14},   {2, 2.344, 2.34},   {2, 2.346, 2.35},   {2, -2.345, -2.34},
      {2, -2.355, -2.36}, {2, 12.345, 12.34}, {2, 1234.565, 1234.56}, {2, 10.0, 10.0},
      {0, 2.5, 2.0},      {0, 3.5, 4.0},      {0, 2.6, 3.0},      {3, 1.0005, 1.0},
      {3, 1.0015, 1.002}, {-2, 2.345, 2.34},
  };
  for (const auto& c : cases) {
    // The second argument, 0.00001, is the delta named in the test. 2.345 is an exact half and the
    // kept digit 4 is even, so it stays 2.34, while 2.355 has an odd kept digit and goes up to
    // 2.36. 2.3451 lies above the half, so it rounds up to 2.35.
    EXPECT_DOUBLE_EQ(RoundAbnt5891(c.digits, 0.00001, c.value), c.expected)
        << "digits " << int{c.digits} << " value " << c.value;
  }
}

TEST(PercentTrunc2, TruncatesThePercentageToTwoDecimals) {
  // 5 percent of 33.333 is 1.66665, which truncates to 1.66. The NaN row, the product that
  // overflows (1e300 by 1e300) and the finite but huge 1e20 by 1e20 all give 0.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double a, b, expected;
  } cases[] = {
      {5, 33.333, 1.66}, {5, 33.33, 1.66}, {10, 100, 10}, {0, 55.5, 0},
      {5, -33.333, -1.66}, {1e300, 1e300, 0}, {nan, 10, 0}, {1e20, 1e20, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(PercentTrunc2(c.a, c.b), c.expected) << "a " << c.a << " b " << c.b;
  }
}

// --- JSON ------------------------------------------------------------------------------------

TEST(JsonEscape, EscapesControlsSlashesAndNonAscii) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"é", "\\u00E9"},
      {"ação", "a\\u00E7\\u00E3o"},
      {"€", "\\u20AC"},
      {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},  // U+1F600, a surrogate pair
      {"a/b\\c", "a\\/b\\\\c"},
      {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
      {std::string("\x01\x1f\x7f", 3), "\\u0001\\u001F\\u007F"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"diga \"oi\"", "diga \"oi\""},
      {"abc XYZ 09 ~", "abc XYZ 09 ~"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonEscape(c.text), c.expected) << "text \"" << c.text << "\"";
}

TEST(JsonQuote, JoinsLinesTurnsQuotesIntoApostrophesAndWraps) {
  const struct {
    // A CR LF pair becomes a single blank, a lone LF is escaped as \n, and double quotes become
    // apostrophes. Everything else is escaped as in JsonEscape, then the whole text is wrapped in
    // quotes.
    std::string text, expected;
  } cases[] = {
      {"linha 1\r\nlinha 2", "\"linha 1 linha 2\""},
      {"diga \"oi\" agora", "\"diga 'oi' agora\""},
      {"so LF\n", "\"so LF\\n\""},
      {"a/b é", "\"a\\/b \\u00E9\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonQuote(c.text), c.expected) << "text \"" << c.text << "\"";
}

// --- text ------------------------------------------------------------------------------------

TEST(TextHelpers, ReplaceAllAndAsciiCaseFunctions) {
  EXPECT_EQ(ReplaceAll("1.234.567", ".", ","), "1,234,567");
  // The inserted text is not scanned again, so replacing each "a" with "aa" gives six letters and
  // cannot loop.
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  // An empty search text leaves the input unchanged.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  // Only ASCII letters change case; the UTF-8 bytes of "ç" and "ã" pass through untouched.
  EXPECT_EQ(UpperCase("ação Nfse"), "AçãO NFSE");
  EXPECT_EQ(LowerCase("AÇÃO NFSE"), "aÇÃo nfse");
  EXPECT_TRUE(SameText("NfSe", "nfse"));
  // Texts of different lengths never match, even when one is a prefix of the other.
  EXPECT_FALSE(SameText("nfse", "nfs"));
  EXPECT_FALSE(SameText("nfse", "nfsa"));
}

}  // namespace
}  // namespace morvik
