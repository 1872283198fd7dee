#include "text/strings.h"

#include <gtest/gtest.h>

#include <string>

using namespace vora;

namespace {

TEST(CaseFolding, OnlyAsciiLettersChange) {
  const std::string mixed = "aZ09\x80\x81\xA4 z{@";
  EXPECT_EQ(UpperStr(mixed), "AZ09\x80\x81\xA4 Z{@");
  EXPECT_EQ(LowerStr(mixed), "az09\x80\x81\xA4 z{@");
  EXPECT_EQ(LoCase('Q'), 'q');
  EXPECT_EQ(LoCase('['), '[');
  EXPECT_EQ(LoCase('\x8E'), '\x8E');  // the code-page-437 capital A with diaeresis
}

TEST(PosNoCase, Cases) {
  struct Case {
    const char* sub;
    const char* text;
    int32_t pos;
  };
  const Case cases[] = {
      {"ab", "xAB", 2}, {"", "abc", 0}, {"abc", "ab", 0},
      {"B", "abab", 2}, {"x", "", 0},   {"\x84", "a\x8E", 0},  // accented letters do not fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(PosNoCase(c.sub, c.text), c.pos) << c.sub << " in " << c.text;
}

TEST(ReplaceText, Cases) {
  struct Case {
    const char* text;
    const char* find;
    const char* repl;
    const char* result;
  };
  const Case cases[] = {
      {"abxB", "b", "x", "axxx"},       // every occurrence, ignoring case
      {"banana", "a", "aa", "banana"},  // the replacement holds the search text
      {"banana", "A", "bA", "banana"},  // ... also ignoring case
      {"abc", "", "x", "abc"},          // an empty search text replaces nothing
      {"aXbXc", "x", "", "abc"},
      {"aab", "ab", "b", "b"},  // the search starts again from the front each time
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceText(c.text, c.find, c.repl), c.result) << c.text << " " << c.find;
  }
}

TEST(ReplaceText, ResultIsCutAt255) {
  const std::string text(200, 'a');
  const std::string out = ReplaceText(text, "a", "bb");
  EXPECT_EQ(out, std::string(255, 'b'));
}

#ifdef _WIN32
TEST(AddSlash, EndsInTheBackslash) {
  EXPECT_EQ(AddSlash(""), "\\");
  EXPECT_EQ(AddSlash("C:\\vora"), "C:\\vora\\");
  EXPECT_EQ(AddSlash("C:\\vora\\"), "C:\\vora\\");
  EXPECT_EQ(AddSlash("C:/vora/"), "C:/vora/");  // a forward slash ends a folder too
  const std::string full(255, 'd');
  EXPECT_EQ(AddSlash(full), full);
  EXPECT_EQ(AddSlash(std::string(254, 'd')), std::string(254, 'd') + "\\");
}
#else
TEST(AddSlash, Cases) {
  EXPECT_EQ(AddSlash(""), "/");
  EXPECT_EQ(AddSlash("/tmp"), "/tmp/");
  EXPECT_EQ(AddSlash("/tmp/"), "/tmp/");
  const std::string full(255, 'd');
  EXPECT_EQ(AddSlash(full), full);
  EXPECT_EQ(AddSlash(std::string(254, 'd')), std::string(254, 'd') + "/");
}
#endif

TEST(Filling, Cases) {
  EXPECT_EQ(RepeatChar('-', 0), "");
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('x', 255).size(), 255u);

  EXPECT_EQ(PadRight("abc", 2, ' '), "ab");
  EXPECT_EQ(PadRight("abc", 3, '.'), "abc");
  EXPECT_EQ(PadRight("ab", 4, '.'), "ab..");
  EXPECT_EQ(PadLeft("abc", 3, ' '), "abc");
  EXPECT_EQ(PadLeft("abc", 1, ' '), "a");
  EXPECT_EQ(PadLeft("7", 2, '0'), "07");
  EXPECT_EQ(PadCenter("ab", 5, '*'), "*ab**");
  EXPECT_EQ(PadCenter("ab", 6, '*'), "**ab**");
  EXPECT_EQ(PadCenter("abcdef", 3, '*'), "abc");
  EXPECT_EQ(PadCenter("", 0, '*'), "");
}

TEST(StripPipe, Cases) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"|07word|24", "word|24"},  // colour code dropped, |24 kept
      {"||05", "||05"},           // the second bar is part of the first one's pair
      {"ab|7", "ab|7"},           // one character after the bar: not a code
      {"|00|23|16x", "x"},       {"|ZZq", "|ZZq"}, {"|", "|"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripPipe(c.text), c.result) << c.text;
}

TEST(VisibleLength, Cases) {
  EXPECT_EQ(VisibleLength("|07ab|zz!"), 3);
  EXPECT_EQ(VisibleLength("ab|"), 3);
  EXPECT_EQ(VisibleLength("ab|1"), 4);
  EXPECT_EQ(VisibleLength(""), 0);
  // Any bar with two characters after it counts, whatever they are.
  EXPECT_EQ(VisibleLength("|ZZ"), 0);
  EXPECT_EQ(CodedWidth("|07ab", 10), 13);
  EXPECT_EQ(CodedWidth("plain", 10), 10);
  // Padding to the coded width shows width characters.
  EXPECT_EQ(VisibleLength(PadRight("|07ab|15c", CodedWidth("|07ab|15c", 8), ' ')), 8);
}

TEST(AttrToPipe, Cases) {
  EXPECT_EQ(AttrToPipe(7), "|07|16");
  EXPECT_EQ(AttrToPipe(0x1E), "|14|17");
  EXPECT_EQ(AttrToPipe(0x9F), "|15|25");  // the blink bit gives a code that is no colour
  EXPECT_EQ(StripPipe(AttrToPipe(0x4C) + "x"), "x");
}

TEST(StrToInt, Cases) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"07", 7},
      {"-3", -3},
      {"+12", 12},
      {"$F", 15},
      {"%101", 5},
      {"x1F", 31},
      {"X1f", 31},
      {"0x10", 16},
      {"&17", 15},
      {"1a", 0},
      {"", 0},
      {" 7", 7},
      {"\t 7", 7},
      {"7 ", 0},
      {"-", 0},
      {"$", 0},
      {"0x", 0},
      {"0", 0},
      {"%102", 0},
      {"&8", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$100000000", 0},
      {"$0000000000FF", 255},  // leading zeros do not count against the 32 bits
      {"-$F", -15},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, Cases) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(TwoDigits(5), "05");
  EXPECT_EQ(TwoDigits(-5), "-5");
  EXPECT_EQ(TwoDigits(123), "12");
  EXPECT_EQ(TwoDigits(0), "00");
}

TEST(FormatDate, Masks) {
  const DateTime t{2024, 3, 5, 9, 7, 4};
  struct Case {
    const char* mask;
    const char* result;
  };
  const Case cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"hh:II", "09:07"},
      {"YY-MM-DD HH:II:SS", "24-03-05 09:07:04"},
      {"NNN dd", "Mar 05"},
      {"no tokens", "no tokens"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDate(t, c.mask), c.result) << c.mask;
  // A month without a name leaves the name token empty instead of reading past the table.
  EXPECT_EQ(FormatDate(DateTime{2024, 13, 1, 0, 0, 0}, "[NNN]"), "[]");
}

TEST(GetDateTime, FieldsInRange) {
  DateTime t;
  GetDateTime(t);
  EXPECT_GE(t.Year, 2024);
  EXPECT_GE(t.Month, 1);
  EXPECT_LE(t.Month, 12);
  EXPECT_GE(t.Day, 1);
  EXPECT_LE(t.Day, 31);
  EXPECT_LE(t.Hour, 23);
  EXPECT_LE(t.Minute, 59);
  EXPECT_LE(t.Second, 59);
}

}  // namespace
