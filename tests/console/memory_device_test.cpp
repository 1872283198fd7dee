#include "console/memory_device.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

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
