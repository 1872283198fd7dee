// The terminal device's output fed into libvterm and read back cell by cell:
// what a reader's terminal shows must be the console grid, glyph and colour.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/drivers/m_Output.h"
#include "console/tables/cp437.h"
#include "console/tables/vga_palette.h"
#include "console/terminal/terminal_device.h"

using namespace vora;

namespace {

class Emulator {
 public:
  Emulator(int cols, int rows) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int x, int y) const {
    VTermPos pos{};
    pos.row = y;
    pos.col = x;
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, pos, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

enum class Colours { Ansi16, Indexed256, TrueColor, LinuxConsole };

constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kVga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

std::string Describe(const VTermColor& c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "default";
  if (VTERM_COLOR_IS_INDEXED(&c)) return "index " + std::to_string(c.indexed.idx);
  return "rgb " + std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
         std::to_string(c.rgb.blue);
}

bool IsIndex(const VTermColor& c, int idx) {
  return !VTERM_COLOR_IS_DEFAULT_FG(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c) &&
         VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == idx;
}

bool IsRgb(const VTermColor& c, int pc) {
  return !VTERM_COLOR_IS_DEFAULT_FG(&c) && !VTERM_COLOR_IS_DEFAULT_BG(&c) &&
         VTERM_COLOR_IS_RGB(&c) && c.rgb.red == kVga[pc][0] && c.rgb.green == kVga[pc][1] &&
         c.rgb.blue == kVga[pc][2];
}

int AnsiIndex(int pc) {
  return (pc >= 8 ? 8 : 0) + kPcToAnsi[pc & 7];
}

// Checks that the emulator shows the device's cell: its glyph through the
// cp437 table, its colours in the mode's palette, nothing blinking or bold.
::testing::AssertionResult Shows(const Emulator& emu, const TerminalDevice& dev, int x, int y,
                                 Colours mode) {
  const ScreenCell want = dev.Cell(x, y);
  const auto ch = static_cast<uint8_t>(want.Char);
  const auto attr = static_cast<uint8_t>(want.Attr);
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
  const VTermScreenCell got = emu.Cell(x, y);
  const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
  auto fail = [&](const std::string& what) {
    return ::testing::AssertionFailure()
           << "cell " << x << "," << y << " char " << int(ch) << " attr " << int(attr) << ": "
           << what << " (fg " << Describe(got.fg) << ", bg " << Describe(got.bg) << ", glyph U+"
           << std::hex << static_cast<uint32_t>(shown) << ")";
  };
  if (shown != Cp437Glyph(ch) || got.chars[1] != 0) return fail("wrong glyph");
  // A blank shows no foreground: only its background is seen.
  const bool blank = ch == 0 || ch == 32 || ch == 255;
  if (got.attrs.bold || got.attrs.italic || got.attrs.underline || got.attrs.reverse) {
    return fail("stray attribute");
  }
  switch (mode) {
    case Colours::Ansi16:
      if (!blank && !IsIndex(got.fg, AnsiIndex(fg))) return fail("foreground");
      if (!IsIndex(got.bg, AnsiIndex(bg))) return fail("background");
      if (got.attrs.blink) return fail("blinks");
      break;
    case Colours::Indexed256:
      // The cube and grey-ramp entries nearest the VGA colours, bright
      // backgrounds included, never the emulator's own first 16.
      if (!blank && !IsIndex(got.fg, PcTo256()[fg])) return fail("foreground");
      if (!IsIndex(got.bg, PcTo256()[bg])) return fail("background");
      if (got.attrs.blink) return fail("blinks");
      break;
    case Colours::TrueColor:
      if (!blank && !IsRgb(got.fg, fg)) return fail("foreground");
      if (!IsRgb(got.bg, bg)) return fail("background");
      if (got.attrs.blink) return fail("blinks");
      break;
    case Colours::LinuxConsole:
      // The Linux console shows blink as the bright background.
      if (!blank && !IsIndex(got.fg, AnsiIndex(fg))) return fail("foreground");
      if (!IsIndex(got.bg, kPcToAnsi[bg & 7])) return fail("background");
      if (bool(got.attrs.blink) != (bg >= 8)) return fail("bright background");
      break;
  }
  return ::testing::AssertionSuccess();
}

struct Setup {
  Colours Mode;
  int Rows;
  // The cursor hidden, as the magazine has it outside the input line: the
  // device then leaves it wherever the last cell put it, and every move
  // starts from there.
  bool HiddenCursor = false;
};

std::string Name(const Setup& s) {
  const char* mode = s.Mode == Colours::Ansi16       ? "Ansi16"
                     : s.Mode == Colours::Indexed256 ? "Indexed256"
                     : s.Mode == Colours::TrueColor  ? "TrueColor"
                                                     : "LinuxConsole";
  return std::string(mode) + "Rows" + std::to_string(s.Rows) + (s.HiddenCursor ? "Hidden" : "");
}

class VtermScreen : public ::testing::TestWithParam<Setup> {
 protected:
  VtermScreen() : emu(80, GetParam().Rows), dev(MakeConfig()) {
    if (GetParam().HiddenCursor) dev.SetCursorInfo(25, false);
  }

  // Where the emulator's cursor stands, when it is shown.
  void ExpectCursorAt(int x, int y) {
    if (GetParam().HiddenCursor) return;
    EXPECT_EQ(emu.Cursor().col, x);
    EXPECT_EQ(emu.Cursor().row, y);
  }

  TerminalDevice::Config MakeConfig() {
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.Cols = 80;
    c.Rows = GetParam().Rows;
    c.TrueColor = GetParam().Mode == Colours::TrueColor;
    c.Colours256 = GetParam().Mode == Colours::Indexed256;
    c.LinuxConsole = GetParam().Mode == Colours::LinuxConsole;
    c.Sink = [this](std::string_view s) { emu.Feed(s); };
    return c;
  }

  void ExpectScreenMatches() {
    int failures = 0;
    for (int y = 0; y < dev.BufferHeight() && failures < 5; ++y) {
      for (int x = 0; x < 80 && failures < 5; ++x) {
        const auto r = Shows(emu, dev, x, y, GetParam().Mode);
        if (!r) ++failures;
        EXPECT_TRUE(r);
      }
    }
  }

  Emulator emu;
  TerminalDevice dev;
};

TEST_P(VtermScreen, EveryGlyphInEveryAttribute) {
  ASSERT_EQ(dev.BufferHeight(), GetParam().Rows);
  // Pass 1: cell k holds glyph k mod 256 in attribute 7k mod 256 (all 256 of
  // each within the first 256 cells); pass 2 pairs them differently.
  for (int pass = 0; pass < 2; ++pass) {
    const int rows = dev.BufferHeight();
    std::vector<ScreenCell> cells(static_cast<std::size_t>(80 * rows));
    for (int k = 0; k < 80 * rows; ++k) {
      const int ch = pass == 0 ? k % 256 : (k * 3 + 1) % 256;
      const int attr = pass == 0 ? (k * 7 + k / 256) % 256 : (255 - k % 256);
      cells[static_cast<std::size_t>(k)] = {static_cast<uint16_t>(ch), static_cast<uint16_t>(attr)};
    }
    dev.WriteCells(cells.data(), 80, rows, {0, 0, 79, static_cast<int16_t>(rows - 1)});
    dev.SetCursorPosition(33, 17 + pass);
    dev.Sync();
    ExpectScreenMatches();
    ExpectCursorAt(33, 17 + pass);
  }
}

TEST_P(VtermScreen, BandMovedLineByLineStaysEqual) {
  // The viewer's line moves: a band of text redrawn one row up or down goes
  // out as a scroll of the band; the terminal must show the grid after each.
  std::mt19937 rng(7);
  std::vector<std::vector<ScreenCell>> lines(60);
  for (auto& line : lines) {
    line.assign(80, ScreenCell{' ', 0x07});
    const int n = std::uniform_int_distribution<int>(0, 70)(rng);
    for (int x = 0; x < n; ++x) {
      line[static_cast<std::size_t>(x)] =
          ScreenCell{static_cast<uint16_t>('a' + (x * 7 + n) % 26),
                     static_cast<uint16_t>(x % 9 == 0 ? 0x1E : 0x07)};
    }
  }
  const std::vector<ScreenCell> title(80, ScreenCell{'#', 0x4F});
  dev.WriteCells(title.data(), 80, 1, {0, 0, 79, 0});  // a row above the band that stays
  auto draw = [&](int top) {
    for (int y = 6; y <= 21; ++y) {
      const auto& line = lines[static_cast<std::size_t>(top + y - 6)];
      dev.WriteCells(line.data(), 80, 1, {0, static_cast<int16_t>(y), 79, static_cast<int16_t>(y)});
    }
  };
  int top = 0;
  draw(top);
  dev.Sync();
  for (const int step : {1, 1, 1, -1, 1, -1, -1, 16, 1, -1}) {
    top += step;
    draw(top);
    dev.Sync();
    ExpectScreenMatches();
  }
}

TEST_P(VtermScreen, IncrementalUpdatesStayEqual) {
  // Random writes, fills and scrolls with a send now and then: whatever the
  // diff leaves out or rewrites, the terminal must end up showing the grid.
  std::mt19937 rng(99);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int rows = dev.BufferHeight();
  for (int round = 0; round < 150; ++round) {
    for (int op = pick(1, 6); op > 0; --op) {
      // Few attributes and glyphs, so unchanged neighbours and runs are common.
      const auto attr =
          static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0x07 + 0x10 * pick(0, 1));
      const auto ch = static_cast<uint8_t>(pick(0, 2) == 0 ? pick(0, 255) : 'a' + pick(0, 2));
      switch (pick(0, 4)) {
        case 0:
        case 1: {
          const int w = pick(1, 12), x = pick(0, 79), y = pick(0, rows - 1);
          std::vector<ScreenCell> cells(static_cast<std::size_t>(w), ScreenCell{ch, attr});
          for (auto& c : cells) {
            if (pick(0, 3) == 0) c.Char = static_cast<uint16_t>(pick(0, 255));
          }
          dev.WriteCells(cells.data(), w, 1,
                         {static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y)});
          break;
        }
        case 2:
          dev.FillAttribute(attr, pick(1, 200), pick(0, 79), pick(0, rows - 1));
          break;
        case 3:
          dev.FillCharacter(ch, pick(1, 200), pick(0, 79), pick(0, rows - 1));
          break;
        default: {
          const ConsoleRect window{0, 0, 79, static_cast<int16_t>(rows - 1)};
          dev.ScrollRect(window, window, 0, -1, ScreenCell{32, attr});
          break;
        }
      }
    }
    const int cx = pick(0, 79), cy = pick(0, rows - 1);
    dev.SetCursorPosition(cx, cy);
    dev.Sync();
    ExpectScreenMatches();
    ExpectCursorAt(cx, cy);
    ASSERT_FALSE(HasFailure()) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VtermScreen,
    ::testing::Values(Setup{Colours::Ansi16, 25}, Setup{Colours::Indexed256, 25},
                      Setup{Colours::TrueColor, 25}, Setup{Colours::LinuxConsole, 25},
                      Setup{Colours::Ansi16, 50}, Setup{Colours::Indexed256, 50},
                      Setup{Colours::TrueColor, 50}, Setup{Colours::Ansi16, 25, true},
                      Setup{Colours::Indexed256, 25, true}, Setup{Colours::LinuxConsole, 25, true}),
    [](const auto& row) { return Name(row.param); });

TEST(VtermDrivers, OutputDriverScreenArrivesIntact) {
  Emulator emu(80, 25);
  TerminalDevice::Config c;
  c.TakeOver = false;
  c.Sink = [&](std::string_view s) { emu.Feed(s); };
  TerminalDevice dev(c);
  SetConsoleDevice(&dev);
  {
    TOutput screen(true);
    screen.TextAttr = 0x1E;
    screen.ClearScreen();
    for (int i = 0; i < 30; ++i)
      screen.WriteLine("line " + std::to_string(i) + " \xB0\xB1\xB2\xDB");
    screen.TextAttr = 0xCF;
    screen.WriteXY(70, 3, 0x4E, "clipped at 80");
    dev.Sync();
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) ASSERT_TRUE(Shows(emu, dev, x, y, Colours::Ansi16));
    }
    EXPECT_EQ(emu.Cursor().col, screen.WhereX() - 1);
    EXPECT_EQ(emu.Cursor().row, screen.WhereY() - 1);
  }
  SetConsoleDevice(nullptr);
}

TEST(VtermSizes, SmallTerminalClipsAndNeverWraps) {
  Emulator emu(60, 20);
  TerminalDevice::Config c;
  c.TakeOver = false;
  c.Cols = 60;
  c.Rows = 20;
  c.Sink = [&](std::string_view s) { emu.Feed(s); };
  TerminalDevice dev(c);
  for (int y = 0; y < 25; ++y) {
    std::vector<ScreenCell> row(80);
    for (int x = 0; x < 80; ++x)
      row[static_cast<std::size_t>(x)] = {static_cast<uint16_t>('A' + (x + y) % 26), 0x1F};
    const auto top = static_cast<int16_t>(y);
    dev.WriteCells(row.data(), 80, 1, {0, top, 79, top});
  }
  dev.SetCursorPosition(75, 22);
  dev.Sync();
  // Row 1 on is the grid exactly: an overflow that wrapped would have shifted it.
  for (int y = 1; y < 20; ++y) {
    for (int x = 0; x < 60; ++x) ASSERT_TRUE(Shows(emu, dev, x, y, Colours::Ansi16));
  }
  std::string top;
  for (int x = 0; x < 11; ++x) top += static_cast<char>(emu.Cell(x, 0).chars[0]);
  EXPECT_EQ(top, "Needs 80x25");
  EXPECT_EQ(emu.Cursor().col, 59) << "the cursor is kept on the terminal";
  EXPECT_EQ(emu.Cursor().row, 19);
}

TEST(VtermSizes, LargerTerminalShowsTheScreenTopLeft) {
  Emulator emu(120, 40);
  TerminalDevice::Config c;
  c.TakeOver = false;
  c.Cols = 120;
  c.Rows = 40;
  c.Sink = [&](std::string_view s) { emu.Feed(s); };
  TerminalDevice dev(c);
  EXPECT_EQ(dev.BufferHeight(), 25);
  dev.FillAttribute(0x2A, 80 * 25, 0, 0);
  dev.FillCharacter(0xB1, 80 * 25, 0, 0);
  dev.Sync();
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_TRUE(Shows(emu, dev, x, y, Colours::Ansi16));
  }
  EXPECT_EQ(emu.Cell(80, 0).chars[0], 0u) << "nothing drawn right of column 80";
  EXPECT_EQ(emu.Cell(0, 25).chars[0], 0u) << "nothing drawn below row 25";

  // Scrolling the screen moves only the screen's rows and leaves no colour
  // right of column 80 or below row 25.
  const ConsoleRect window{0, 0, 79, 24};
  for (int i = 0; i < 4; ++i) {
    dev.ScrollRect(window, window, 0, -1, ScreenCell{32, 0x4E});
    const ScreenCell cell{static_cast<uint16_t>('0' + i), 0x4E};
    dev.WriteCells(&cell, 1, 1, {static_cast<int16_t>(i), 24, static_cast<int16_t>(i), 24});
    if (i % 2 == 1) dev.Sync();
  }
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_TRUE(Shows(emu, dev, x, y, Colours::Ansi16));
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = y < 25 ? 80 : 0; x < 120; ++x) {
      const VTermScreenCell cell = emu.Cell(x, y);
      ASSERT_EQ(cell.chars[0], 0u) << x << "," << y;
      ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << x << "," << y << " " << Describe(cell.bg);
    }
  }
}

}  // namespace
