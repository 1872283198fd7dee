// The plain-ASCII look-alikes of the code-page-437 glyphs.
#include "console/tables/ascii_glyphs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

using namespace vora;

namespace {

TEST(AsciiLookalike, EveryByteBecomesPrintableAsciiAndAsciiStaysItself) {
  for (int b = 0; b < 256; ++b) {
    const int c = static_cast<unsigned char>(AsciiLookalike(static_cast<uint8_t>(b)));
    EXPECT_GE(c, 32) << b;
    EXPECT_LE(c, 126) << b;
    if (b >= 32 && b <= 126) {
      EXPECT_EQ(c, b);
    }
  }
}

TEST(AsciiLookalike, GlyphsThatCarryArt) {
  const std::pair<int, char> rows[] = {
      // the density ramp: light, medium, dark shade, full block
      {176, '.'},
      {177, ':'},
      {178, '%'},
      {219, '#'},
      // half blocks: lower, upper, left, right
      {220, '_'},
      {223, '"'},
      {221, '|'},
      {222, '|'},
      // lines, single and double
      {196, '-'},
      {179, '|'},
      {205, '='},
      {186, '|'},
      // corners, single and double
      {218, '+'},
      {191, '+'},
      {192, '+'},
      {217, '+'},
      {201, '+'},
      {187, '+'},
      {200, '+'},
      {188, '+'},
      // arrows and triangles keep their direction
      {24, '^'},
      {25, 'v'},
      {26, '>'},
      {27, '<'},
      {16, '>'},
      {17, '<'},
      {30, '^'},
      {31, 'v'},
      // the menus' more-above and more-below marks
      {244, '^'},
      {245, 'v'},
      // bullets and dots
      {7, '*'},
      {249, '.'},
      {250, '.'},
      {254, '#'},
      // accented letters lose the accent
      {128, 'C'},
      {130, 'e'},
      {132, 'a'},
      {142, 'A'},
      {148, 'o'},
      {154, 'U'},
      {164, 'n'},
      {165, 'N'},
      // Greek and mathematical signs
      {225, 'B'},
      {227, 'n'},
      {230, 'u'},
      {236, '8'},
      {240, '='},
      {241, '+'},
      {242, '>'},
      {243, '<'},
      {248, 'o'},
      {253, '2'},
      // the blanks
      {0, ' '},
      {255, ' '},
      {32, ' '},
  };
  for (auto [byte, want] : rows) {
    EXPECT_EQ(AsciiLookalike(static_cast<uint8_t>(byte)), want) << byte;
  }
}

// Every box-drawing glyph (B3 to DA) is a line or a corner, so a frame of any
// style stays a frame; and no shade or block turns into a blank, which would
// open holes in filled art.
TEST(AsciiLookalike, FramesStayClosedAndFillsStayFilled) {
  for (int b = 0xB3; b <= 0xDA; ++b) {
    const char c = AsciiLookalike(static_cast<uint8_t>(b));
    EXPECT_NE(std::string("-|=+").find(c), std::string::npos) << b << " -> " << c;
  }
  std::set<char> ramp;
  for (int b : {176, 177, 178, 219}) ramp.insert(AsciiLookalike(static_cast<uint8_t>(b)));
  EXPECT_EQ(ramp.size(), 4u) << "light, medium, dark and full each their own";
  EXPECT_EQ(ramp.count(' '), 0u);
  for (int b = 220; b <= 223; ++b) EXPECT_NE(AsciiLookalike(static_cast<uint8_t>(b)), ' ') << b;
}

TEST(AsciiLookalike, AccentedLettersBecomeLettersOfTheSameCase) {
  for (int b : {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
                144, 147, 148, 149, 150, 151, 152, 153, 154, 160, 161, 162, 163, 164, 165}) {
    const char c = AsciiLookalike(static_cast<uint8_t>(b));
    ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(c))) << b;
    // Code page 437 puts the capitals at 128, 142-144, 146, 153, 154 and 165.
    const bool capital = b == 128 || (b >= 142 && b <= 144) || b == 153 || b == 154 || b == 165;
    EXPECT_EQ(std::isupper(static_cast<unsigned char>(c)) != 0, capital) << b;
  }
}

}  // namespace
