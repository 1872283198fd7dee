// The screen encoder on its own: cells in, terminal bytes out, no descriptor.
#include "console/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <cctype>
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
  // FromX -1: just after the last column, where the terminal waits to wrap
  // and only CR or an absolute move is relied on.
  struct Row {
    const char* Name;
    int FromX, FromY, ToX, ToY;
    std::string Bytes;
  };
  const Row rows[] = {
      {"home", 5, 5, 0, 0, "\x1b[H"},
      {"row start", 5, 3, 0, 3, "\r"},
      {"forward in the row", 5, 3, 40, 3, "\x1b[35C"},
      {"one cell forward", 5, 3, 6, 3, "\x1b[C"},
      {"back in the row", 40, 3, 37, 3, "\x1b[3D"},
      {"back near the row start: CR and forward", 40, 3, 1, 3, "\r\x1b[C"},
      {"next row start", 5, 3, 0, 4, "\r\n"},
      {"two rows down to the start", 5, 3, 0, 5, "\r\n\n"},
      {"down in the same column", 5, 3, 5, 9, "\x1b[6B"},
      {"up in the same column", 5, 9, 5, 3, "\x1b[6A"},
      {"first column of a far row", 5, 3, 0, 9, "\x1b[10H"},
      {"anywhere", 5, 3, 7, 20, "\x1b[21;8H"},
      {"top row elsewhere", 5, 3, 7, 0, "\x1b[1;8H"},
      {"waiting to wrap: next row by CR LF", -1, 3, 0, 4, "\r\n"},
      {"waiting to wrap: in the row by CR", -1, 3, 4, 3, "\r\x1b[4C"},
      {"waiting to wrap: never by a relative column", -1, 3, 70, 9, "\x1b[10;71H"},
      {"already there", 5, 3, 5, 3, ""},
  };
  for (const Row& r : rows) {
    ScreenEncoder enc;
    std::vector<ScreenCell> sent = Unknown();
    if (r.FromX >= 0) {
      enc.MoveTo(r.FromX, r.FromY);
    } else {
      // A cell written in the last column leaves the terminal waiting to wrap.
      std::vector<ScreenCell> frame = RowOf("", 7);
      frame[79].Char = 'z';
      enc.ComposeRow(r.FromY, frame.data(), sent.data(), 79, 79, 80);
    }
    Take(enc);
    EXPECT_EQ(enc.MoveCost(r.ToX, r.ToY), r.Bytes.size()) << r.Name;
    enc.MoveTo(r.ToX, r.ToY);
    EXPECT_EQ(Take(enc), r.Bytes) << r.Name;
  }
}

TEST(ScreenEncoderMoves, NothingButVt100Moves) {
  // CHA (CSI G), VPA (CSI d), CNL/CPL, HPR and REP are not VT100 and not
  // ANSI.SYS: a BBS terminal may print them. Every move between any two cells
  // uses CUP, CUU/CUD/CUF/CUB, CR or LF only.
  ScreenEncoder enc;
  for (int fy = 0; fy < 25; fy += 3) {
    for (int fx = 0; fx < 80; fx += 7) {
      for (int ty = 0; ty < 25; ty += 2) {
        for (int tx = 0; tx < 80; tx += 5) {
          enc.Forget();
          enc.MoveTo(fx, fy);
          Take(enc);
          enc.MoveTo(tx, ty);
          const std::string out = Take(enc);
          for (std::size_t i = 0; i < out.size(); ++i) {
            const char c = out[i];
            if (c == '\x1b') {
              ASSERT_EQ(out[i + 1], '[') << out;
              std::size_t j = i + 2;
              while (j < out.size() &&
                     (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) {
                ++j;
              }
              ASSERT_LT(j, out.size()) << out;
              ASSERT_NE(std::string("HABCD").find(out[j]), std::string::npos) << out;
              i = j;
            } else {
              ASSERT_TRUE(c == '\r' || c == '\n') << out;
            }
          }
          if (ty < fy || (ty == fy && tx == 0)) {
            EXPECT_EQ(out.find('\n'), std::string::npos) << "no LF going up: " << out;
          }
        }
      }
    }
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
  EXPECT_EQ(Take(enc), "hijP\x1b[49CQ");
  // A gap in other colours is never rewritten.
  frame[61] = sent[61] = ScreenCell{'g', 0x2A};
  frame[62] = ScreenCell{'R', 0x1E};
  frame[63].Char = 'S';
  enc.ComposeRow(2, frame.data(), sent.data(), 62, 63, 80);
  EXPECT_EQ(Take(enc), "\x1b[C\x1b[93;44mR\x1b[37;40mS");
  // A blank gap in the next cell's background: its colours first, then the
  // blank again in them, cheaper than a move over it.
  frame[65] = sent[65] = ScreenCell{' ', 0x40};
  frame[66] = ScreenCell{'T', 0x4F};
  enc.MoveTo(65, 2);
  enc.Sgr(0x07);
  Take(enc);
  enc.ComposeRow(2, frame.data(), sent.data(), 66, 66, 80);
  EXPECT_EQ(Take(enc), "\x1b[97;41m T");
  // A blank written again may have any foreground: only its background shows.
  frame[67] = sent[67] = ScreenCell{' ', 0x40};
  frame[68] = sent[68] = ScreenCell{' ', 0x49};
  frame[69] = ScreenCell{'U', 0x4F};
  enc.ComposeRow(2, frame.data(), sent.data(), 69, 69, 80);
  EXPECT_EQ(Take(enc), "  U");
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
  EXPECT_EQ(Take(enc), "\x1b[0m\x1b[3;21r\x1b[21H\n\n\n");
  // The line feeds left the cursor at the bottom margin, in the first column.
  enc.MoveTo(0, 20);
  EXPECT_EQ(Take(enc), "");
  // The margins stay for the next scroll of the band...
  enc.ScrollUp(2, 20, 1);
  EXPECT_EQ(Take(enc), "\x1b[0m\n");
  // ...and a reset puts the cursor home.
  enc.ResetMargins();
  enc.MoveTo(0, 0);
  enc.Sgr(0x1E);
  EXPECT_EQ(Take(enc), "\x1b[r\x1b[0;93;44m");
  enc.ResetMargins();
  EXPECT_EQ(Take(enc), "") << "nothing to put back";
  // A scroll that uncovers the console's black needs only the background.
  enc.ScrollDown(2, 20, 1, true);
  EXPECT_EQ(Take(enc), "\x1b[40m\x1b[3;21r\r\n\n\x1bM") << "from home, line feeds above the band";
  // Output lost: the margins are not known, so they are set and reset again.
  enc.Forget();
  enc.ScrollDown(2, 20, 1, true);
  enc.ResetMargins();
  EXPECT_EQ(Take(enc), "\x1b[0;37;40m\x1b[3;21r\r\n\n\x1bM\x1b[r");
}

TEST(ScreenEncoderMoves, MovesKeepToTheScrollMargins) {
  // With margins 7 to 22 (rows 6 to 21) set, a line feed on row 21 or a CUD
  // from inside the band past it would not get there: those moves are absolute.
  struct Row {
    const char* Name;
    int FromX, FromY, ToX, ToY;
    std::string Bytes;
  };
  const Row rows[] = {
      {"inside the band: line feeds", 5, 10, 0, 11, "\r\n"},
      {"from the bottom margin down: absolute", 5, 21, 0, 22, "\x1b[23H"},
      {"from the band past its bottom: absolute", 5, 20, 5, 23, "\x1b[24;6H"},
      {"from above into the band: down", 5, 2, 5, 12, "\x1b[10B"},
      {"from below into the band: up", 5, 23, 5, 12, "\x1b[11A"},
      {"from the band above its top: absolute", 5, 10, 5, 2, "\x1b[3;6H"},
      {"below the band: line feeds", 5, 22, 0, 23, "\r\n"},
  };
  for (const Row& r : rows) {
    ScreenEncoder enc;
    enc.ScrollUp(6, 21, 1);
    enc.MoveTo(r.FromX, r.FromY);
    Take(enc);
    enc.MoveTo(r.ToX, r.ToY);
    EXPECT_EQ(Take(enc), r.Bytes) << r.Name;
  }
}

TEST(ScreenEncoderOptions, TheLinuxConsoleNeverGetsTrueColour) {
  ScreenEncoder enc(EncoderOptions{true, true, true});
  EXPECT_FALSE(enc.Options().TrueColor);
  enc.Sgr(0x9E);
  EXPECT_EQ(Take(enc), "\x1b[0;93;44;5m");
}

TEST(ScreenEncoderColours, EachModeNamesThePcColours) {
  // The SGR for a change from light grey on black, in the three colour forms.
  // The 256-colour form uses the cube and grey ramp only, never the reader's
  // own palette (0 to 15); bright backgrounds are indices too, not blink.
  enum Mode { Ansi16, Indexed, Direct };
  struct Row {
    const char* Name;
    Mode Colours;
    uint8_t Attr;
    std::string Sgr;
  };
  const Row rows[] = {
      {"16: bright white", Ansi16, 0x0F, "\x1b[97m"},
      {"16: brown is the dark yellow", Ansi16, 0x06, "\x1b[33m"},
      {"16: bright background", Ansi16, 0x87, "\x1b[100m"},
      {"256: bright white", Indexed, 0x0F, "\x1b[38;5;231m"},
      {"256: brown stays brown", Indexed, 0x06, "\x1b[38;5;130m"},
      {"256: light grey on the ramp", Indexed, 0x17, "\x1b[48;5;19m"},
      {"256: dark grey background", Indexed, 0x87, "\x1b[48;5;240m"},
      {"256: bright white on bright white", Indexed, 0xFF, "\x1b[38;5;231;48;5;231m"},
      {"256: black on blue", Indexed, 0x10, "\x1b[38;5;16;48;5;19m"},
      {"24-bit: brown", Direct, 0x06, "\x1b[38;2;170;85;0m"},
      {"24-bit: bright yellow background", Direct, 0xE7, "\x1b[48;2;255;255;85m"},
  };
  for (const Row& r : rows) {
    EncoderOptions options;
    options.Colours256 = r.Colours == Indexed;
    options.TrueColor = r.Colours == Direct;
    ScreenEncoder enc(options);
    enc.Sgr(0x07);
    Take(enc);
    enc.Sgr(r.Attr);
    EXPECT_EQ(Take(enc), r.Sgr) << r.Name;
  }
}

TEST(ScreenEncoderColours, FirstSgrInFullInEachMode) {
  struct Row {
    bool Indexed, Direct;
    std::string Sgr;
  };
  const Row rows[] = {
      {false, false, "\x1b[0;37;40m"},
      {true, false, "\x1b[0;38;5;248;48;5;16m"},
      {false, true, "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},
      {true, true, "\x1b[0;38;2;170;170;170;48;2;0;0;0m"},  // 24-bit wins
  };
  for (const Row& r : rows) {
    EncoderOptions options;
    options.Colours256 = r.Indexed;
    options.TrueColor = r.Direct;
    ScreenEncoder enc(options);
    enc.Sgr(0x07);
    EXPECT_EQ(Take(enc), r.Sgr);
  }
}

TEST(ScreenEncoderColours, IndexedColoursAreNotForTheLinuxConsoleNorBlink) {
  EncoderOptions options;
  options.Colours256 = true;
  options.LinuxConsole = true;
  ScreenEncoder linux(options);
  EXPECT_FALSE(linux.Options().Colours256);
  linux.Sgr(0x9E);
  EXPECT_EQ(Take(linux), "\x1b[0;93;44;5m");

  // A BBS terminal that has the 256 colours needs no blink for bright backgrounds,
  // and a bright background is erased with like any other.
  options.LinuxConsole = false;
  options.BlinkIsBright = true;
  ScreenEncoder bbs(options);
  EXPECT_FALSE(bbs.Options().BlinkIsBright);
  std::vector<ScreenCell> sent = Unknown();
  const std::vector<ScreenCell> frame = RowOf("", 0xC0);
  bbs.ComposeRow(4, frame.data(), sent.data(), 0, 79, 80);
  EXPECT_EQ(Take(bbs), "\x1b[5H\x1b[0;38;5;248;48;5;203m\x1b[K");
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
