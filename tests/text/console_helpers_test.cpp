#include "text/console_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "text/strings.h"

using namespace vora;

namespace {

using ConsoleHelpers = ConsoleTest;

TEST_F(ConsoleHelpers, WritePipeXYColoursAndRestoresCursorAndAttr) {
  GotoXY(3, 2);
  SetAttr(0x1F);
  WritePipeXY(10, 5, 7, "|12ab|17d");
  EXPECT_EQ(Row(5), std::string(9, ' ') + "abd");
  EXPECT_EQ(At(10, 5).Attr, 0x0C);
  EXPECT_EQ(At(11, 5).Attr, 0x0C);
  EXPECT_EQ(At(12, 5).Attr, 0x1C);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(GetAttr(), 0x1F);
}

TEST_F(ConsoleHelpers, PipeCodesAndScreenCodes) {
  struct Case {
    const char* text;
    const char* shown;  // row 1 as the console shows it
    uint8_t lastAttr;   // attribute of the last drawn cell
  };
  const Case cases[] = {
      {"|24x", "|24x", 7},  // 24 is no colour code and no screen code
      {"|99x", "|99x", 7},       {"|-1x", "|-1x", 7},
      {"|ZZ", "|ZZ", 7},          // no code letter: all three are drawn
      {"a|Cxb", "ab", 7},         // a code letter that names no action is consumed
      {"a|PIb", "a|b", 7},        // PI draws the pipe character itself
      {"a|XXb", "a b", 7},        // XX draws one blank
      {"a|zzb", "a|zzb", 7},      // lower-case letters are no code
      {"a||05b", "a|b", 5},       // the second bar starts the code
      {"ab|7", "ab", 7},          // a final bar and one digit is a code
      {"ab|", "ab|", 7},          // a final bar is drawn
      {"|15|17w", "w", 0x1F},     // white on blue
      {"|04x|9y", "x|9y", 0x04},  // |9 not at the end: 9y is no number
  };
  for (const Case& c : cases) {
    SetAttr(7);
    ClearScreen();
    WritePipeXY(1, 1, 7, c.text);
    EXPECT_EQ(Row(1), c.shown) << c.text;
    const std::size_t n = std::string(c.shown).size();
    if (n > 0) {
      EXPECT_EQ(At(static_cast<int>(n), 1).Attr, c.lastAttr) << c.text;
    }
  }
}

TEST_F(ConsoleHelpers, CursorScreenCodes) {
  struct Case {
    uint8_t x, y;
    const char* code;
    uint8_t wantX, wantY;
  };
  const Case cases[] = {
      {10, 3, "[C", 40, 3}, {1, 3, "[L", 1, 3}, {5, 3, "[L", 4, 3}, {80, 3, "[R", 80, 3},
      {5, 3, "[R", 6, 3},   {9, 3, "[S", 1, 3}, {5, 1, "[U", 5, 1}, {5, 3, "[U", 5, 2},
      {5, 25, "[D", 5, 25}, {5, 3, "[D", 5, 4}, {7, 3, "CR", 1, 4},
  };
  for (const Case& c : cases) {
    GotoXY(c.x, c.y);
    ASSERT_TRUE(RunScreenCode(c.code)) << c.code;
    EXPECT_EQ(WhereX(), c.wantX) << c.code;
    EXPECT_EQ(WhereY(), c.wantY) << c.code;
  }
}

TEST_F(ConsoleHelpers, RunScreenCodeAcceptsOnlyCodeLetters) {
  for (const char* code : {"Bz", "CQ", "[?", "XY", "T1"}) EXPECT_TRUE(RunScreenCode(code)) << code;
  for (const char* code : {"ZZ", "a1", "12", " X", "||", "be", ""}) {
    EXPECT_FALSE(RunScreenCode(code)) << code;
  }
}

TEST_F(ConsoleHelpers, ScreenCodesDrawWhatTheyName) {
  WritePipeXY(1, 1, 7, "|OS");
  EXPECT_FALSE(Row(1).empty());
  EXPECT_EQ(Row(1).find('|'), std::string::npos);

  WritePipeXY(1, 2, 7, "|TD");
  const std::string date = Row(2);
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');

  WritePipeXY(1, 3, 7, "|TT");
  const std::string time = Row(3);
  ASSERT_EQ(time.size(), 5u);
  EXPECT_EQ(time[2], ':');
}

TEST_F(ConsoleHelpers, ClearCodesAndSaveRestore) {
  WriteText("keep");
  WritePipeXY(1, 1, 7, "|SS");
  WritePipeXY(1, 1, 7, "|CL");
  EXPECT_EQ(Row(1), "");
  WritePipeXY(1, 1, 7, "|RS");
  EXPECT_EQ(Row(1), "keep");

  GotoXY(1, 1);
  WriteText("abcdef");
  WritePipeXY(3, 1, 0x20, "|CP");
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(At(80, 1).Attr, 0x20);
}

TEST_F(ConsoleHelpers, DelayCodesSleep) {
  WritePipeXY(1, 1, 7, "|DE|DM|DS");
  EXPECT_EQ(dev.Sleeps, (std::vector<uint32_t>{500, 70, 1000}));
}

TEST_F(ConsoleHelpers, BellDrawsNothing) {
  WritePipeXY(1, 1, 7, "|BEx|BE");
  EXPECT_EQ(Row(1), "x");
  EXPECT_EQ(dev.BellCount, 2) << "rung through the console";
}

TEST_F(ConsoleHelpers, PauseCodesReadOneKeyByte) {
  // Up arrow: 0 then 72. PA takes the 0; the 72 is still waiting afterwards.
  dev.PushExtended(72, 0x26, kEnhancedKey);
  WritePipeXY(1, 1, 7, "|PA");
  EXPECT_EQ(ReadKey(), 72);

  dev.PushExtended(72, 0x26, kEnhancedKey);
  GotoXY(1, 2);
  WritePipeXY(1, 2, 7, "|PM");
  EXPECT_EQ(Row(2), PausePrompt);
  EXPECT_EQ(ReadKey(), 72);
}

TEST_F(ConsoleHelpers, ReadKeyGivesExtendedKeysAsTwoBytes) {
  dev.PushExtended(72, 0x26, kEnhancedKey);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
}

TEST_F(ConsoleHelpers, WritePipeHereUsesStartAttrAndKeepsCursor) {
  GotoXY(5, 4);
  SetAttr(0x4E);
  WritePipeHere("ab");
  EXPECT_EQ(At(5, 4).Attr, StartAttr);
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(GetAttr(), 0x4E);
}

TEST_F(ConsoleHelpers, SetTextColorKeepsBackgroundAndBlink) {
  SetAttr(0x9E);
  SetTextColor(12);
  EXPECT_EQ(GetAttr(), 0x9C);
  SetTextColor(0x1F);  // only the low four bits count
  EXPECT_EQ(GetAttr(), 0x9F);
}

TEST_F(ConsoleHelpers, ReadCharAtReadsTheModel) {
  EXPECT_EQ(ReadCharAt(0, 1), ' ');
  EXPECT_EQ(ReadCharAt(81, 1), ' ');
  EXPECT_EQ(ReadCharAt(1, 0), ' ');
  EXPECT_EQ(ReadCharAt(1, 26), ' ');
  for (uint8_t y = 1; y <= 25; ++y) {
    for (uint8_t x = 1; x <= 80; ++x) ASSERT_EQ(ReadCharAt(x, y), '\0');
  }
  GotoXY(80, 24);
  WriteText("Z");
  EXPECT_EQ(ReadCharAt(80, 24), 'Z');
  // Cells drawn with WriteXY reach the console only.
  WriteXY(1, 1, 7, "q");
  EXPECT_EQ(ReadCharAt(1, 1), '\0');
  EXPECT_EQ(At(1, 1).Char, 'q');
  EXPECT_EQ(ReadAttrAt(1, 1), 7);
}

TEST_F(ConsoleHelpers, LineAndCursorRoutines) {
  WriteLine("one");
  WriteText("two");
  NewLine();
  EXPECT_EQ(Row(1), "one");
  EXPECT_EQ(Row(2), "two");
  EXPECT_EQ(WhereY(), 3);
  GotoX(12);
  GotoY(7);
  EXPECT_EQ(WhereX(), 12);
  EXPECT_EQ(WhereY(), 7);
  GotoXY(200, 200);
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 25);
  SetAttr(0x4F);
  ResetTerminal();
  EXPECT_EQ(GetAttr(), 7);
}

}  // namespace
