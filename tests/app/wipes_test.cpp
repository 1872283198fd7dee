// The screen wipes: every cell blanked in black, and the next screen starting
// at the top left in the default colour.
#include <set>

#include "app/main_menu.h"
#include "app_fixture.h"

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

}  // namespace
