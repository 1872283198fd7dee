// The terminal device: the console grid, what it sends when it syncs, input
// through a real file descriptor, and restoring the terminal in a pty on every
// way out.
#include "console/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console/drivers/m_Input.h"
#include "console/memory/memory_device.h"

using namespace vora;

namespace {

// --- a device whose output is captured ---

struct Captured {
  std::string Out;
  TerminalDevice::Config Config(int cols = 80, int rows = 25) {
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.Cols = cols;
    c.Rows = rows;
    c.Sink = [this](std::string_view s) { Out.append(s); };
    return c;
  }
  std::string Take() {
    std::string s;
    s.swap(Out);
    return s;
  }
};

void Put(ConsoleDevice& dev, int x, int y, const std::string& text, uint8_t attr) {
  std::vector<ScreenCell> cells;
  for (char c : text) cells.push_back({static_cast<uint8_t>(c), attr});
  const auto left = static_cast<int16_t>(x), top = static_cast<int16_t>(y);
  dev.WriteCells(cells.data(), static_cast<int>(cells.size()), 1,
                 {left, top, static_cast<int16_t>(x + static_cast<int>(text.size()) - 1), top});
}

void PutCell(ConsoleDevice& dev, int x, int y, uint8_t ch, uint8_t attr) {
  const ScreenCell cell{ch, attr};
  const auto left = static_cast<int16_t>(x), top = static_cast<int16_t>(y);
  dev.WriteCells(&cell, 1, 1, {left, top, left, top});
}

// --- sending only what changed ---

class TerminalDiff : public ::testing::Test {
 protected:
  TerminalDiff() : dev(cap.Config()) {
    dev.Sync();
    cap.Take();
  }
  Captured cap;
  TerminalDevice dev;
};

TEST_F(TerminalDiff, UnchangedScreenSendsNothing) {
  dev.Sync();
  EXPECT_EQ(cap.Take(), "");
  // Writing the very same cells again is no change either.
  Put(dev, 0, 0, std::string(80, ' '), 7);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "");
}

TEST_F(TerminalDiff, OneChangedCellSendsAFewBytes) {
  PutCell(dev, 10, 5, 'X', 7);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "\x1b[6;11HX\x1b[H");
  dev.Sync();
  EXPECT_EQ(cap.Take(), "");
}

TEST_F(TerminalDiff, CursorMovesOnlyWhereNeeded) {
  struct Row {
    const char* Name;
    std::vector<std::pair<int, int>> Cells;  // changed cells (x, y)
    std::string Expected;
  };
  const Row rows[] = {
      {"following cells need no move", {{10, 5}, {11, 5}, {12, 5}}, "\x1b[6;11HXXX\x1b[H"},
      {"same row moves forward", {{10, 5}, {40, 5}}, "\x1b[6;11HX\x1b[29CX\x1b[H"},
      {"a short unchanged gap is written over", {{10, 5}, {12, 5}}, "\x1b[6;11HX X\x1b[H"},
      {"first column needs no column number", {{70, 5}, {0, 5}}, "\x1b[6HX\x1b[69CX\x1b[H"},
      {"after the last column, CR LF to the next row", {{79, 1}, {0, 2}}, "\x1b[2;80HX\r\nX\x1b[H"},
      {"the row below from home, blanks written over; then down by CUD",
       {{3, 1}, {4, 9}},
       "\r\n   X\x1b[8BX\x1b[H"},
      {"home cell, then back to column 1", {{0, 0}}, "X\r"},
  };
  for (const Row& r : rows) {
    for (auto [x, y] : r.Cells) PutCell(dev, x, y, 'X', 7);
    dev.Sync();
    EXPECT_EQ(cap.Take(), r.Expected) << r.Name;
    for (auto [x, y] : r.Cells) PutCell(dev, x, y, ' ', 7);
    dev.Sync();
    cap.Take();
  }
}

TEST_F(TerminalDiff, CursorStandsAtTheDriversCursor) {
  dev.SetCursorPosition(5, 3);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "\x1b[4;6H");
  dev.SetCursorPosition(80, 3);  // outside the buffer: ignored, as the console does
  dev.SetCursorPosition(5, 25);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "");
  PutCell(dev, 6, 3, 'X', 7);
  dev.Sync();
  EXPECT_EQ(cap.Take(), " X\x1b[2D") << "the blank under the cursor costs less than a move";
  dev.SetCursorPosition(0, 3);
  PutCell(dev, 9, 3, 'Y', 7);
  dev.Sync();
  EXPECT_EQ(cap.Take(), " X  Y\r");
}

TEST_F(TerminalDiff, HiddenCursorIsShownAgainWhenAsked) {
  dev.SetCursorInfo(15, false);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "\x1b[?25l");
  dev.SetCursorInfo(15, true);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "\x1b[?25h");
}

TEST(TerminalSgr, SgrHoldsOnlyWhatChanged) {
  struct Row {
    const char* Name;
    bool TrueColor;
    bool Linux;
    uint8_t Attr;
    std::string Sgr;  // after a screen in attribute 7
  };
  const Row rows[] = {
      {"foreground only", false, false, 0x0C, "\x1b[91m"},
      {"background only", false, false, 0x17, "\x1b[44m"},
      {"both", false, false, 0x1E, "\x1b[93;44m"},
      {"brown is yellow's dark form", false, false, 0x06, "\x1b[33m"},
      {"bit 7 is an intense background", false, false, 0x87, "\x1b[100m"},
      {"white on bright white", false, false, 0xFF, "\x1b[97;107m"},
      {"linux: blink gives the bright background", false, true, 0x97, "\x1b[44;5m"},
      {"linux: a dark background", false, true, 0x17, "\x1b[44m"},
      {"truecolor brown", true, false, 0x06, "\x1b[38;2;170;85;0m"},
      {"truecolor intense background", true, false, 0x87, "\x1b[48;2;85;85;85m"},
  };
  for (const Row& r : rows) {
    Captured cap;
    TerminalDevice::Config c = cap.Config();
    c.TrueColor = r.TrueColor;
    c.LinuxConsole = r.Linux;
    TerminalDevice dev(c);
    dev.Sync();
    cap.Take();
    PutCell(dev, 10, 5, 'X', r.Attr);
    dev.Sync();
    EXPECT_EQ(cap.Take(), "\x1b[6;11H" + r.Sgr + "X\x1b[H") << r.Name;
    if (r.Linux) {
      // Leaving the bright background switches blink off again.
      PutCell(dev, 11, 5, 'Y', 0x07);
      dev.Sync();
      const std::string out = cap.Take();
      EXPECT_NE(out.find(r.Attr & 0x80 ? "\x1b[40;25mY" : "\x1b[40mY"), std::string::npos)
          << r.Name << ": " << out;
    }
  }
}

TEST(TerminalGlyphs, CellsInTheTerminalsEncoding) {
  struct Row {
    bool Utf8;
    uint8_t Char;
    std::string Sent;
  };
  const Row rows[] = {
      {true, 'A', "A"},
      {true, 1, "\xe2\x98\xba"},    // smiling face
      {true, 13, "\xe2\x99\xaa"},   // eighth note, not a carriage return
      {true, 27, "\xe2\x86\x90"},   // left arrow, not an escape
      {true, 127, "\xe2\x8c\x82"},  // house
      {true, 130, "\xc3\xa9"},      // e acute
      {true, 219, "\xe2\x96\x88"},  // full block
      {true, 0, " "},
      {true, 255, " "},
      {false, 'A', "A"},
      {false, 200, "\xc8"},  // raw cp437
      {false, 27, "<"},      // a control byte never goes out raw
      {false, 7, "."},
      {false, 155, "c"},  // nor does a C1 control
      {false, 0, " "},
  };
  for (const Row& r : rows) {
    Captured cap;
    TerminalDevice::Config c = cap.Config();
    c.Utf8 = r.Utf8;
    TerminalDevice dev(c);
    // A letter after the cell, so that a blank there is no erase to the row's end.
    PutCell(dev, 11, 5, 'Y', 7);
    dev.Sync();
    cap.Take();
    PutCell(dev, 10, 5, 'Z', 7);
    dev.Sync();
    cap.Take();
    PutCell(dev, 10, 5, r.Char, 7);
    dev.Sync();
    EXPECT_EQ(cap.Take(), "\x1b[6;11H" + r.Sent + "\x1b[H") << int(r.Char) << " utf8 " << r.Utf8;
  }
}

TEST(TerminalSync, ChangesHeldTooLongAreSentWithoutAWait) {
  for (const uint32_t hold : {0u, kInfinite}) {
    Captured cap;
    TerminalDevice::Config c = cap.Config();
    c.MaxHoldMs = hold;
    TerminalDevice dev(c);
    dev.Sync();
    cap.Take();
    for (int pass = 0; pass < 3; ++pass) {
      for (int y = 0; y < 25; ++y)
        Put(dev, 0, y, std::string(80, static_cast<char>('a' + pass)), 7);
    }
    EXPECT_EQ(cap.Out.empty(), hold == kInfinite) << "hold " << hold;
  }
}

TEST(TerminalSync, WindowScrollIsSentAsATerminalScroll) {
  Captured cap;
  TerminalDevice dev(cap.Config(100, 30));
  for (int y = 0; y < 25; ++y) Put(dev, 0, y, std::string(80, static_cast<char>('A' + y)), 0x1E);
  dev.Sync();
  cap.Take();
  // Three lines scroll in, as the screen driver does it.
  const ConsoleRect window{0, 0, 79, 24};
  for (int i = 0; i < 3; ++i) {
    dev.ScrollRect(window, window, 0, -1, ScreenCell{32, 0x1E});
    Put(dev, 0, 24, "new line " + std::to_string(i), 0x1E);
  }
  dev.Sync();
  const std::string out = cap.Take();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[1;25r\x1b[25H\n\n\n", 0), 0u) << out;
  EXPECT_LT(out.size(), 3u * 100) << "only the three uncovered rows are painted";
  EXPECT_NE(out.find("new line 2"), std::string::npos);

  // A scroll of part of the screen is sent as changed cells instead.
  const ConsoleRect part{0, 5, 39, 10};
  dev.ScrollRect(part, part, 0, 4, ScreenCell{32, 7});
  dev.Sync();
  EXPECT_EQ(cap.Take().find("r\x1b["), std::string::npos);
}

TEST(TerminalSync, SleepAndWaitSendFirst) {
  Captured cap;
  TerminalDevice dev(cap.Config());
  dev.Sleep(0);
  EXPECT_FALSE(cap.Take().empty());
  PutCell(dev, 1, 1, 'S', 7);
  dev.Sleep(1);
  // From home: CR LF, the blank at column 1 written over, then the cell.
  EXPECT_EQ(cap.Take(), "\r\n S\x1b[H");
  PutCell(dev, 1, 1, 'W', 7);
  EXPECT_FALSE(dev.WaitInput(0));
  EXPECT_EQ(cap.Take(), "\r\n W\x1b[H");
}

TEST(TerminalSync, BellFollowsWhatIsDrawn) {
  Captured cap;
  TerminalDevice dev(cap.Config());
  dev.Sync();
  cap.Take();
  PutCell(dev, 1, 1, 'B', 7);
  dev.Bell();
  EXPECT_EQ(cap.Take(), "\r\n B\x1b[H\a");
}

// A terminal that stops reading: the write gives up after its wait, and what
// was lost must be sent again once the terminal reads again.
TEST(TerminalSync, WriteThatComesUpShortIsSentAgain) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  const int capacity = fcntl(fds[1], F_GETPIPE_SZ);
  TerminalDevice::Config c;
  c.TakeOver = false;
  c.OutFd = fds[1];
  TerminalDevice dev(c);
  // Every cell in another colour than its neighbour, so a screen is far more than the pipe holds.
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x)
      PutCell(dev, x, y, static_cast<uint8_t>('a' + x % 26), static_cast<uint8_t>(x + y));
  }
  Put(dev, 0, 24, "LAST ROW", 0x1E);
  dev.Sync();  // fills the pipe, waits, gives up
  auto drain = [&] {
    std::string got;
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
    return got;
  };
  const std::string first = drain();
  ASSERT_LE(first.size(), static_cast<std::size_t>(capacity));
  ASSERT_EQ(first.find("LAST ROW"), std::string::npos) << "the end never got there";

  // The terminal reads again, as fast as it is written to.
  std::string second;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 20) > 0) second += drain();
    }
    second += drain();
  });
  dev.Sync();  // nothing changed since, but the terminal never got most of it
  done = true;
  reader.join();
  EXPECT_NE(second.find("LAST ROW"), std::string::npos);
  EXPECT_GT(second.size(), 25u * 80u) << "the whole screen again";
  // Nothing is assumed of the state the cut-off bytes left: colours in full, moves absolute.
  EXPECT_EQ(second.rfind("\x1b[H\x1b[0;", 0), 0u) << second.substr(0, 40);
  dev.Sync();
  EXPECT_EQ(drain(), "") << "once all of it arrived, nothing more";
  close(fds[0]);
  close(fds[1]);
}

// --- the grid: console semantics ---

TEST(TerminalGrid, BufferHeightIs50OnlyForA50RowTerminal) {
  const std::pair<int, int> rows[] = {{24, 25}, {25, 25}, {30, 25}, {49, 25}, {50, 50}, {51, 25}};
  for (auto [termRows, height] : rows) {
    Captured cap;
    TerminalDevice dev(cap.Config(80, termRows));
    EXPECT_EQ(dev.BufferHeight(), height) << termRows;
  }
}

TEST(TerminalGrid, FillsRunAcrossRowEndsAndStopAtTheBufferEnd) {
  Captured cap;
  TerminalDevice dev(cap.Config());
  dev.FillAttribute(0x1F, 10, 75, 3);
  EXPECT_EQ(dev.ReadAttribute(74, 3), 7);
  EXPECT_EQ(dev.ReadAttribute(75, 3), 0x1F);
  EXPECT_EQ(dev.ReadAttribute(79, 3), 0x1F);
  EXPECT_EQ(dev.ReadAttribute(4, 4), 0x1F);
  EXPECT_EQ(dev.ReadAttribute(5, 4), 7);
  dev.FillCharacter('#', 1000, 70, 24);
  EXPECT_EQ(dev.Cell(69, 24).Char, ' ');
  EXPECT_EQ(dev.Cell(79, 24).Char, '#');
  EXPECT_EQ(dev.ReadAttribute(0, 25), 0) << "outside the buffer reads 0";
}

TEST(TerminalGrid, WritesClipAtTheBuffer) {
  Captured cap;
  TerminalDevice dev(cap.Config());
  Put(dev, 77, 24, "abcde", 0x4E);
  EXPECT_EQ(dev.Cell(77, 24).Char, 'a');
  EXPECT_EQ(dev.Cell(79, 24).Char, 'c');
  EXPECT_EQ(dev.Cell(0, 24).Char, ' ') << "a write never wraps";
}

TEST(TerminalGrid, AgreesWithTheMemoryDeviceOnRandomOperations) {
  // Both devices stand for the same console; the same calls must leave the same cells.
  Captured cap;
  TerminalDevice term(cap.Config());
  MemoryDevice mem(25);
  std::mt19937 rng(1234);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int step = 0; step < 2000; ++step) {
    const auto ch = static_cast<uint8_t>(pick(0, 255));
    const auto attr = static_cast<uint8_t>(pick(0, 255));
    switch (pick(0, 3)) {
      case 0: {
        const int w = pick(1, 20), h = pick(1, 4);
        std::vector<ScreenCell> cells(static_cast<std::size_t>(w * h));
        for (auto& c : cells)
          c = {static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(attr)};
        const ConsoleRect r{static_cast<int16_t>(pick(-5, 85)), static_cast<int16_t>(pick(-2, 27)),
                            0, 0};
        const ConsoleRect t{r.Left, r.Top, static_cast<int16_t>(r.Left + w - 1 + pick(-3, 3)),
                            static_cast<int16_t>(r.Top + h - 1 + pick(-1, 1))};
        term.WriteCells(cells.data(), w, h, t);
        mem.WriteCells(cells.data(), w, h, t);
        break;
      }
      case 1: {
        const int n = pick(0, 300), x = pick(-1, 80), y = pick(-1, 25);
        term.FillAttribute(attr, n, x, y);
        mem.FillAttribute(attr, n, x, y);
        term.FillCharacter(ch, n / 2, x, y);
        mem.FillCharacter(ch, n / 2, x, y);
        break;
      }
      default: {
        const auto l = static_cast<int16_t>(pick(-2, 79)), tp = static_cast<int16_t>(pick(-2, 24));
        const ConsoleRect s{l, tp, static_cast<int16_t>(l + pick(0, 40)),
                            static_cast<int16_t>(tp + pick(0, 12))};
        const ConsoleRect clip{static_cast<int16_t>(pick(0, 40)), static_cast<int16_t>(pick(0, 12)),
                               static_cast<int16_t>(pick(40, 82)),
                               static_cast<int16_t>(pick(12, 26))};
        const int dx = pick(-10, 85), dy = pick(-3, 27);
        term.ScrollRect(s, clip, dx, dy, {ch, attr});
        mem.ScrollRect(s, clip, dx, dy, {ch, attr});
        break;
      }
    }
    if (step % 97 == 0) term.Sync();
  }
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(term.Cell(x, y), mem.Cell(x, y)) << x << "," << y;
      ASSERT_EQ(term.ReadAttribute(x, y), mem.ReadAttribute(x, y));
    }
  }
}

// Whole rows moving up inside a clip of the same rows, the screen driver's
// scroll, by one row or more (up to past the whole range), between writes.
TEST(TerminalGrid, WholeRowScrollsAgreeWithTheMemoryDevice) {
  Captured cap;
  TerminalDevice term(cap.Config());
  MemoryDevice mem(25);
  std::mt19937 rng(99);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int step = 0; step < 600; ++step) {
    std::vector<ScreenCell> cells(80);
    for (auto& c : cells) {
      c = {static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(pick(0, 255))};
    }
    const auto row = static_cast<int16_t>(pick(0, 24));
    term.WriteCells(cells.data(), 80, 1, {0, row, 79, row});
    mem.WriteCells(cells.data(), 80, 1, {0, row, 79, row});
    const auto top = static_cast<int16_t>(pick(0, 24));
    const auto bottom = static_cast<int16_t>(pick(top, 24));
    const ConsoleRect range{0, top, 79, bottom};
    const int count = pick(0, 5) == 0 ? pick(1, 30) : 1;
    const ScreenCell fill{static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(pick(0, 255))};
    term.ScrollRect(range, range, 0, top - count, fill);
    mem.ScrollRect(range, range, 0, top - count, fill);
    if (step % 50 == 0) term.Sync();
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(term.Cell(x, y), mem.Cell(x, y)) << step << " " << x << "," << y;
    }
  }
}

TEST(TerminalGrid, GrowingTheBufferGivesFreshRowsAndRepaints) {
  Captured cap;
  TerminalDevice dev(cap.Config(80, 50));
  dev.SetBufferSize(80, 25);
  EXPECT_EQ(dev.BufferHeight(), 25);
  dev.Sync();
  cap.Take();
  dev.SetBufferSize(80, 50);
  EXPECT_EQ(dev.BufferHeight(), 50);
  EXPECT_EQ(dev.Cell(0, 49), (ScreenCell{32, 7}));
  dev.Sync();
  // Cleared first (to the console's blanks, the terminal being 80x50 again).
  EXPECT_EQ(cap.Take().rfind("\x1b[0;37;40m\x1b[2J", 0), 0u) << "rows gone or added: painted again";
}

// --- a terminal too small ---

// The rows (0-based) where bytes put a glyph or an erase, following the
// cursor through the moves the device sends (CUP, CUU/CUD/CUF/CUB, CR, LF).
std::set<int> RowsWritten(const std::string& bytes) {
  std::set<int> rows;
  int y = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      std::string params;
      while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                  bytes[j] == ';' || bytes[j] == '?')) {
        params += bytes[j++];
      }
      if (j >= bytes.size()) break;
      const int n = params.empty() || params[0] == '?' ? 1 : std::max(1, std::atoi(params.c_str()));
      switch (bytes[j]) {
        case 'H':
          y = params.empty() ? 0 : n - 1;
          break;
        case 'A':
          y -= n;
          break;
        case 'B':
          y += n;
          break;
        case 'K':
          rows.insert(y);
          break;
        default:
          break;
      }
      i = j;
    } else if (ch == '\n') {
      ++y;
    } else if (ch >= 0x20 && (ch & 0xC0) != 0x80) {
      rows.insert(y);
    }
  }
  return rows;
}

TEST(SmallTerminal, NoticeUntilAKeyIsPressed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Captured cap;
  TerminalDevice::Config c = cap.Config(60, 20);
  c.InFd = fds[0];
  TerminalDevice dev(c);
  Put(dev, 0, 0, "TOPROW", 7);
  dev.Sync();
  const std::string first = cap.Take();
  EXPECT_TRUE(dev.NoticeShown());
  EXPECT_NE(first.find("Needs 80x25, terminal is 60x20"), std::string::npos);
  EXPECT_EQ(first.find("TOPROW"), std::string::npos);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EXPECT_FALSE(dev.WaitInput(50)) << "the key that answers the notice is not passed on";
  EXPECT_FALSE(dev.NoticeShown());
  dev.Sync();
  EXPECT_NE(cap.Take().find("TOPROW"), std::string::npos);
  close(fds[0]);
  close(fds[1]);
}

TEST(SmallTerminal, NoticeGoesWhenTheTerminalGrowsAndCellsClip) {
  int master, slave;
  winsize ws{};
  ws.ws_col = 60;
  ws.ws_row = 20;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  Captured cap;
  TerminalDevice::Config c = cap.Config();
  c.InFd = slave;  // asked for the window size
  TerminalDevice dev(c);
  EXPECT_EQ(dev.TerminalCols(), 60);
  Put(dev, 55, 3, "0123456789", 7);
  dev.Sync();
  const std::string small = cap.Take();
  EXPECT_TRUE(dev.NoticeShown());
  EXPECT_NE(small.find("01234"), std::string::npos);
  EXPECT_EQ(small.find("012345"), std::string::npos) << "cells past column 60 clipped";
  const std::set<int> rows = RowsWritten(small);
  EXPECT_TRUE(rows.count(19)) << "row 20 painted";
  EXPECT_TRUE(rows.empty() || *rows.rbegin() == 19) << "rows past 20 clipped";

  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  dev.HandleResize();
  EXPECT_FALSE(dev.NoticeShown());
  dev.Sync();
  const std::string grown = cap.Take();
  EXPECT_EQ(grown.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u);
  EXPECT_NE(grown.find("0123456789"), std::string::npos);
  EXPECT_EQ(grown.find("Needs"), std::string::npos);
  close(master);
  close(slave);
}

// --- input through a file descriptor ---

class TerminalInput : public ::testing::Test {
 protected:
  TerminalInput() {
    EXPECT_EQ(pipe(fds), 0);
    TerminalDevice::Config c = cap.Config();
    c.InFd = fds[0];
    dev = std::make_unique<TerminalDevice>(c);
    SetConsoleDevice(dev.get());
  }
  ~TerminalInput() override {
    SetConsoleDevice(nullptr);
    dev.reset();
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
  }
  void Send(const std::string& s) {
    ASSERT_EQ(write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  int fds[2] = {-1, -1};
  Captured cap;
  std::unique_ptr<TerminalDevice> dev;
};

// The telnet layer inside the device: negotiation and NAWS never reach the
// keys, NAWS is a resize, IAC IAC is the byte 255, a 255 sent goes doubled.
class TelnetInput : public ::testing::Test {
 protected:
  TelnetInput() {
    EXPECT_EQ(pipe(fds), 0);
    TerminalDevice::Config c = cap.Config();
    c.InFd = fds[0];
    c.Telnet = true;
    c.Utf8 = false;
    dev = std::make_unique<TerminalDevice>(c);
  }
  ~TelnetInput() override {
    dev.reset();
    close(fds[0]);
    close(fds[1]);
  }
  void Send(const std::string& s) {
    ASSERT_EQ(write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
  }
  std::vector<uint8_t> Keys() {
    std::vector<uint8_t> keys;
    dev->PendingEvents();
    InputEvent ev;
    while (dev->ReadInputEvent(ev)) keys.push_back(ev.Char);
    return keys;
  }
  int fds[2] = {-1, -1};
  Captured cap;
  std::unique_ptr<TerminalDevice> dev;
};

TEST_F(TelnetInput, NawsIsAResizeAndNoKey) {
  dev->Sync();
  cap.Take();
  EXPECT_EQ(dev->TerminalCols(), 80);
  Send(
      std::string("a\xff\xfa\x1f\x00\x64\x00\x28\xff\xf0"
                  "b",
                  11));
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_EQ(dev->TerminalCols(), 100);
  EXPECT_EQ(dev->TerminalRows(), 40);
  // A resize paints everything again, as SIGWINCH does.
  dev->Sync();
  EXPECT_NE(cap.Take().find("\x1b[2J"), std::string::npos);
}

TEST_F(TelnetInput, NegotiationIsAnsweredAndIacIacIsAKey) {
  Send("\xff\xfd\x18\xff\xff");  // DO TERMINAL-TYPE, then the data byte 255
  EXPECT_EQ(Keys(), (std::vector<uint8_t>{255}));
  EXPECT_EQ(cap.Take(), "\xff\xfc\x18");  // WONT TERMINAL-TYPE
}

// The screen never sends 255 (the encoder shows code page 437's no-break
// space as a blank); what a transfer sends through the connection does.
TEST_F(TelnetInput, ByteTwoFiftyFiveGoesOutDoubled) {
  dev->Sync();
  cap.Take();
  ASSERT_TRUE(
      dev->WriteConnection(std::string("a\xff"
                                       "b\xff\xff",
                                       5)));
  EXPECT_EQ(cap.Take(), std::string("a\xff\xff"
                                    "b\xff\xff\xff\xff",
                                    8));
}

TEST_F(TerminalInput, WaitWakesWhenAByteArrives) {
  std::thread writer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Send("\x1b[A");
  });
  const bool got = dev->WaitInput(kInfinite);
  writer.join();
  ASSERT_TRUE(got);
  InputEvent ev;
  ASSERT_TRUE(dev->ReadInputEvent(ev));
  EXPECT_EQ(ev.VirtualScanCode, 72);
  EXPECT_FALSE(dev->ReadInputEvent(ev));
}

TEST_F(TerminalInput, LoneEscArrivesAfterTheTimeout) {
  Send("\x1b");
  ASSERT_TRUE(dev->WaitInput(kInfinite));
  InputEvent ev;
  ASSERT_TRUE(dev->ReadInputEvent(ev));
  EXPECT_EQ(ev.Char, 27);
  EXPECT_EQ(ev.ControlKeyState, 0u);
}

TEST_F(TerminalInput, KeysTypedDuringASleepKeepTheTimeTheyCame) {
  // ESC, and x 150 ms later, while the program sleeps; it asks only after.
  std::thread writer([this] {
    Send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Send("x");
  });
  dev->Sleep(400);
  writer.join();
  TInput keyboard;
  EXPECT_EQ(keyboard.ReadKey(), 27);
  EXPECT_EQ(keyboard.ReadKey(), 'x');
  // Bytes that come together are still one key: Alt+X.
  Send("\x1bx");
  dev->Sleep(50);
  EXPECT_EQ(keyboard.ReadKey(), 0);
  EXPECT_EQ(keyboard.ReadKey(), 45);
  EXPECT_FALSE(keyboard.KeyPressed());
}

TEST_F(TerminalInput, TimedWaitWithoutInputEnds) {
  EXPECT_FALSE(dev->WaitInput(0));
  EXPECT_FALSE(dev->WaitInput(20));
  EXPECT_EQ(dev->PendingEvents(), 0u);
}

TEST_F(TerminalInput, PendingEventsSeesBytesAlreadyThere) {
  Send("ab");
  EXPECT_EQ(dev->PendingEvents(), 2u);
}

TEST_F(TerminalInput, KeysThroughTheKeyboardDriver) {
  TInput keyboard;
  Send("\x1b[21;5~\x1bx\x13\x7f\xc3\xa9\x1b[1;2P");
  const std::vector<int> expected = {0, 103, 0, 45, 19, 8, 130, 0, 84};
  std::vector<int> got;
  for (std::size_t i = 0; i < expected.size(); ++i) got.push_back(keyboard.ReadKey());
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(keyboard.KeyPressed());
}

TEST_F(TerminalInput, HalfASequenceWaitsForTheNextKeyboardObject) {
  Send("\x1b[2");
  {
    TInput first;
    EXPECT_FALSE(first.KeyPressed());
  }
  Send("4~");
  TInput second;
  EXPECT_EQ(second.ReadKey(), 0);
  EXPECT_EQ(second.ReadKey(), 134);
}

// The hang-up handler must end the program; both ways are checked in a child.
int ExitStatusOnHangUp(void (*handler)()) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[1]);
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.InFd = fds[0];
    c.Sink = [](std::string_view) {};
    TerminalDevice dev(c);
    TerminalDevice::SetHangupHandler(handler);
    dev.WaitInput(kInfinite);
    _exit(77);  // never: the wait ends only with input or the program
  }
  close(fds[0]);
  close(fds[1]);  // end of file for the child
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TerminalHangUp, EndOfFileEndsTheProgram) {
  EXPECT_EQ(ExitStatusOnHangUp([] { _exit(42); }), 42);
  EXPECT_EQ(ExitStatusOnHangUp(nullptr), 1) << "default: restore and exit 1";
  EXPECT_EQ(ExitStatusOnHangUp([] {}), 1) << "a handler that returns still ends it";
}

// --- restoring the terminal: the program runs as a job in a pty ---

char g_cleanupPath[256];
void RemoveCleanupFile() {
  unlink(g_cleanupPath);
}

// The job: takes over its terminal, shows READY, and types the key bytes it
// reads at the end. q ends normally, x through exit(), t through terminate.
[[noreturn]] void RunJob() {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  std::unique_ptr<TerminalDevice> dev = TerminalDevice::Open();
  if (!dev) _exit(90);
  TerminalDevice::SetSignalCleanup(RemoveCleanupFile);
  SetConsoleDevice(dev.get());
  Put(*dev, 0, 0, "READY", 0x1E);
  dev->Sync();
  std::string keys = "KEYS:";
  {
    TInput keyboard;
    for (;;) {
      const uint8_t k = keyboard.ReadKey();
      if (k == 'q') break;
      if (k == 'x') {
        Put(*dev, 0, 2, "BYE", 7);  // sent by the exit handler, not here
        std::exit(0);
      }
      if (k == 't') std::terminate();
      if (k == 'f') {
        // Output without end, for a terminal that stops reading it. A write
        // too big for the room left waits while a small one may still fit, so
        // the terminal is first filled a byte at a time (through a description
        // of its own: the non-blocking flag stays off the job's).
        const int filler = open(ttyname(1), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        for (int quiet = 0; filler >= 0 && quiet < 3;) {
          int taken = 0;
          while (write(filler, "~", 1) == 1) ++taken;
          quiet = taken == 0 ? quiet + 1 : 0;
          usleep(20000);
        }
        if (filler >= 0) close(filler);
        for (int i = 0;; ++i) {
          for (int y = 0; y < 25; ++y) Put(*dev, 0, y, std::string(80, i % 2 ? '#' : '.'), 0x1E);
          dev->Sync();
        }
      }
      keys += std::to_string(k) + ",";
    }
  }
  Put(*dev, 0, 2, keys + "END", 7);
  SetConsoleDevice(nullptr);
  dev.reset();
  _exit(0);
}

struct Job {
  int Master = -1;
  int Slave = -1;    // kept open so the terminal's settings can be read after the job
  pid_t Shell = -1;  // session leader standing in for a shell
  pid_t Pid = -1;    // the job itself
  std::string Output;
  termios Before{};

  ~Job() {
    if (Shell > 0) {
      kill(Shell, SIGKILL);
      if (Pid > 0) kill(Pid, SIGKILL);
      waitpid(Shell, nullptr, 0);
    }
    if (Master >= 0) close(Master);
    if (Slave >= 0) close(Slave);
  }

  void Pump(int timeoutMs) {
    pollfd p{Master, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    const ssize_t n = read(Master, buf, sizeof buf);
    if (n > 0) Output.append(buf, static_cast<std::size_t>(n));
  }

  // Reads the job's output until needle appears at or after from; its position or npos.
  std::size_t ReadUntil(const std::string& needle, std::size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      const std::size_t at = Output.find(needle, from);
      if (at != std::string::npos) return at;
      Pump(100);
    }
    return std::string::npos;
  }

  // The job's end as the shell saw it: exit status, or 100 + signal.
  int Wait() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(Shell, &status, WNOHANG) == Shell) {
        Shell = -1;
        for (int i = 0; i < 5; ++i) Pump(10);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      Pump(20);
    }
    return -1;
  }

  bool Stopped() const {
    std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'T';
  }

  termios Now() const {
    termios t{};
    tcgetattr(Slave, &t);
    return t;
  }
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool IsRaw(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (t.c_iflag & (IXON | ICRNL)) == 0 &&
         (t.c_oflag & OPOST) == 0;
}

// Starts RunJob in a fresh pty as the foreground job of its own process group
// (so job-control stops work as under a shell). Returns false on failure.
bool StartJob(Job& job, int cols = 80, int rows = 25) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  if (openpty(&job.Master, &job.Slave, nullptr, nullptr, &ws) != 0) return false;
  tcgetattr(job.Slave, &job.Before);
  int pidPipe[2];
  if (pipe(pidPipe) != 0) return false;
  std::fflush(nullptr);
  job.Shell = fork();
  if (job.Shell == 0) {
    close(job.Master);
    close(pidPipe[0]);
    setsid();
    ioctl(job.Slave, TIOCSCTTY, 0);
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
      for (int i = 0; i < 2000 && tcgetpgrp(job.Slave) != getpid(); ++i) usleep(1000);
      dup2(job.Slave, 0);
      dup2(job.Slave, 1);
      dup2(job.Slave, 2);
      if (job.Slave > 2) close(job.Slave);
      RunJob();
    }
    setpgid(pid, pid);
    tcsetpgrp(job.Slave, pid);
    const ssize_t ignored = write(pidPipe[1], &pid, sizeof pid);
    (void)ignored;
    int status = 0;
    waitpid(pid, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
  }
  close(pidPipe[1]);
  const bool ok = read(pidPipe[0], &job.Pid, sizeof job.Pid) == sizeof job.Pid;
  close(pidPipe[0]);
  fcntl(job.Master, F_SETFL, fcntl(job.Master, F_GETFL) | O_NONBLOCK);
  return ok;
}

const std::string kRestoreBytes = "\x1b[0m\x1b[?25h";

class TerminalRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::snprintf(g_cleanupPath, sizeof g_cleanupPath, "/tmp/vora-term-test-%d-%d", getpid(),
                  counter_++);
    std::ofstream(g_cleanupPath) << "temporary";
    ASSERT_TRUE(StartJob(job));
    ready = job.ReadUntil("READY");
    ASSERT_NE(ready, std::string::npos) << job.Output;
    EXPECT_TRUE(IsRaw(job.Now()));
  }
  void TearDown() override { unlink(g_cleanupPath); }
  bool CleanupFileExists() const { return access(g_cleanupPath, F_OK) == 0; }

  Job job;
  std::size_t ready = 0;
  static inline int counter_ = 0;
};

TEST_F(TerminalRestore, NormalEnd) {
  ASSERT_EQ(write(job.Master, "q", 1), 1);
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
  EXPECT_NE(job.Output.find("KEYS:END"), std::string::npos);
  EXPECT_NE(job.Output.find(kRestoreBytes, ready), std::string::npos);
  EXPECT_EQ(job.Output.find("\x1b[?1049h"), std::string::npos) << "never the alternate screen";
  EXPECT_TRUE(CleanupFileExists()) << "an orderly end leaves the files to shutdown";
  EXPECT_EQ(fcntl(job.Slave, F_GETFL) & O_NONBLOCK, 0) << "the shell's terminal left blocking";
}

TEST_F(TerminalRestore, ExitWithoutDestroyingTheDevice) {
  ASSERT_EQ(write(job.Master, "x", 1), 1);
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
  EXPECT_NE(job.Output.find("BYE", ready), std::string::npos) << "pending output sent at exit";
  EXPECT_NE(job.Output.find(kRestoreBytes, ready), std::string::npos);
}

TEST_F(TerminalRestore, UncaughtExceptionPath) {
  ASSERT_EQ(write(job.Master, "t", 1), 1);
  EXPECT_EQ(job.Wait(), 100 + SIGABRT);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
  EXPECT_FALSE(CleanupFileExists());
}

TEST_F(TerminalRestore, KeysArriveRawNotAsSignalsOrFlowControl) {
  const std::string keys = "\x03\x13\r\x1a\x1c\x11\x1b[A\x1b[21;5~q";
  ASSERT_EQ(write(job.Master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_NE(job.Output.find("KEYS:3,19,13,26,28,17,0,72,0,103,END"), std::string::npos)
      << job.Output.substr(ready);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
}

TEST_F(TerminalRestore, StopAndContinue) {
  ASSERT_EQ(kill(job.Pid, SIGTSTP), 0);
  bool stopped = false;
  for (int i = 0; i < 2000 && !(stopped = job.Stopped()); ++i) job.Pump(10);
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before)) << "restored while stopped";
  const std::size_t mark = job.Output.size();
  ASSERT_EQ(kill(job.Pid, SIGCONT), 0);
  EXPECT_NE(job.ReadUntil("READY", mark), std::string::npos) << "painted again";
  EXPECT_TRUE(IsRaw(job.Now()));
  ASSERT_EQ(write(job.Master, "q", 1), 1);
  EXPECT_EQ(job.Wait(), 0);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
}

TEST_F(TerminalRestore, TerminalGoesAway) {
  close(job.Master);
  job.Master = -1;
  // No busy loop: the job ends (default handler: restore, clean up, status 1).
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    ended = waitpid(job.Shell, &status, WNOHANG) == job.Shell;
    if (!ended) usleep(10000);
  }
  ASSERT_TRUE(ended);
  job.Shell = -1;
  // Status 1 from the hang-up path, or the SIGHUP the kernel may send first.
  EXPECT_TRUE(WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 100 + SIGHUP)
      << WEXITSTATUS(status);
  EXPECT_FALSE(CleanupFileExists());
}

TEST_F(TerminalRestore, SignalWhileTheTerminalStopsReading) {
  // The job writes without end and nobody reads its terminal: once the pty is
  // full it is held in a write. A termination signal still ends it at once,
  // the files gone first, and the terminal's settings are given back even
  // though the terminal takes no more output.
  ASSERT_EQ(write(job.Master, "f", 1), 1);
  // Held in a write for half a second on end: the terminal has taken all it will.
  int heldFor = 0;
  for (int i = 0; i < 2000 && heldFor < 50; ++i) {
    std::ifstream syscall("/proc/" + std::to_string(job.Pid) + "/syscall");
    long number = -1;
    syscall >> number;
    heldFor = number == SYS_write ? heldFor + 1 : 0;
    usleep(10000);
  }
  ASSERT_EQ(heldFor, 50) << "the job never filled its terminal";
  ASSERT_EQ(kill(job.Pid, SIGTERM), 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {  // 5 s, without reading the terminal
    ended = waitpid(job.Shell, &status, WNOHANG) == job.Shell;
    if (!ended) usleep(10000);
  }
  ASSERT_TRUE(ended) << "still running 5 s after SIGTERM";
  job.Shell = -1;
  EXPECT_EQ(WEXITSTATUS(status), 100 + SIGTERM);
  EXPECT_FALSE(CleanupFileExists());
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
  EXPECT_EQ(fcntl(job.Slave, F_GETFL) & O_NONBLOCK, 0);
}

class TerminalRestoreOnSignal : public TerminalRestore,
                                public ::testing::WithParamInterface<int> {};

TEST_P(TerminalRestoreOnSignal, RestoresCleansUpAndDiesOfTheSignal) {
  const int sig = GetParam();
  ASSERT_EQ(kill(job.Pid, sig), 0);
  EXPECT_EQ(job.Wait(), 100 + sig);
  EXPECT_TRUE(SameSettings(job.Now(), job.Before));
  EXPECT_NE(job.Output.find(kRestoreBytes, ready), std::string::npos);
  EXPECT_FALSE(CleanupFileExists());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalRestoreOnSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGSEGV,
                                           SIGABRT),
                         [](const auto& row) { return std::string(sigabbrev_np(row.param)); });

TEST(TerminalResizeRequest, SmallTerminalIsAskedToGrowNeverToShrink) {
  const struct {
    int Cols, Rows;
    const char* Request;
  } rows[] = {{60, 20, "\x1b[8;25;80t"}, {100, 20, "\x1b[8;25;100t"}, {70, 40, "\x1b[8;40;80t"}};
  for (const auto& r : rows) {
    Job job;
    ASSERT_TRUE(StartJob(job, r.Cols, r.Rows));
    EXPECT_NE(job.ReadUntil(r.Request), std::string::npos) << r.Cols << "x" << r.Rows;
    const std::size_t notice = job.ReadUntil("Needs 80x25");
    ASSERT_NE(notice, std::string::npos);
    // Grown to size: the notice goes and the first row comes back.
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(job.Master, TIOCSWINSZ, &ws);
    EXPECT_NE(job.ReadUntil("READY", notice), std::string::npos);
    ASSERT_EQ(write(job.Master, "q", 1), 1);
    EXPECT_EQ(job.Wait(), 0);
  }
  Job big;
  ASSERT_TRUE(StartJob(big, 120, 40));
  ASSERT_NE(big.ReadUntil("READY"), std::string::npos);
  ASSERT_EQ(write(big.Master, "q", 1), 1);
  EXPECT_EQ(big.Wait(), 0);
  EXPECT_EQ(big.Output.find("\x1b[8;"), std::string::npos) << "a large terminal is left alone";
}

// --- fewer bytes for the same screen ---

TEST(TerminalBytes, FirstPaintSendsNoBlanksAndBlankRowEndsAreErased) {
  Captured cap;
  TerminalDevice dev(cap.Config());
  Put(dev, 2, 3, "text", 0x07);
  Put(dev, 0, 4, "blue to the end", 0x1F);
  const std::vector<ScreenCell> blue(65, ScreenCell{' ', 0x1F});
  dev.WriteCells(blue.data(), 65, 1, {15, 4, 79, 4});
  dev.Sync();
  const std::string out = cap.Take();
  // Cleared to the console's blanks, then only the text: no run of spaces.
  EXPECT_EQ(out.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u) << out;
  EXPECT_EQ(out.find("    "), std::string::npos) << out;
  EXPECT_NE(out.find("blue to the end\x1b[K"), std::string::npos) << out;
  EXPECT_LT(out.size(), 60u) << out;
}

TEST(TerminalBytes, ABandMovedByOneRowIsScrolled) {
  Captured cap;
  TerminalDevice dev(cap.Config());
  auto draw = [&](int first) {
    for (int y = 6; y <= 21; ++y) Put(dev, 0, y, "line " + std::to_string(100 + first + y), 0x07);
  };
  draw(0);
  dev.Sync();
  cap.Take();
  draw(1);  // one line down: the text moves up
  dev.Sync();
  const std::string down = cap.Take();
  // In light grey on black already, the scroll needs no colours: the row it
  // uncovers is the console's blank, and only its text goes out.
  EXPECT_EQ(down, "\x1b[7;22r\x1b[22H\nline 122\x1b[H");
  draw(0);  // and back up: the text moves down, in the margins already set
  dev.Sync();
  const std::string up = cap.Take();
  EXPECT_EQ(up, "\x1b[7H\x1bMline 106\x1b[H");
  // The hidden cursor is not moved; the next line down starts where the
  // last one left it (the end of the text on row 7).
  dev.SetCursorInfo(25, false);
  draw(1);
  dev.Sync();
  EXPECT_EQ(cap.Take(), "\x1b[22H\n\x1b[?25lline 122");
  // A resize may have reset the margins: the next line sets them again.
  dev.HandleResize();
  dev.Sync();
  cap.Take();
  draw(2);
  dev.Sync();
  EXPECT_EQ(cap.Take().rfind("\x1b[7;22r\x1b[22H\n", 0), 0u);
  // The terminal is given back with the margins on the whole screen.
  dev.Restore();
  const std::string leaving = cap.Take();
  EXPECT_EQ(leaving.rfind("\x1b[r", 0), 0u) << leaving;
}

// --- colours asked of a connection ---

TEST(ConnectionColours, TheCallersTerminalIsAskedNotTheEnvironment) {
  // A door's environment is the BBS's: TERM says nothing of the caller. A
  // terminal that answers for palette entry 255 gets the 256 colours; one that
  // only reports the cursor keeps the 16 (and blink for bright backgrounds).
  struct Row {
    const char* Name;
    bool Answers;
    bool Bbs;
    std::string Expected;
  };
  const Row rows[] = {
      {"answers: cube colours", true, true, "\x1b[38;5;231;48;5;203m"},
      {"silent: the 16", false, false, "\x1b[97;101m"},
      {"silent BBS terminal: blink for the bright background", false, true, "\x1b[97;41;5m"},
  };
  const char* oldTerm = std::getenv("TERM");
  const std::string savedTerm = oldTerm ? oldTerm : "";
  setenv("TERM", "xterm-256color", 1);
  for (const Row& r : rows) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    std::string seen;
    std::thread caller([&] {
      // The caller's terminal: answers the questions, then takes everything.
      std::string got;
      char buf[4096];
      bool answered = false;
      for (;;) {
        const ssize_t n = read(fds[1], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
        if (!answered && got.find("\x1b[6n") != std::string::npos) {
          answered = true;
          const bool asked = got.find("\x1b]4;255;?") != std::string::npos;
          const std::string reply =
              std::string(asked && r.Answers ? "\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\" : "") +
              "\x1b[25;80R";
          ASSERT_EQ(write(fds[1], reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
        }
      }
      seen = got;
    });
    {
      auto dev = TerminalDevice::OpenConnection(fds[0], fds[0], [&](TerminalDevice::Config& c) {
        c.ProbeEncoding = false;
        c.ProbeSize = false;
        c.Cols = 80;
        c.Rows = 25;
        c.ProbeTimeoutMs = 5000;
        c.BbsTerminal = r.Bbs;
        c.Utf8 = false;
      });
      PutCell(*dev, 3, 3, 'X', 0xCF);
      dev->Sync();
    }
    shutdown(fds[0], SHUT_RDWR);
    caller.join();
    close(fds[0]);
    close(fds[1]);
    EXPECT_NE(seen.find(r.Expected + "X"), std::string::npos) << r.Name << ": " << seen;
  }
  if (oldTerm) {
    setenv("TERM", savedTerm.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

}  // namespace
