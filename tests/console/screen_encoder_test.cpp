// The screen encoder on its own: cells in, terminal bytes out, no descriptor.
#include "console/screen_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vora;

namespace {

std::string Take(ScreenEncoder& enc) {
  std::string s;
  s.swap(enc.Out());
  return s;
}

std::vector<ScreenCell> RowOf(const std::string& text, uint16_t attr) {
  std::vector<ScreenCell> row(80, ScreenCell{' ', attr});
  for (std::size_t i = 0; i < text.size() && i < row.size(); ++i) {
    row[i].Char = static_cast<uint8_t>(text[i]);
  }
  return row;
}

std::vector<ScreenCell> Unknown() {
  return std::vector<ScreenCell>(80, ScreenCell{0xFFFF, 0xFFFF});
}

TEST(ScreenEncoderMoves, ShortestFormFromWhereTheTerminalIs) {
  struct Row {
    const char* Name;
    int FromX, FromY, ToX, ToY;
    std::string Bytes;
  };
  const Row rows[] = {
      {"home", 5, 5, 0, 0, "\x1b[H"},
      {"row start", 5, 3, 0, 3, "\r"},
      {"column in the row", 5, 3, 40, 3, "\x1b[41G"},
      {"first column of another row", 5, 3, 0, 9, "\x1b[10H"},
      {"anywhere", 5, 3, 7, 9, "\x1b[10;8H"},
      {"top row elsewhere", 5, 3, 7, 0, "\x1b[1;8H"},
      {"already there", 5, 3, 5, 3, ""},
  };
  for (const Row& r : rows) {
    ScreenEncoder enc;
    enc.MoveTo(r.FromX, r.FromY);
    Take(enc);
    enc.MoveTo(r.ToX, r.ToY);
    EXPECT_EQ(Take(enc), r.Bytes) << r.Name;
  }
}

TEST(ScreenEncoderRows, OnlyChangedCellsGoOutAndShortGapsAreRewritten) {
  ScreenEncoder enc;
  std::vector<ScreenCell> sent = Unknown();
  std::vector<ScreenCell> frame = RowOf("abcdefghij", 7);
  enc.ComposeRow(2, frame.data(), sent.data(), 0, 79, 80);
  const std::string first = Take(enc);
  EXPECT_EQ(first.rfind("\x1b[3H\x1b[0;37;40mabcdefghij", 0), 0u) << first;
  EXPECT_EQ(sent, frame) << "everything sent is remembered";

  // Two cells changed with two unchanged between: rewriting them is cheaper than a move.
  frame[3].Char = 'X';
  frame[6].Char = 'Y';
  enc.MoveTo(0, 0);
  Take(enc);
  enc.ComposeRow(2, frame.data(), sent.data(), 3, 6, 80);
  EXPECT_EQ(Take(enc), "\x1b[3;4HXefY");
  // Three cells past the cursor are rewritten; far apart, a change gets a move of its own.
  frame[10].Char = 'P';
  frame[60].Char = 'Q';
  enc.ComposeRow(2, frame.data(), sent.data(), 10, 60, 80);
  EXPECT_EQ(Take(enc), "hijP\x1b[61GQ");
  // A gap in other colours is never rewritten.
  frame[61] = sent[61] = ScreenCell{'g', 0x2A};
  frame[62] = ScreenCell{'R', 0x1E};
  frame[63].Char = 'S';
  enc.ComposeRow(2, frame.data(), sent.data(), 62, 63, 80);
  EXPECT_EQ(Take(enc), "\x1b[63G\x1b[93;44mR\x1b[37;40mS");
  // Nothing changed, nothing sent, whatever the span says.
  enc.ComposeRow(2, frame.data(), sent.data(), 0, 79, 80);
  EXPECT_EQ(Take(enc), "");
}

TEST(ScreenEncoderRows, ColumnsRightOfTheTerminalStayUnsent) {
  ScreenEncoder enc;
  std::vector<ScreenCell> sent = Unknown();
  const std::vector<ScreenCell> frame = RowOf(std::string(80, 'w'), 7);
  enc.ComposeRow(0, frame.data(), sent.data(), 0, 79, 60);
  const std::string out = Take(enc);
  EXPECT_EQ(out, "\x1b[H\x1b[0;37;40m" + std::string(60, 'w'));
  EXPECT_EQ(sent[59], frame[59]);
  EXPECT_EQ(sent[60].Char, 0xFFFF) << "not sent, still unknown";
}

TEST(ScreenEncoderState, ForgetSendsPositionColourAndCursorInFull) {
  ScreenEncoder enc;
  enc.MoveTo(4, 4);
  enc.Sgr(0x1E);
  enc.ShowCursor(true);
  EXPECT_EQ(Take(enc), "\x1b[5;5H\x1b[0;93;44m") << "the cursor starts visible";
  enc.MoveTo(4, 4);
  enc.Sgr(0x1E);
  EXPECT_EQ(Take(enc), "") << "the terminal is known to be there already";

  enc.Forget();
  enc.MoveTo(4, 4);
  enc.Sgr(0x1E);
  enc.ShowCursor(true);
  EXPECT_EQ(Take(enc), "\x1b[5;5H\x1b[0;93;44m\x1b[?25h");
  enc.Forget();
  enc.ShowCursor(false);
  EXPECT_EQ(Take(enc), "\x1b[?25l");
}

TEST(ScreenEncoderState, ClearAndScrollLeaveTheColoursUnknown) {
  ScreenEncoder enc;
  enc.Sgr(0x1E);
  Take(enc);
  enc.ClearScreen();
  enc.Sgr(0x1E);
  EXPECT_EQ(Take(enc), "\x1b[0m\x1b[2J\x1b[0;93;44m");

  enc.ScrollUp(2, 20, 3);
  EXPECT_EQ(Take(enc), "\x1b[0m\x1b[3;21r\x1b[21H\n\n\n\x1b[r");
  // The margin reset put the cursor home.
  enc.MoveTo(0, 0);
  enc.Sgr(0x1E);
  EXPECT_EQ(Take(enc), "\x1b[0;93;44m");
}

TEST(ScreenEncoderOptions, TheLinuxConsoleNeverGetsTrueColour) {
  ScreenEncoder enc(EncoderOptions{true, true, true});
  EXPECT_FALSE(enc.Options().TrueColor);
  enc.Sgr(0x9E);
  EXPECT_EQ(Take(enc), "\x1b[0;93;44;5m");
}

TEST(ScreenEncoderOptions, BbsTerminalsGetBrightBackgroundsAsBlink) {
  // iCE colours: 40 to 47 with SGR 5 for the bright half, 25 to go back.
  EncoderOptions options;
  options.Utf8 = false;
  options.BlinkIsBright = true;
  ScreenEncoder enc(options);
  enc.Sgr(0xCF);  // white on light red
  EXPECT_EQ(Take(enc), "\x1b[0;97;41;5m");
  enc.Sgr(0x4F);  // white on red
  EXPECT_EQ(Take(enc), "\x1b[41;25m");
}

}  // namespace
