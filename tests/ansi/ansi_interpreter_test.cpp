#include "ansi/ansi_interpreter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "tests/support/screen_fixture.h"

using namespace vora;

namespace {

using MemoryConsole = ConsoleTest;

const std::string E = "\x1b";

class Interpreter : public MemoryConsole {
 protected:
  void Feed(const std::string& bytes) {
    for (char c : bytes) ProcessChar(state, c);
  }
  AnsiState state;
};

TEST_F(Interpreter, SelectGraphicRendition) {
  struct Case {
    uint8_t before;
    std::string seq;
    uint8_t after;
  };
  const Case cases[] = {
      {0x1E, E + "[m", 0x07},
      {0x1E, E + "[0m", 0x07},
      {0x12, E + "[1;m", 0x1A},    // an empty last parameter is not applied
      {0x12, E + "[;1m", 0x0F},    // an empty first one counts as 0
      {0x07, E + "[5;40m", 0x07},  // the background change clears blink
      {0x07, E + "[40;5m", 0x87},
      {0x1E, E + "[7m", 0x61},
      {0x9E, E + "[7m", 0xE1},         // blink stays through the swap
      {0x07, E + "[38;5;196m", 0x87},  // only the 5 means something
      {0x0F, E + "[286m", 0x08},       // 286 is 30 in its low byte
      {0x07, E + "[31;44m", 0x14},
      {0x8F, E + "[32m", 0x8A},  // bright and blink kept
      {0x07, E + "[1;31m", 0x0C},
      {0x07, E + "[0;1;5;47m", 0x7F},  // 47 clears the blink that 5 set
      {0x4E, E + "[99m", 0x4E},        // unknown values change nothing
      {0x07, E + "[33;43m", 0x66},     // yellow is brown in PC order
      {0x07, E + "[36;46m", 0x33},
  };
  for (const Case& c : cases) {
    SetAttr(c.before);
    Feed(c.seq);
    EXPECT_EQ(GetAttr(), c.after) << c.seq.substr(1);
    EXPECT_EQ(state.Escape, EscapeState::Text);
    EXPECT_TRUE(state.Params.empty());
  }
  EXPECT_EQ(Row(1), "");  // no sequence drew anything
}

TEST_F(Interpreter, CursorSequences) {
  struct Case {
    uint8_t x, y;
    std::string seq;
    uint8_t wantX, wantY;
  };
  const Case cases[] = {
      {10, 10, E + "[H", 1, 1},      {10, 10, E + "[0;0H", 1, 1},
      {1, 1, E + "[10;20H", 20, 10}, {1, 1, E + "[10;20f", 20, 10},
      {1, 1, E + "[;7H", 7, 1},      {1, 1, E + "[99;99H", 80, 25},
      {1, 1, E + "[256;1H", 1, 25},  // big rows go to the last row, not round to row 1
      {30, 3, E + "[5G", 1, 3},      {4, 2, E + "[3A", 4, 1},
      {4, 9, E + "[A", 4, 8},        {4, 9, E + "[0A", 4, 8},
      {5, 5, E + "[200C", 80, 5},    {5, 5, E + "[C", 6, 5},
      {5, 5, E + "[2D", 3, 5},       {5, 5, E + "[9D", 1, 5},
      {5, 3, E + "[B", 5, 4},        {5, 3, E + "[0B", 5, 4},
      {5, 3, E + "[250B", 5, 25},    {5, 3, E + "[99999999999B", 5, 25},
      {7, 3, E + "[2E", 1, 5},       {7, 3, E + "[E", 1, 4},
      {7, 3, E + "[6n", 7, 3},       {7, 3, E + "[?7h", 7, 3},
      {7, 3, E + "[?25l", 7, 3},     {7, 3, E + "[99999999999A", 7, 1},
  };
  for (const Case& c : cases) {
    GotoXY(c.x, c.y);
    Feed(c.seq);
    EXPECT_EQ(WhereX(), c.wantX) << c.seq.substr(1);
    EXPECT_EQ(WhereY(), c.wantY) << c.seq.substr(1);
  }
  for (int y = 1; y <= 25; ++y) ASSERT_EQ(Row(y), "") << "row " << y;
}

TEST_F(Interpreter, SaveAndRestorePosition) {
  Feed(E + "[7;9H" + E + "[u");
  EXPECT_EQ(WhereX(), 1);  // nothing saved yet: column 1, row 1
  EXPECT_EQ(WhereY(), 1);
  Feed(E + "[5;6H" + E + "[s" + E + "[20;30H" + E + "[u");
  EXPECT_EQ(WhereX(), 6);
  EXPECT_EQ(WhereY(), 5);
}

TEST_F(Interpreter, TextThroughSequences) {
  struct Case {
    std::string bytes;
    const char* row1;
    const char* row2;
    const char* row3;
  };
  const Case cases[] = {
      {E + "[1" + E + "[31m", "[31m", "", ""},  // ESC inside a sequence ends it
      {E + E + "[31m", "[31m", "", ""},
      {E + "[\n31m", "31m", "", ""},  // LF ends the sequence and is swallowed
      {E + "[\r31m", "31m", "", ""},
      {E + "(x", "x", "", ""},      // ESC and the byte after it are dropped
      {E + "[1;2zq", "q", "", ""},  // unknown final byte: dropped
      {"a\r\nb", "a", "b", ""},
      {"a\nb", "a", "b", ""},
      {"a\n\r\nb", "a", "", "b"},
      {"\nx", "", "x", ""},  // a first LF gets its CR
      {std::string("a\0b", 3), "ab", "", ""},
      {"ab\bc", "ac", "", ""},
  };
  for (const Case& c : cases) {
    ClearScreen();
    state = AnsiState{};
    Feed(c.bytes);
    EXPECT_EQ(Row(1), c.row1) << c.bytes;
    EXPECT_EQ(Row(2), c.row2) << c.bytes;
    EXPECT_EQ(Row(3), c.row3) << c.bytes;
    EXPECT_EQ(state.Escape, EscapeState::Text) << c.bytes;
  }
}

TEST_F(Interpreter, FirstLineFeedStartsAtColumnOne) {
  GotoXY(5, 1);
  Feed("\n");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(Interpreter, TabMovesEightColumnsUpToTheEdge) {
  struct Case {
    uint8_t x;
    uint8_t want;
  };
  for (const Case c : {Case{1, 9}, Case{75, 80}, Case{72, 80}, Case{80, 80}}) {
    GotoXY(c.x, 2);
    Feed("\t");
    EXPECT_EQ(WhereX(), c.want) << int{c.x};
  }
  EXPECT_EQ(Row(2), "");
}

TEST_F(Interpreter, EraseToLineEnd) {
  GotoXY(1, 3);
  for (int i = 0; i < 80; ++i) WriteText("#");  // fills row 3, cursor wraps to row 4
  GotoXY(1, 3);
  SetAttr(0x1F);
  Feed(E + "[K");
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(dev.RowText(2), std::string(79, ' ') + "#");
  EXPECT_EQ(At(1, 3).Attr, 0x1F);
  EXPECT_EQ(At(79, 3).Attr, 0x1F);
  EXPECT_EQ(At(80, 3).Attr, 0x07);  // the last cell keeps what it had
  Feed(E + "[K");                   // at column 80 nothing is written
  EXPECT_EQ(WhereX(), 80);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(At(80, 3).Char, '#');
}

TEST_F(Interpreter, ClearSequencesAndFormFeed) {
  for (const std::string& seq : {E + "[2J", E + "[J", E + "[1J", std::string("\f")}) {
    SetAttr(7);
    GotoXY(4, 4);
    WriteText("junk");
    SetAttr(0x30);
    Feed(seq);
    EXPECT_EQ(Row(4), "") << seq;
    EXPECT_EQ(At(5, 4).Attr, 0x30) << seq;
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
  }
}

TEST_F(Interpreter, WriteAnsiTextKeepsColumnOnLineFeedAndLeavesLastChar) {
  state.LastChar = 'q';
  GotoXY(5, 1);
  WriteAnsiText(state, "\n" + E + "[1;31mx");
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(At(5, 2).Char, 'x');
  EXPECT_EQ(At(5, 2).Attr, 0x0C);
  EXPECT_EQ(state.LastChar, 'q');
}

TEST_F(Interpreter, NextParamTakesOneParameter) {
  struct Case {
    const char* params;
    int32_t value;
    const char* rest;
  };
  const Case cases[] = {
      {"", 0, ""},     {"12", 12, ""},    {";5", 0, "5"}, {"?7", 0, "7"},
      {"3;4", 3, "4"}, {"3;;4", 3, ";4"}, {"007", 7, ""}, {"99999999999", 2147483647, ""},
  };
  for (const Case& c : cases) {
    state.Params = c.params;
    EXPECT_EQ(NextParam(state), c.value) << c.params;
    EXPECT_EQ(state.Params, c.rest) << c.params;
  }
}

TEST_F(Interpreter, UnendedSequenceKeepsCollecting) {
  Feed(E + "[" + std::string(10000, '7'));
  EXPECT_EQ(state.Escape, EscapeState::Sequence);
  EXPECT_EQ(state.Params.size(), 10000u);
  Feed("m");  // 7 repeated is a huge number; its low byte is not 7 nor any SGR value
  EXPECT_EQ(state.Escape, EscapeState::Text);
  EXPECT_TRUE(state.Params.empty());
  EXPECT_EQ(Row(1), "");
}

TEST_F(Interpreter, LongParameterListIsAppliedInOrder) {
  // 50 000 parameters: each one applied, the last one wins.
  std::string seq = E + "[";
  for (int i = 0; i < 25000; ++i) seq += "31;44;";
  seq += "32m";
  SetAttr(7);
  Feed(seq);
  EXPECT_EQ(GetAttr(), 0x12);
}

TEST_F(Interpreter, ResetEscapeReturnsToPlainText) {
  Feed(E + "[12;3");
  ResetEscape(state);
  EXPECT_EQ(state.Escape, EscapeState::Text);
  EXPECT_TRUE(state.Params.empty());
  Feed("m");
  EXPECT_EQ(Row(1), "m");
  state.Escape = static_cast<EscapeState>(9);  // a state that cannot happen goes back to plain text
  Feed("z");
  EXPECT_EQ(state.Escape, EscapeState::Text);
  EXPECT_EQ(Row(1), "m");
}

// ProcessChars hands runs of plain text and of parameter characters on in one
// piece; on any bytes it must leave what ProcessChar for each byte leaves: the
// state, the screen model, the cursor, the attribute and the console.
TEST(InterpreterRuns, ProcessCharsLeavesWhatProcessCharForEachByteLeaves) {
  std::mt19937 rng(31);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const std::string kParams = "0123456789;;;?", kFinals = "mmmHJKABCDEFGfsunh[\x1bx";
  static const std::string kControls("\r\n\t\f\b\0\x1b", 7);
  struct Console {
    MemoryDevice dev;
    std::unique_ptr<TOutput> screen;
    std::unique_ptr<TInput> keyboard;
    AnsiState state;
    void Use() { SetConsoleDevice(&dev), SetConsoleObjects(screen.get(), keyboard.get()); }
  };
  Console runs, single;
  for (Console* c : {&runs, &single}) {
    SetConsoleDevice(&c->dev);
    c->screen = std::make_unique<TOutput>(true);
    c->keyboard = std::make_unique<TInput>();
  }
  for (int round = 0; round < 2000; ++round) {
    // Control sequences (some unended, some with unknown final bytes), runs
    // of text, control characters and any bytes at all.
    std::string bytes;
    const int pieces = pick(0, 12);
    for (int p = 0; p < pieces; ++p) {
      const int kind = pick(0, 19);
      if (kind < 7) {
        bytes += "\x1b[";
        const int n = pick(0, 8);
        for (int k = 0; k < n; ++k) bytes += kParams[pick(0, static_cast<int>(kParams.size()) - 1)];
        if (pick(0, 9) != 0) bytes += kFinals[pick(0, static_cast<int>(kFinals.size()) - 1)];
      } else if (kind < 12) {
        const int n = pick(1, 30);
        for (int k = 0; k < n; ++k) bytes += static_cast<char>(pick(32, 255));
      } else if (kind < 15) {
        bytes += kControls[pick(0, static_cast<int>(kControls.size()) - 1)];
      } else {
        bytes += static_cast<char>(pick(0, 255));
      }
    }
    runs.Use();
    ProcessChars(runs.state, bytes.data(), bytes.size());
    single.Use();
    for (char c : bytes) ProcessChar(single.state, c);

    ASSERT_EQ(runs.state.Escape, single.state.Escape) << round;
    ASSERT_EQ(runs.state.Params, single.state.Params) << round;
    ASSERT_EQ(runs.state.SavedX, single.state.SavedX) << round;
    ASSERT_EQ(runs.state.SavedY, single.state.SavedY) << round;
    ASSERT_EQ(runs.state.LastChar, single.state.LastChar) << round;
    ASSERT_EQ(runs.screen->Cursor.X, single.screen->Cursor.X) << round;
    ASSERT_EQ(runs.screen->Cursor.Y, single.screen->Cursor.Y) << round;
    ASSERT_EQ(runs.screen->TextAttr, single.screen->TextAttr) << round;
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(runs.screen->Buffer[i], single.screen->Buffer[i]);
    ASSERT_EQ(runs.dev.CursorX, single.dev.CursorX) << round;
    ASSERT_EQ(runs.dev.CursorY, single.dev.CursorY) << round;
    for (int y = 0; y < 25; ++y) ASSERT_EQ(runs.dev.RowText(y), single.dev.RowText(y)) << round;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) ASSERT_EQ(runs.dev.Cell(x, y), single.dev.Cell(x, y));
    }
  }
  SetConsoleObjects(nullptr, nullptr);
  for (Console* c : {&runs, &single}) {
    c->keyboard.reset();
    c->screen.reset();
  }
  SetConsoleDevice(nullptr);
}

}  // namespace
