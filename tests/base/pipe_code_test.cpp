// The one pipe-code reading against the readings each place had of its own
// before they shared it, over every pair of printable characters: the copies
// below are those readings as they were, kept here so that any change in what
// a place accepts fails.
#include "base/pipe_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace vora;

namespace {

// The string routines' StrToInt, as the screen-text and document readings used it.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

int32_t OldStrToInt(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < n && text[i] == '&') {
    base = 8;
    ++i;
  } else if (i < n && text[i] == '%') {
    base = 2;
    ++i;
  }
  if (i >= n) return 0;
  const uint64_t limit = base == 10 ? (negative ? 2147483648ull : 2147483647ull) : 0xFFFFFFFFull;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return 0;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > limit) return 0;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = ~bits + 1u;
  return static_cast<int32_t>(bits);
}

// Console helpers (a pair of one or two characters) and StripPipe (two).
int OldHelpers(const std::string& pair) {
  if (pair == "00") return 0;
  const int32_t n = OldStrToInt(pair);
  return (n >= 1 && n <= 23) ? n : -1;
}

// The screen driver's WritePipe, with its own copy of the number reading.
int OldDriverNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && s[i] == '&') {
    base = 8;
    ++i;
  } else if (i < s.size() && s[i] == '%') {
    base = 2;
    ++i;
  }
  if (i >= s.size()) return -1;
  int value = 0;
  for (; i < s.size(); ++i) {
    const int d = DigitValue(s[i], base);
    if (d < 0) return -1;
    value = value * base + d;
  }
  return negative ? -value : value;
}

int OldDriver(const std::string& chars) {
  if (chars.size() == 1) return chars[0] >= '1' && chars[0] <= '9' ? chars[0] - '0' : -1;
  if (chars == "00") return 0;
  const int n = OldDriverNumber(chars);
  return (n >= 1 && n <= 23) ? n : -1;
}

// The file player: two decimal digits, value up to 23.
int OldPlayer(char d1, char d2) {
  const bool digits = d1 >= '0' && d1 <= '9' && d2 >= '0' && d2 <= '9';
  const int value = (d1 - '0') * 10 + (d2 - '0');
  return digits && value <= 23 ? value : -1;
}

// The document loader: a number by StrToInt, zero in any of its forms.
bool OldIsZeroNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::string rest = text.substr(i);
  std::size_t digits = 0;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    digits = 2;
  } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X' ||
                               rest[0] == '&' || rest[0] == '%')) {
    digits = 1;
  }
  if (digits >= rest.size()) return false;
  for (std::size_t k = digits; k < rest.size(); ++k) {
    if (rest[k] != '0') return false;
  }
  return true;
}

int OldDocument(const std::string& code) {
  const int32_t v = OldStrToInt(code);
  const bool number = v != 0 || OldIsZeroNumber(code);
  return number && v >= 0 && v <= 23 ? v : -1;
}

TEST(PipeCode, EveryPrintablePairReadsAsEachPlaceReadItBefore) {
  int codes[3] = {0, 0, 0};
  for (int a = 0x20; a <= 0x7e; ++a) {
    for (int b = 0x20; b <= 0x7e; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      SCOPED_TRACE("pair \"" + pair + "\"");
      const int text = PipeColour(pair, PipeRule::Text);
      ASSERT_EQ(text, OldHelpers(pair));
      ASSERT_EQ(text, OldDriver(pair));
      const int played = PipeColour(pair, PipeRule::Played);
      ASSERT_EQ(played, OldPlayer(pair[0], pair[1]));
      const int loaded = PipeColour(pair, PipeRule::Loaded);
      ASSERT_EQ(loaded, OldDocument(pair));
      codes[0] += text >= 0;
      codes[1] += played >= 0;
      codes[2] += loaded >= 0;
    }
  }
  // The three rules really differ: the player's is the narrowest.
  EXPECT_EQ(codes[1], 24);
  EXPECT_GT(codes[0], codes[1]);
  EXPECT_GT(codes[2], codes[0]);
}

TEST(PipeCode, ASingleCharacterAtATextsEndReadsAsBefore) {
  for (int a = 0x20; a <= 0x7e; ++a) {
    const std::string one(1, static_cast<char>(a));
    SCOPED_TRACE("character \"" + one + "\"");
    EXPECT_EQ(PipeColour(one, PipeRule::Text), OldHelpers(one));
    EXPECT_EQ(PipeColour(one, PipeRule::Text), OldDriver(one));
  }
}

TEST(PipeCode, EachRuleOnTheFormsThatTellThemApart) {
  struct Case {
    const char* chars;
    int text, played, loaded;
  };
  const Case cases[] = {
      {"07", 7, 7, 7},    {"00", 0, 0, 0},     {"23", 23, 23, 23}, {"24", -1, -1, -1},
      {"99", -1, -1, -1}, {"-1", -1, -1, -1},  {"7 ", -1, -1, -1}, {" 7", 7, -1, 7},
      {"+9", 9, -1, 9},   {"$F", 15, -1, 15},  {"x1", 1, -1, 1},   {"%1", 1, -1, 1},
      {" 0", -1, -1, 0},  {"+0", -1, -1, 0},   {"$0", -1, -1, 0},  {"-0", -1, -1, 0},
      {"0x", -1, -1, -1}, {"ZZ", -1, -1, -1},  {"7", 7, -1, 7},    {"0", -1, -1, 0},
      {"", -1, -1, -1},   {"007", -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("chars \"") + c.chars + "\"");
    EXPECT_EQ(PipeColour(c.chars, PipeRule::Text), c.text);
    EXPECT_EQ(PipeColour(c.chars, PipeRule::Played), c.played);
    EXPECT_EQ(PipeColour(c.chars, PipeRule::Loaded), c.loaded);
  }
}

}  // namespace
