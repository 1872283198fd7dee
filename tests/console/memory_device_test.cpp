#include "console/memory/memory_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

using namespace vora;

namespace {

TEST(MemoryDevice, FillRunsRowMajorAcrossRowEndsAndStopsAtBufferEnd) {
  MemoryDevice dev(3);
  dev.FillCharacter('x', 5, 78, 0);
  dev.FillAttribute(0x1F, 5, 78, 0);
  EXPECT_EQ(dev.Cell(77, 0), (ScreenCell{32, 7}));
  for (int x : {78, 79}) EXPECT_EQ(dev.Cell(x, 0), (ScreenCell{'x', 0x1F}));
  for (int x : {0, 1, 2}) EXPECT_EQ(dev.Cell(x, 1), (ScreenCell{'x', 0x1F}));
  EXPECT_EQ(dev.Cell(3, 1), (ScreenCell{32, 7}));

  dev.FillCharacter('y', 1000, 70, 2);  // runs off the end of the buffer
  EXPECT_EQ(dev.Cell(79, 2).Char, 'y');
  dev.FillCharacter('z', 3, 0, 3);  // start outside the buffer: nothing
  EXPECT_EQ(dev.RowString(2).substr(70), std::string(10, 'y'));
}

TEST(MemoryDevice, WriteCellsClipsToBufferAndBlock) {
  MemoryDevice dev(2);
  std::vector<ScreenCell> block(6, ScreenCell{'a', 2});
  block[1].Char = 'b';
  block[2].Char = 'c';
  // A 3 x 2 block at column 78 of the last row: one row and two columns fit.
  dev.WriteCells(block.data(), 3, 2, ConsoleRect{78, 1, 80, 2});
  EXPECT_EQ(dev.Cell(78, 1).Char, 'a');
  EXPECT_EQ(dev.Cell(79, 1).Char, 'b');
  // A target wider than the block takes only the block's width.
  dev.WriteCells(block.data(), 3, 1, ConsoleRect{0, 0, 10, 0});
  EXPECT_EQ(dev.RowString(0), "abc");
}

struct ScrollCase {
  const char* name;
  ConsoleRect scroll, clip;
  int destX, destY;
  std::vector<std::string> expected;  // the 4 x 4 corner after the scroll
};

class MemoryDeviceScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(MemoryDeviceScroll, MovesCellsInsideClipAndFillsUncoveredSource) {
  const ScrollCase& c = GetParam();
  MemoryDevice dev(4);
  const char* rows[4] = {"abcd", "efgh", "ijkl", "mnop"};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const ScreenCell cell{static_cast<uint16_t>(rows[y][x]), 7};
      dev.WriteCells(&cell, 1, 1,
                     ConsoleRect{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                 static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }
  }
  dev.ScrollRect(c.scroll, c.clip, c.destX, c.destY, ScreenCell{'.', 0x17});
  for (int y = 0; y < 4; ++y) EXPECT_EQ(dev.RowText(y).substr(0, 4), c.expected[y]) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryDeviceScroll,
    ::testing::Values(
        // The output driver's scroll-up: window to one row above itself, clipped to itself.
        ScrollCase{"up", {0, 0, 3, 3}, {0, 0, 3, 3}, 0, -1, {"efgh", "ijkl", "mnop", "...."}},
        ScrollCase{"down", {0, 0, 3, 3}, {0, 0, 3, 3}, 0, 1, {"....", "abcd", "efgh", "ijkl"}},
        ScrollCase{"right", {0, 0, 1, 1}, {0, 0, 79, 3}, 1, 0, {".abd", ".efh", "ijkl", "mnop"}},
        // Only cells inside the clip change, source or destination alike.
        ScrollCase{"clipped", {0, 0, 3, 3}, {0, 2, 3, 3}, 0, -1, {"abcd", "efgh", "mnop", "...."}}),
    [](const auto& p) { return std::string(p.param.name); });

// The grid operations cell by cell, the plainest reading of what they do: the
// device moves and fills whole spans and must come out the same.
class CellModel {
 public:
  explicit CellModel(int rows)
      : rows_(rows), cells_(static_cast<std::size_t>(80 * rows), {32, 7}) {}

  ScreenCell& At(int x, int y) { return cells_[static_cast<std::size_t>(y * 80 + x)]; }

  void WriteCells(const ScreenCell* cells, int width, int height, const ConsoleRect& t) {
    for (int y = std::max<int>(t.Top, 0); y <= t.Bottom && y < rows_ && y - t.Top < height; ++y) {
      for (int x = std::max<int>(t.Left, 0); x <= t.Right && x < 80 && x - t.Left < width; ++x)
        At(x, y) = cells[(y - t.Top) * width + (x - t.Left)];
    }
  }

  void ScrollRect(const ConsoleRect& s, const ConsoleRect& c, int destX, int destY,
                  ScreenCell fill) {
    const int sl = std::max<int>(s.Left, 0), st = std::max<int>(s.Top, 0);
    const int sr = std::min<int>(s.Right, 79), sb = std::min<int>(s.Bottom, rows_ - 1);
    if (sl > sr || st > sb) return;
    auto inClip = [&](int x, int y) {
      return x >= std::max<int>(c.Left, 0) && x <= std::min<int>(c.Right, 79) &&
             y >= std::max<int>(c.Top, 0) && y <= std::min<int>(c.Bottom, rows_ - 1);
    };
    const std::vector<ScreenCell> before = cells_;
    const int dx0 = destX + (sl - s.Left), dy0 = destY + (st - s.Top);
    const int w = sr - sl + 1, h = sb - st + 1;
    for (int y = st; y <= sb; ++y) {
      for (int x = sl; x <= sr; ++x) {
        const bool inDest = x >= dx0 && x < dx0 + w && y >= dy0 && y < dy0 + h;
        if (inClip(x, y) && !inDest) At(x, y) = fill;
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int tx = dx0 + x, ty = dy0 + y;
        if (tx < 0 || tx >= 80 || ty < 0 || ty >= rows_ || !inClip(tx, ty)) continue;
        At(tx, ty) = before[static_cast<std::size_t>((st + y) * 80 + sl + x)];
      }
    }
  }

 private:
  int rows_;
  std::vector<ScreenCell> cells_;
};

TEST(MemoryDevice, SpanOperationsMatchTheCellByCellModel) {
  constexpr int kRows = 25;
  MemoryDevice dev(kRows);
  CellModel model(kRows);
  std::mt19937 rng(16);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto i16 = [](int v) { return static_cast<int16_t>(v); };
  for (int step = 0; step < 4000; ++step) {
    const ScreenCell fill{static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(pick(0, 255))};
    if (step % 3 == 0) {
      const int w = pick(1, 90), h = pick(1, 30);
      std::vector<ScreenCell> block(static_cast<std::size_t>(w * h));
      for (ScreenCell& c : block)
        c = {static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(pick(0, 255))};
      const int l = pick(-85, 85), t = pick(-27, 27);
      const ConsoleRect r{i16(l), i16(t), i16(l + pick(-2, 95)), i16(t + pick(-2, 30))};
      dev.WriteCells(block.data(), w, h, r);
      model.WriteCells(block.data(), w, h, r);
    } else {
      // Rectangles inside, across and outside the grid; destinations in every
      // direction, overlapping the source or not; empty and inverted clips.
      const int l = pick(-5, 84), t = pick(-3, 28);
      const ConsoleRect s{i16(l), i16(t), i16(l + pick(-1, 85)), i16(t + pick(-1, 27))};
      const int cl = pick(-5, 84), ct = pick(-3, 28);
      const ConsoleRect c{i16(cl), i16(ct), i16(cl + pick(-1, 90)), i16(ct + pick(-1, 30))};
      int dx = pick(-90, 90), dy = pick(-28, 28);
      if (step % 5 == 1) {  // the output driver's scroll: up by one, clipped to itself
        dx = s.Left;
        dy = s.Top - 1;
      }
      dev.ScrollRect(s, s.Left % 2 == 0 ? s : c, dx, dy, fill);
      model.ScrollRect(s, s.Left % 2 == 0 ? s : c, dx, dy, fill);
    }
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < 80; ++x)
        ASSERT_EQ(dev.Cell(x, y), model.At(x, y)) << step << ": " << x << "," << y;
    }
  }
}

struct CharCase {
  uint8_t ch;
  uint16_t vk, scan;
  uint32_t state;
};

void PrintTo(const CharCase& c, std::ostream* os) {
  *os << "char " << int(c.ch);
}

class MemoryDevicePushChar : public ::testing::TestWithParam<CharCase> {};

TEST_P(MemoryDevicePushChar, GivesUsKeyboardCodes) {
  const CharCase& c = GetParam();
  MemoryDevice dev;
  dev.PushChar(c.ch);
  InputEvent ev;
  ASSERT_TRUE(dev.ReadInputEvent(ev));
  EXPECT_EQ(ev.Type, InputEventType::Key);
  EXPECT_TRUE(ev.KeyDown);
  EXPECT_EQ(ev.Char, c.ch);
  EXPECT_EQ(ev.VirtualKeyCode, c.vk);
  EXPECT_EQ(ev.VirtualScanCode, c.scan);
  EXPECT_EQ(ev.ControlKeyState, c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MemoryDevicePushChar,
    ::testing::Values(CharCase{'x', 'X', 45, 0}, CharCase{'X', 'X', 45, kShiftPressed},
                      CharCase{'a', 'A', 30, 0}, CharCase{'1', '1', 2, 0},
                      CharCase{'0', '0', 11, 0}, CharCase{'!', '1', 2, kShiftPressed},
                      CharCase{')', '0', 11, kShiftPressed}, CharCase{'-', 0xBD, 12, 0},
                      CharCase{'?', 0xBF, 53, kShiftPressed}, CharCase{' ', 32, 57, 0},
                      CharCase{13, 13, 28, 0}, CharCase{27, 27, 1, 0}, CharCase{8, 8, 14, 0},
                      CharCase{9, 9, 15, 0}, CharCase{1, 'A', 30, kLeftCtrlPressed},
                      CharCase{19, 'S', 31, kLeftCtrlPressed},
                      CharCase{26, 'Z', 44, kLeftCtrlPressed}));

TEST(MemoryDevice, TimedWaitAdvancesClockAndUnlimitedWaitThrowsWhenEmpty) {
  MemoryDevice dev;
  EXPECT_FALSE(dev.WaitInput(60));
  EXPECT_EQ(dev.Clock, 60u);
  EXPECT_THROW(dev.WaitInput(kInfinite), InputExhausted);
  dev.PushChar('a');
  EXPECT_TRUE(dev.WaitInput(kInfinite));
  EXPECT_TRUE(dev.WaitInput(5));
  EXPECT_EQ(dev.Clock, 60u);  // a wait that finds input takes no time
  dev.Sleep(30);
  EXPECT_EQ(dev.TickCount(), 90u);
  EXPECT_EQ(dev.Sleeps, (std::vector<uint32_t>{30}));
}

TEST(MemoryDevice, TimedEventsArriveWhenTheClockReachesThem) {
  MemoryDevice dev;
  dev.PushCharAt(100, 'a');
  dev.PushChar('b');  // queued behind the timed event
  EXPECT_EQ(dev.PendingEvents(), 0u);
  EXPECT_FALSE(dev.WaitInput(60));
  EXPECT_EQ(dev.Clock, 60u);
  EXPECT_TRUE(dev.WaitInput(60));  // ends early, when the key arrives
  EXPECT_EQ(dev.Clock, 100u);
  EXPECT_EQ(dev.PendingEvents(), 2u);
  InputEvent ev;
  ASSERT_TRUE(dev.ReadInputEvent(ev));
  EXPECT_EQ(ev.Char, 'a');

  dev.PushCharAt(500, 'c');
  dev.Sleep(1000);  // sleeping runs the clock past it
  ASSERT_TRUE(dev.ReadInputEvent(ev));
  EXPECT_EQ(ev.Char, 'b');
  EXPECT_EQ(dev.PendingEvents(), 1u);

  dev.PushCharAt(5000, 'd');
  ASSERT_TRUE(dev.ReadInputEvent(ev));
  EXPECT_TRUE(dev.WaitInput(kInfinite));
  EXPECT_EQ(dev.Clock, 5000u);
}

// Keys as (character, Alt held) in the order the device gives them.
std::vector<std::pair<int, bool>> TakeKeys(MemoryDevice& dev) {
  std::vector<std::pair<int, bool>> keys;
  InputEvent ev;
  while (dev.WaitInput(1000)) {
    if (!dev.ReadInputEvent(ev)) break;
    keys.emplace_back(ev.Char != 0 ? ev.Char : -ev.VirtualScanCode,
                      (ev.ControlKeyState & (kLeftAltPressed | kRightAltPressed)) != 0);
  }
  return keys;
}

TEST(MemoryDevice, ScriptedBytesDecodeByTheTimeTheyArrived) {
  // The program sleeps through every arrival and asks only afterwards.
  using Keys = std::vector<std::pair<int, bool>>;
  struct Row {
    std::vector<std::pair<uint64_t, const char*>> Bytes;
    Keys Expected;
  };
  const Row rows[] = {
      {{{100, "\x1b"}, {400, "x"}}, {{27, false}, {'x', false}}},  // typed 300 ms apart
      {{{100, "\x1b"}, {105, "x"}}, {{'x', true}}},                // 5 ms apart: Alt+X
      {{{100, "\x1bx"}}, {{'x', true}}},
      {{{100, "\x1b[A"}, {900, "\xc3\xa9"}}, {{-72, false}, {130, false}}},  // Up, then é
  };
  for (const Row& r : rows) {
    MemoryDevice dev;
    for (const auto& [due, bytes] : r.Bytes) dev.PushBytesAt(due, bytes);
    dev.Sleep(1000);
    EXPECT_EQ(TakeKeys(dev), r.Expected) << r.Bytes.size();
  }
}

TEST(MemoryDevice, LoneEscapeWaitsItsTimeoutAndKeepsItsPlaceInTheScript) {
  MemoryDevice dev;
  dev.PushBytesAt(100, "\x1b");
  dev.PushChar('a');  // an event behind the bytes waits for them
  EXPECT_FALSE(dev.WaitInput(105));
  EXPECT_EQ(dev.PendingEvents(), 0u) << "the escape may still become a sequence";
  EXPECT_TRUE(dev.WaitInput(kInfinite));
  EXPECT_EQ(dev.Clock, 100u + KeyDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(dev.PendingEvents(), 2u);
  EXPECT_EQ(TakeKeys(dev), (std::vector<std::pair<int, bool>>{{27, false}, {'a', false}}));
  EXPECT_THROW(dev.WaitInput(kInfinite), InputExhausted);
}

TEST(MemoryDevice, ClockLimitEndsEndlessPolling) {
  MemoryDevice dev;
  dev.ClockLimit = 1000;
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(dev.WaitInput(60));
  EXPECT_THROW(
      {
        for (;;) dev.WaitInput(60);
      },
      InputExhausted);
  EXPECT_LE(dev.Clock, 1000u);
}

}  // namespace
