// The screen wipes: every cell blanked in black, and the next screen starting
// at the top left in the default colour.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ansi/ansi_player.h"

#include "app/wipes.h"
#include "app_fixture.h"

using namespace vora;

namespace {

class WipeTest : public AppTest {
 protected:
  void FillScreen() {
    SetAttr(0x4E);
    for (int i = 0; i < 80 * 25 - 1; ++i) WriteText("#");
    GotoXY(37, 12);
    SetAttr(0x0C);  // the wipe by rows ends with a clear in the current colour
  }
  void ExpectBlack() {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const ScreenCell& c = dev.Cell(x, y);
        ASSERT_TRUE(c.Char == ' ' && (c.Attr & 0x70) == 0) << x << "," << y;
      }
    }
  }
};

TEST_F(WipeTest, EachWipeBlanksTheWholeScreen) {
  for (void (*wipe)() : {WipeColumns, WipeRows, WipeQuarters}) {
    FillScreen();
    wipe();
    ExpectBlack();
  }
}

TEST_F(WipeTest, PausesAreTheWipesOwn) {
  struct Case {
    void (*wipe)();
    std::size_t pauses;
    uint64_t total;
  } cases[] = {{WipeColumns, 2000, 2000}, {WipeRows, 25, 750}, {WipeQuarters, 3, 600}};
  for (const Case& c : cases) {
    dev.Sleeps.clear();
    dev.SleptMs = 0;
    c.wipe();
    EXPECT_EQ(dev.Sleeps.size(), c.pauses);
    EXPECT_EQ(dev.SleptMs, c.total);
  }
}

TEST_F(WipeTest, TransitionPicksEveryWipeAndLeavesCursorHomeInDefaultColour) {
  std::set<std::size_t> seen;
  for (uint64_t tick = 0; tick < 60; ++tick) {
    FillScreen();
    SetAttr(0x1C);  // a background left by a screen that was stopped half-way
    dev.Clock = tick * 7919;
    dev.Sleeps.clear();
    TransitionEffect();
    ExpectBlack();
    EXPECT_EQ(screen->WhereX(), 1);
    EXPECT_EQ(screen->WhereY(), 1);
    EXPECT_EQ(GetAttr(), 7);
    seen.insert(dev.Sleeps.size());
  }
  EXPECT_EQ(seen, (std::set<std::size_t>{3, 25, 2000})) << "all three wipes are drawn";
}

TEST_F(WipeTest, KeysTypedApartDuringAWipeStayApart) {
  // The reader presses ESC and, 300 ms later, X while the menu is wiped: the
  // ESC stops the menu's screen as it starts to draw, and the X is left for
  // the menu. Typed 5 ms apart the two are one key, Alt+X, which the screen
  // takes and ignores.
  char path[] = "/tmp/vora-wipe-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string screenBytes(1500, 'm');
  ASSERT_EQ(write(fd, screenBytes.data(), screenBytes.size()),
            static_cast<ssize_t>(screenBytes.size()));
  close(fd);
  struct Case {
    uint64_t xAfterMs;
    bool drawnWhole;
    std::vector<int> keysLeft;
  } cases[] = {{300, false, {'x'}}, {5, true, {}}};
  for (const Case& c : cases) {
    ClearScreen();
    dev.Clock = 1000;
    dev.PushBytesAt(1100, "\x1b");
    dev.PushBytesAt(1100 + c.xAfterMs, "x");
    WipeQuarters();
    PlayAnsiFile(path, 1000);
    int drawn = 0;
    for (int y = 1; y <= 25; ++y) {
      const std::string row = RowText(y);
      drawn += static_cast<int>(std::count(row.begin(), row.end(), 'm'));
    }
    EXPECT_EQ(drawn == 1500, c.drawnWhole) << c.xAfterMs << ": " << drawn;
    std::vector<int> left;
    while (keyboard->KeyPressed()) left.push_back(ReadKey());
    EXPECT_EQ(left, c.keysLeft) << c.xAfterMs;
  }
  unlink(path);
}

}  // namespace
