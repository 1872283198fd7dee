#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "console/drivers/m_Output.h"
#ifndef _WIN32
#include "console/terminal/terminal_device.h"
#endif
#include "tests/support/screen_fixture.h"

using namespace vora;

namespace {

using MemoryConsoleTest = DeviceTest;

class OutputTest : public MemoryConsoleTest {
 protected:
  OutputTest() : scr(std::make_unique<TOutput>(true)) {}

  const ScreenCell& Model(int x, int y) const { return scr->Buffer[y * 80 + x]; }
  std::string ModelRow(int y) const {
    std::string s;
    for (int x = 0; x < 80; ++x) s += static_cast<char>(Model(x, y).Char ? Model(x, y).Char : ' ');
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  std::unique_ptr<TOutput> scr;
};

TEST(OutputCreate, ResizesOddBufferTo25RowsAndKeeps50) {
  struct Case {
    int height, rows;
  };
  for (const Case c : {Case{25, 25}, Case{50, 50}, Case{30, 25}, Case{10, 25}}) {
    MemoryDevice dev(c.height);
    SetConsoleDevice(&dev);
    dev.WindowRect = {1, 2, 3, 4};  // proves whether SetRows reached the console
    TOutput scr(true);
    EXPECT_EQ(scr.Rows, c.rows) << c.height;
    EXPECT_EQ(dev.Rows(), c.rows) << c.height;
    EXPECT_EQ(scr.Window.Bottom, c.rows - 1);
    EXPECT_EQ(dev.WindowRect.Bottom, c.height == c.rows ? 4 : c.rows - 1) << c.height;
    EXPECT_EQ(dev.CursorSize, 15);
    EXPECT_TRUE(dev.CursorVisible);
    EXPECT_EQ(scr.TextAttr, 7);
    EXPECT_EQ(scr.PipeChar, '|');
    EXPECT_EQ(dev.Cell(79, c.rows - 1), (ScreenCell{32, 7}));
    SetConsoleDevice(nullptr);
  }
}

TEST_F(OutputTest, GotoXYClampsToWindow) {
  struct Case {
    uint8_t x, y, wantX, wantY;
  };
  for (const Case c :
       {Case{0, 0, 1, 1}, Case{200, 200, 80, 25}, Case{40, 12, 40, 12}, Case{81, 26, 80, 25}}) {
    scr->GotoXY(c.x, c.y);
    EXPECT_EQ(scr->WhereX(), c.wantX);
    EXPECT_EQ(scr->WhereY(), c.wantY);
    EXPECT_EQ(dev.CursorX, c.wantX - 1);
    EXPECT_EQ(dev.CursorY, c.wantY - 1);
  }
}

// 80 characters from column 1, then CR LF: where the cursor ends and whether the
// screen scrolled (the marker on row 12 moved up).
TEST_F(OutputTest, FullRowWrapsScrollsOrPendsByRow) {
  struct Case {
    uint8_t row;
    uint8_t afterX, afterY;  // after the 80 characters
    uint8_t crlfX, crlfY;    // after a following CR LF
    bool scrolled;
  };
  for (const Case c :
       {Case{1, 1, 2, 1, 3, false}, Case{24, 81, 24, 1, 25, false}, Case{25, 1, 25, 1, 25, true}}) {
    scr->ClearScreen();
    scr->GotoXY(1, 12);
    scr->WriteChar('M');
    scr->GotoXY(1, c.row);
    scr->WriteText(std::string(80, 'x'));
    EXPECT_EQ(scr->WhereX(), c.afterX) << int(c.row);
    EXPECT_EQ(scr->WhereY(), c.afterY) << int(c.row);
    const bool scrolled = dev.Cell(0, 11).Char != 'M';
    EXPECT_EQ(scrolled, c.scrolled) << int(c.row);
    EXPECT_EQ(Model(0, 11).Char != 'M', c.scrolled) << int(c.row);
    if (c.row != 25) {
      scr->WriteText("\r\n");
      EXPECT_EQ(scr->WhereX(), c.crlfX) << int(c.row);
      EXPECT_EQ(scr->WhereY(), c.crlfY) << int(c.row);
      EXPECT_EQ(dev.Cell(0, 11).Char, 'M') << "CR LF must not scroll, row " << int(c.row);
    } else {
      EXPECT_EQ(dev.Cell(0, 10).Char, 'M');
      EXPECT_EQ(dev.RowString(23), std::string(80, 'x'));
      EXPECT_EQ(dev.RowString(24), "");
    }
  }
}

TEST_F(OutputTest, PendingWrapCharactersReachOnlyTheModel) {
  scr->GotoXY(1, 24);
  scr->WriteText(std::string(80, 'x'));
  ASSERT_EQ(scr->WhereX(), 81);
  const int consoleX = dev.CursorX;
  scr->WriteChar('A');  // lands in the model's next cell, the console shows nothing
  EXPECT_EQ(Model(0, 24).Char, 'A');
  EXPECT_EQ(dev.Cell(0, 24).Char, ' ');
  EXPECT_EQ(consoleX, 79);  // the pending wrap did not move the console cursor
  EXPECT_EQ(scr->WhereX(), 1);
  EXPECT_EQ(scr->WhereY(), 25);
  scr->WriteChar('B');  // overwrites that same model cell, now on screen too
  EXPECT_EQ(Model(0, 24).Char, 'B');
  EXPECT_EQ(dev.Cell(0, 24).Char, 'B');
  EXPECT_EQ(dev.RowString(23), std::string(80, 'x'));  // no scroll
}

TEST_F(OutputTest, LineFeedInPendingWrapKeepsColumnAndDropsPastModelEnd) {
  dev.SetBufferSize(80, 50);
  scr->SetRows(50);
  scr->GotoXY(1, 49);
  scr->WriteText(std::string(80, 'x'));
  ASSERT_EQ(scr->WhereX(), 81);
  scr->WriteChar(10);
  EXPECT_EQ(scr->WhereX(), 81);
  EXPECT_EQ(scr->WhereY(), 50);
  scr->WriteChar('Z');  // no next cell in the model: dropped, and the screen scrolls
  EXPECT_EQ(scr->WhereX(), 1);
  EXPECT_EQ(scr->WhereY(), 50);
  EXPECT_EQ(dev.RowString(47), std::string(80, 'x'));
}

TEST_F(OutputTest, ControlCharacters) {
  scr->GotoXY(1, 25);
  scr->WriteText("ab");
  scr->WriteChar(10);  // LF on the bottom row scrolls and keeps the column
  EXPECT_EQ(dev.RowString(23), "ab");
  EXPECT_EQ(scr->WhereX(), 3);
  EXPECT_EQ(scr->WhereY(), 25);
  EXPECT_EQ(dev.CursorX, 2);
  scr->WriteChar(13);  // CR: the console cursor stays until the next print
  EXPECT_EQ(scr->WhereX(), 1);
  EXPECT_EQ(dev.CursorX, 2);
  scr->WriteChar(8);  // backspace at column 1 does nothing
  EXPECT_EQ(scr->WhereX(), 1);
  scr->WriteText("cd\b");  // backspace never erases
  EXPECT_EQ(scr->WhereX(), 2);
  EXPECT_EQ(dev.RowString(24), "cd");
  scr->WriteChar(7);  // other controls are glyphs
  EXPECT_EQ(dev.Cell(1, 24).Char, 7);
}

TEST_F(OutputTest, ClearScreenBlanksConsoleInTextAttrAndZeroesModel) {
  scr->WriteText("hello");
  scr->Buffer[3999] = {'q', 7};  // rows beyond the window are zeroed too
  scr->TextAttr = 0x17;
  scr->ClearScreen();
  for (int y : {0, 24}) {
    for (int x : {0, 79}) EXPECT_EQ(dev.Cell(x, y), (ScreenCell{32, 0x17}));
  }
  for (const ScreenCell& c : scr->Buffer) ASSERT_EQ(c, ScreenCell{});
  EXPECT_EQ(scr->WhereX(), 1);
  EXPECT_EQ(scr->WhereY(), 1);

  ScreenImage img;
  scr->SaveScreen(img);
  scr->RestoreScreen(img);
  EXPECT_EQ(dev.Cell(0, 0), ScreenCell{});  // zero cells paint black on black
  EXPECT_EQ(dev.Cell(79, 24), ScreenCell{});
}

TEST_F(OutputTest, ClearEolBlanksToWindowEdge) {
  scr->GotoXY(70, 3);
  scr->WriteText(std::string(12, 'x'));
  scr->TextAttr = 0x1E;
  scr->GotoXY(75, 3);
  scr->ClearEol();
  EXPECT_EQ(scr->WhereX(), 75);
  EXPECT_EQ(dev.Cell(73, 2).Char, 'x');
  for (int x = 74; x < 80; ++x) {
    EXPECT_EQ(dev.Cell(x, 2), (ScreenCell{32, 0x1E}));
    EXPECT_EQ(Model(x, 2), (ScreenCell{32, 0x1E}));
  }
  EXPECT_EQ(Model(0, 3).Char, 'x');  // the next row is untouched

  // In the pending-wrap state there is nothing to clear.
  scr->GotoXY(1, 24);
  scr->WriteText(std::string(80, 'y'));
  scr->ClearEol();
  EXPECT_EQ(dev.RowString(23), std::string(80, 'y'));
  EXPECT_EQ(Model(0, 24), ScreenCell{});
}

TEST_F(OutputTest, WriteXYClipsAtColumn80AndTouchesOnlyTheConsole) {
  scr->GotoXY(10, 10);
  scr->TextAttr = 0x21;
  scr->WriteXY(78, 5, 0x4F, "abcde");
  EXPECT_EQ(dev.RowString(4).substr(77), "abc");
  EXPECT_EQ(dev.Cell(77, 4), (ScreenCell{'a', 0x4F}));
  EXPECT_EQ(dev.Cell(0, 5).Char, ' ');  // nothing wrapped into the next row
  EXPECT_EQ(Model(77, 4), ScreenCell{});
  EXPECT_EQ(scr->WhereX(), 10);
  EXPECT_EQ(scr->WhereY(), 10);
  EXPECT_EQ(scr->TextAttr, 0x21);
  EXPECT_EQ(scr->ReadAttrAt(78, 5), 0x4F);  // the console is read, not the model

  scr->WriteXY(81, 6, 0x4F, "zz");  // wholly outside: nothing
  scr->WriteXY(1, 6, 0x4F, "");
  EXPECT_EQ(dev.RowString(5), "");
}

TEST_F(OutputTest, SaveAndRestoreScreen) {
  scr->GotoXY(5, 3);
  scr->TextAttr = 0x1F;
  scr->WriteText("saved");
  ScreenImage img;
  scr->SaveScreen(img);
  EXPECT_EQ(img.CursorX, 10);
  EXPECT_EQ(img.CursorY, 3);
  EXPECT_EQ(img.Attr, 0x1F);
  EXPECT_EQ(img.Left, 1);
  EXPECT_EQ(img.Right, 80);
  EXPECT_EQ(img.Top, 1);
  EXPECT_EQ(img.Bottom, 25);
  EXPECT_EQ(img.Cells[2 * 80 + 4], (ScreenCell{'s', 0x1F}));

  scr->TextAttr = 7;
  scr->ClearScreen();
  scr->WriteText("after");
  scr->RestoreScreen(img);
  EXPECT_EQ(dev.RowString(2), "    saved");
  EXPECT_EQ(dev.RowString(0), "");  // zero cells
  EXPECT_EQ(scr->WhereX(), 10);
  EXPECT_EQ(scr->WhereY(), 3);
  EXPECT_EQ(scr->TextAttr, 0x1F);
  // The model keeps what it had before the restore.
  EXPECT_EQ(ModelRow(0), "after");
  EXPECT_EQ(Model(4, 2), ScreenCell{});
}

TEST_F(OutputTest, RestoreWithModelPutsTheRectangleOnBothAndNothingElse) {
  scr->WriteText("model row");
  ScreenImage img;
  scr->SaveScreen(img);
  img.Cells[3 * 80 + 10] = ScreenCell{'F', 0x1E};
  img.Cells[3 * 80 + 11] = ScreenCell{'G', 0x1E};
  img.Cells[5 * 80 + 0] = ScreenCell{'Z', 7};  // outside the rectangle below
  scr->WriteXY(1, 1, 0x4F, "console only");
  img.Left = 11;
  img.Right = 12;
  img.Top = img.Bottom = 4;
  scr->RestoreScreenWithModel(img);
  EXPECT_EQ(dev.RowString(3), "          FG");
  EXPECT_EQ(ModelRow(3), "          FG");
  EXPECT_EQ(dev.Cell(10, 3).Attr, 0x1E);
  EXPECT_EQ(dev.RowString(0), "console only") << "cells outside the rectangle stay";
  EXPECT_EQ(ModelRow(0), "model row");
  EXPECT_EQ(ModelRow(5), "");

  // The whole screen, as SaveScreen takes it: console and model both.
  scr->SaveScreen(img);
  scr->ClearScreen();
  scr->RestoreScreenWithModel(img);
  EXPECT_EQ(ModelRow(3), "          FG");
  EXPECT_EQ(dev.RowString(0), "model row");
  // In the ASCII mode the console shows look-alikes and the model keeps the bytes.
  scr->AsciiGlyphs = true;
  img.Cells[7 * 80 + 2] = ScreenCell{0xDB, 7};
  img.Left = img.Right = 3;
  img.Top = img.Bottom = 8;
  scr->RestoreScreenWithModel(img);
  EXPECT_EQ(dev.Cell(2, 7).Char, '#');
  EXPECT_EQ(Model(2, 7).Char, 0xDB);
  scr->AsciiGlyphs = false;
  // A rectangle past the model's 25 rows and 80 columns is cut to them.
  img.Left = 70;
  img.Right = 200;
  img.Top = 20;
  img.Bottom = 60;
  scr->RestoreScreenWithModel(img);
  EXPECT_EQ(scr->WhereX(), img.CursorX);
}

TEST_F(OutputTest, SaveScreenOn50RowsKeepsOnly25) {
  dev.SetBufferSize(80, 50);
  scr->SetRows(50);
  scr->GotoXY(1, 30);
  scr->WriteText("row30");
  scr->GotoXY(1, 25);
  scr->WriteText("row25");
  ScreenImage img;
  scr->SaveScreen(img);
  EXPECT_EQ(img.Cells[24 * 80].Char, 'r');
  EXPECT_EQ(img.Cells[29 * 80], ScreenCell{});
  scr->ClearScreen();
  scr->WriteXY(1, 30, 7, "keep");
  scr->RestoreScreen(img);
  EXPECT_EQ(dev.RowString(24), "row25");
  EXPECT_EQ(dev.RowString(29), "keep");  // rows 26 to 50 are not painted
}

TEST_F(OutputTest, RestoreClampsCursorAndCopesWithMalformedRectangle) {
  ScreenImage img;
  img.CursorX = 200;
  img.CursorY = 0;
  img.Attr = 0x31;
  img.Left = 1;
  img.Right = 80;
  img.Top = 1;
  img.Bottom = 255;  // more rows than the image holds: only its 50 are painted
  img.Cells[0] = {'k', 0x31};
  scr->RestoreScreen(img);
  EXPECT_EQ(dev.Cell(0, 0), (ScreenCell{'k', 0x31}));
  EXPECT_EQ(scr->WhereX(), 80);
  EXPECT_EQ(scr->WhereY(), 1);
  EXPECT_EQ(scr->TextAttr, 0x31);
}

struct PipeCase {
  const char* text;
  uint8_t startAttr;
  const char* shown;
  std::vector<uint8_t> attrs;  // attribute of each shown character
  uint8_t endAttr;
};

void PrintTo(const PipeCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class WritePipeTest : public OutputTest, public ::testing::WithParamInterface<PipeCase> {};

TEST_P(WritePipeTest, ColourCodesChangeTextAttr) {
  const PipeCase& c = GetParam();
  scr->TextAttr = c.startAttr;
  scr->WritePipe(c.text);
  EXPECT_EQ(dev.RowString(0), c.shown) << c.text;
  for (std::size_t i = 0; i < c.attrs.size(); ++i) {
    EXPECT_EQ(dev.Cell(static_cast<int>(i), 0).Attr, c.attrs[i]) << c.text << " at " << i;
  }
  EXPECT_EQ(scr->TextAttr, c.endAttr) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, WritePipeTest,
    ::testing::Values(PipeCase{"|14ab|17c", 0x47, "abc", {0x4E, 0x4E, 0x1E}, 0x1E},
                      PipeCase{"|15|17x", 0x87, "x", {0x1F}, 0x1F},   // blink cleared
                      PipeCase{"a|5", 0x07, "a", {0x07}, 0x05},       // one digit at the end
                      PipeCase{"a|0", 0x07, "a|0", {7, 7, 7}, 0x07},  // but not 0
                      PipeCase{"|00a", 0x17, "a", {0x10}, 0x10},
                      PipeCase{"|99a|", 0x07, "|99a|", {7, 7, 7, 7, 7}, 0x07},
                      PipeCase{"|24a", 0x07, "|24a", {7, 7, 7, 7}, 0x07},
                      PipeCase{"|x", 0x07, "|x", {7, 7}, 0x07},
                      PipeCase{"| 4a", 0x07, "a", {0x04}, 0x04},  // read as a number: 4
                      PipeCase{"|23a", 0x0C, "a", {0x7C}, 0x7C}));

TEST_F(OutputTest, WriteLineCutsLineEndAt255Bytes) {
  struct Case {
    std::size_t len;
    uint8_t wantX, wantY;
  };
  // From row 1: 254 bytes = rows 1 to 3 and 14 columns of row 4, then CR (no LF).
  for (const Case c : {Case{10, 1, 2}, Case{254, 1, 4}, Case{255, 16, 4}}) {
    scr->ClearScreen();
    scr->WriteLine(std::string(c.len, 'w'));
    EXPECT_EQ(scr->WhereX(), c.wantX) << c.len;
    EXPECT_EQ(scr->WhereY(), c.wantY) << c.len;
  }
}

TEST_F(OutputTest, SetRows) {
  dev.WindowRect = {1, 2, 3, 4};
  scr->SetRows(40);
  scr->SetRows(25);
  EXPECT_EQ(dev.WindowRect.Left, 1);  // neither call reached the console
  EXPECT_EQ(scr->Rows, 25);

  scr->SetRows(50);
  EXPECT_EQ(scr->Rows, 50);
  EXPECT_EQ(dev.Rows(), 50);
  EXPECT_EQ(dev.WindowRect.Bottom, 49);
  EXPECT_EQ(scr->Window.Bottom, 49);
  scr->GotoXY(1, 200);
  EXPECT_EQ(scr->WhereY(), 50);
}

TEST_F(OutputTest, ScrollUpMovesWholeModelAndZeroesWindowBottom) {
  scr->Buffer[49 * 80] = {'e', 7};
  scr->GotoXY(1, 2);
  scr->WriteChar('b');
  scr->ScrollUp();
  EXPECT_EQ(Model(0, 0).Char, 'b');
  EXPECT_EQ(dev.Cell(0, 0).Char, 'b');
  EXPECT_EQ(Model(0, 48).Char, 'e');
  EXPECT_EQ(Model(0, 49).Char, 'e');  // row 50 keeps its old contents
  EXPECT_EQ(Model(0, 24), ScreenCell{});
  EXPECT_EQ(dev.Cell(0, 24), (ScreenCell{32, 7}));
}

TEST(OutputInactive, WritesOnlyTheModelButRestoreReachesConsole) {
  MemoryDevice dev;
  SetConsoleDevice(&dev);
  dev.FillCharacter('#', 2000, 0, 0);
  TOutput scr(false);
  EXPECT_EQ(dev.Cell(0, 0).Char, '#');  // the clear did not reach the console
  scr.WriteText("abc");
  scr.WriteXY(1, 2, 7, "xyz");
  scr.GotoXY(5, 5);
  scr.ScrollUp();
  EXPECT_EQ(dev.RowString(0), std::string(80, '#'));
  EXPECT_EQ(dev.RowString(1), std::string(80, '#'));
  EXPECT_EQ(dev.CursorX, 0);
  EXPECT_EQ(scr.Buffer[0], ScreenCell{});  // scrolled away in the model

  ScreenImage img;
  img.Cells[0] = {'R', 7};
  img.Left = 1;
  img.Right = 80;
  img.Top = 1;
  img.Bottom = 1;
  scr.RestoreScreen(img);
  EXPECT_EQ(dev.Cell(0, 0).Char, 'R');
  SetConsoleDevice(nullptr);
}

// Texts of plain characters with CR, LF and BS among them, some long enough
// to wrap and scroll.
std::string RandomText(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string text;
  const int length = pick(0, 3) == 0 ? pick(0, 400) : pick(0, 40);
  for (int i = 0; i < length; ++i) {
    const int kind = pick(0, 19);
    if (kind == 0) {
      text += '\r';
    } else if (kind == 1) {
      text += '\n';
    } else if (kind == 2) {
      text += '\b';
    } else {
      text += static_cast<char>(pick(0, 255));
    }
  }
  return text;
}

// WriteText sends a run of characters with fewer console calls than WriteChar
// for each byte; the model, the cursor and the console must end up the same,
// also where the console refuses cursor moves (a buffer smaller than the
// window) and for an inactive screen.
TEST(OutputWriteText, LeavesWhatWriteCharForEachByteLeaves) {
  std::mt19937 rng(20261220);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    const int rows = pick(0, 1) == 0 ? 25 : 50;
    const bool active = pick(0, 7) != 0;
    MemoryDevice byText(rows), byChar(rows);
    SetConsoleDevice(&byText);
    TOutput text(active);
    SetConsoleDevice(&byChar);
    TOutput chars(active);
    if (pick(0, 5) == 0) {
      const int smaller = pick(1, rows - 1);  // the device alone shrinks
      byText.SetBufferSize(80, smaller);
      byChar.SetBufferSize(80, smaller);
    }
    for (int write = 0; write < 8; ++write) {
      const auto x = static_cast<uint8_t>(pick(1, 80)), y = static_cast<uint8_t>(pick(1, rows));
      const auto attr = static_cast<uint8_t>(pick(0, 255));
      const std::string bytes = RandomText(rng);
      for (TOutput* scr : {&text, &chars}) {
        scr->GotoXY(x, y);
        scr->TextAttr = attr;
      }
      text.WriteText(bytes);
      for (char c : bytes) chars.WriteChar(static_cast<uint8_t>(c));

      ASSERT_EQ(text.Cursor.X, chars.Cursor.X) << round << "/" << write;
      ASSERT_EQ(text.Cursor.Y, chars.Cursor.Y) << round << "/" << write;
      for (int i = 0; i < 4000; ++i)
        ASSERT_EQ(text.Buffer[i], chars.Buffer[i]) << round << " " << i;
      ASSERT_EQ(byText.CursorX, byChar.CursorX) << round << "/" << write;
      ASSERT_EQ(byText.CursorY, byChar.CursorY) << round << "/" << write;
      for (int cy = 0; cy < byText.Rows(); ++cy) {
        for (int cx = 0; cx < 80; ++cx) {
          ASSERT_EQ(byText.Cell(cx, cy), byChar.Cell(cx, cy)) << round << " " << cx << "," << cy;
        }
      }
    }
    SetConsoleDevice(nullptr);
  }
}

#ifndef _WIN32
// The same on the terminal device: the grid and the bytes it sends.
TEST(OutputWriteText, TerminalSendsWhatWriteCharForEachByteMakesItSend) {
  std::mt19937 rng(777);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string sentByText, sentByChar;
  auto config = [](std::string& out) {
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.MaxHoldMs = kInfinite;  // sent only when asked, so both send at the same points
    c.Sink = [&out](std::string_view s) { out.append(s); };
    return c;
  };
  TerminalDevice byText(config(sentByText)), byChar(config(sentByChar));
  SetConsoleDevice(&byText);
  TOutput text(true);
  SetConsoleDevice(&byChar);
  TOutput chars(true);
  for (int write = 0; write < 400; ++write) {
    const auto x = static_cast<uint8_t>(pick(1, 80)), y = static_cast<uint8_t>(pick(1, 25));
    const auto attr = static_cast<uint8_t>(pick(0, 255));
    const std::string bytes = RandomText(rng);
    for (TOutput* scr : {&text, &chars}) {
      scr->GotoXY(x, y);
      scr->TextAttr = attr;
    }
    text.WriteText(bytes);
    for (char c : bytes) chars.WriteChar(static_cast<uint8_t>(c));
    if (pick(0, 3) == 0) {
      byText.Sync();
      byChar.Sync();
      ASSERT_EQ(sentByText, sentByChar) << write;
    }
    for (int cy = 0; cy < 25; ++cy) {
      for (int cx = 0; cx < 80; ++cx) ASSERT_EQ(byText.Cell(cx, cy), byChar.Cell(cx, cy)) << write;
    }
  }
  byText.Sync();
  byChar.Sync();
  EXPECT_EQ(sentByText, sentByChar);
  EXPECT_FALSE(sentByText.empty());
  SetConsoleDevice(nullptr);
}
#endif

// --- ASCII mode: the console gets look-alikes, the model keeps the bytes ---

// Every way a cell leaves the driver, with the mode on: the console shows the
// look-alikes, the model (and so ReadCharAt, SaveScreen) the real bytes.
TEST_F(OutputTest, AsciiModeSendsLookalikesAndKeepsTheModelsBytes) {
  const std::string art = "\xDB\xB2\xB1\xB0\xDC\xDF\xC9\xCD\xBB \x82t\x82";  // art, then "ete"
  const std::string shown = "#%:._\"+=+ ete";
  struct Way {
    const char* name;
    void (*draw)(TOutput&, const std::string&);
    bool model;  // whether the way writes the model too
  };
  const Way ways[] = {
      {"WriteText", [](TOutput& s, const std::string& t) { s.WriteText(t); }, true},
      {"WriteChar",
       [](TOutput& s, const std::string& t) {
         for (char c : t) s.WriteChar(static_cast<uint8_t>(c));
       },
       true},
      {"WritePipe", [](TOutput& s, const std::string& t) { s.WritePipe(t); }, true},
      {"WriteXY", [](TOutput& s, const std::string& t) { s.WriteXY(3, 4, 0x1E, t); }, false},
  };
  for (const Way& way : ways) {
    scr->AsciiGlyphs = false;
    scr->ClearScreen();
    scr->AsciiGlyphs = true;
    scr->GotoXY(3, 4);
    scr->TextAttr = 0x1E;
    way.draw(*scr, art);
    EXPECT_EQ(dev.RowText(3).substr(2, shown.size()), shown) << way.name;
    for (std::size_t i = 0; i < art.size(); ++i) {
      EXPECT_EQ(dev.Cell(2 + static_cast<int>(i), 3).Attr, 0x1E) << way.name << i;
      const uint16_t want = way.model ? static_cast<uint8_t>(art[i]) : 0;
      EXPECT_EQ(Model(2 + static_cast<int>(i), 3).Char, want) << way.name << i;
    }
  }
  // A restored image is painted in look-alikes too; the image keeps its bytes.
  scr->AsciiGlyphs = false;
  scr->ClearScreen();
  scr->WriteText(art);
  ScreenImage img;
  scr->SaveScreen(img);
  scr->ClearScreen();
  scr->AsciiGlyphs = true;
  scr->RestoreScreen(img);
  EXPECT_EQ(dev.RowText(0).substr(0, shown.size()), shown);
  EXPECT_EQ(img.Cells[0].Char, 0xDB);
  EXPECT_EQ(dev.Cell(40, 0).Char, ' ') << "the image's zero cells go as blanks";
  EXPECT_EQ(Model(0, 0).Char, 0) << "a restore leaves the model as it was";
}

TEST_F(OutputTest, AsciiModeChangesOnlyWhatIsDrawnAfterIt) {
  scr->WriteText("\xDB\xDB");
  scr->AsciiGlyphs = true;
  EXPECT_EQ(dev.Cell(0, 0).Char, 0xDB) << "cells on the console stay as they were drawn";
  scr->GotoXY(2, 1);
  scr->WriteText("\xDB");
  EXPECT_EQ(dev.Cell(0, 0).Char, 0xDB);
  EXPECT_EQ(dev.Cell(1, 0).Char, '#');
  scr->AsciiGlyphs = false;
  scr->GotoXY(1, 2);
  scr->WriteText("\xDB");
  EXPECT_EQ(dev.Cell(0, 1).Char, 0xDB) << "off again: the real glyphs";
  // The blanks of a clear, a scroll and a clear to the end of the row stay blanks.
  scr->AsciiGlyphs = true;
  scr->TextAttr = 0x40;
  scr->ClearScreen();
  scr->GotoXY(70, 25);
  scr->WriteText("\xB0\r\n");
  scr->GotoXY(75, 3);
  scr->ClearEol();
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      const ScreenCell& c = dev.Cell(x, y);
      ASSERT_EQ(c.Char, (y == 23 && x == 69) ? '.' : ' ') << x << "," << y;
      ASSERT_EQ(c.Attr, 0x40) << x << "," << y;
    }
  }
  EXPECT_EQ(Model(69, 23).Char, 0xB0);
}

}  // namespace
