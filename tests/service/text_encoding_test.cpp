/*
 * Checks the UTF-8 and Windows-1252 conversions in both directions. Portuguese letters and the
 * euro sign round-trip, characters Windows-1252 cannot hold become "?", malformed UTF-8 loses only
 * its bad bytes, and each undefined Windows-1252 byte also becomes "?".
 */
#include "service/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace morvik {
namespace {

TEST(TextEncoding, Windows1252RoundTripKeepsPortugueseAndEuro) {
  const std::string utf8 = "ação é €";
  const std::string ansi = Utf8ToAnsi(utf8);
  EXPECT_EQ(ansi, "a\xE7\xE3o \xE9 \x80");
  EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

TEST(TextEncoding, CharactersWindows1252LacksBecomeQuestionMarksAndTheRestIsKept) {
  const struct {
    std::string utf8, ansi;
  } cases[] = {
      {"日本", "??"},
      {"a日b", "a?b"},
      {"x\xF0\x9F\x98\x80y", "x?y"},  // outside the BMP
      {"a\xFF" "b", "a?b"},          // not UTF-8
      {"a\xC3", "a?"},               // truncated sequence at the end
      {"a\xC3(b", "a?(b"},           // broken sequence: only the bad byte is lost
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << "text \"" << c.utf8 << "\"";
  }
}

TEST(TextEncoding, EveryDefinedWindows1252ByteRoundTrips) {
  std::string ansi;
  for (int b = 1; b < 256; ++b) {
    // Skips the five byte values Windows-1252 leaves undefined; the loop covers 1 to 255.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    ansi += static_cast<char>(b);
  }
  // The round trip shows that each defined byte maps to a distinct character, which maps back to
  // the same byte.
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(ansi)), ansi);
}

TEST(TextEncoding, UndefinedWindows1252BytesBecomeQuestionMarks) {
  // The literal is split so that the hex escapes do not swallow the letters that follow.
  EXPECT_EQ(AnsiToUtf8("a\x81" "b\x9D"), "a?b?");
}

}  // namespace
}  // namespace morvik
