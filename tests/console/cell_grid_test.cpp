// The cell grid: what its operations report as touched covers every cell they
// changed (the terminal device sends only those), and scrolls that a terminal
// can do itself are recognised as such.
#include "console/terminal/cell_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace vora;

namespace {

struct Recorder final : RowObserver {
  std::vector<std::vector<bool>> Touched;
  explicit Recorder(int rows) : Touched(static_cast<std::size_t>(rows), std::vector<bool>(80)) {}
  void RowTouched(int y, int x0, int x1) override {
    ASSERT_GE(y, 0);
    ASSERT_LT(y, static_cast<int>(Touched.size()));
    ASSERT_LE(0, x0);
    ASSERT_LE(x0, x1);
    ASSERT_LT(x1, 80);
    for (int x = x0; x <= x1; ++x) Touched[static_cast<std::size_t>(y)][x] = true;
  }
};

std::vector<ScreenCell> Snapshot(const CellGrid& g) {
  std::vector<ScreenCell> v;
  for (int y = 0; y < g.Rows(); ++y) v.insert(v.end(), g.Row(y), g.Row(y) + 80);
  return v;
}

TEST(CellGridTouched, EveryChangedCellIsReported) {
  std::mt19937 rng(12);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  CellGrid grid(25);
  for (int i = 0; i < 3000; ++i) {
    const std::vector<ScreenCell> before = Snapshot(grid);
    Recorder rec(25);
    const auto cell = ScreenCell{static_cast<uint16_t>(pick(0, 255)), static_cast<uint16_t>(i)};
    auto rect = [&] {
      const int l = pick(-5, 85), t = pick(-5, 30);
      return ConsoleRect{static_cast<int16_t>(l), static_cast<int16_t>(t),
                         static_cast<int16_t>(l + pick(-2, 40)),
                         static_cast<int16_t>(t + pick(-2, 15))};
    };
    int changed = 0;
    switch (pick(0, 3)) {
      case 0: {
        const std::vector<ScreenCell> block(40 * 20, cell);
        changed = grid.WriteCells(block.data(), pick(1, 40), pick(1, 20), rect(), &rec);
        break;
      }
      case 1:
        changed = grid.FillAttribute(static_cast<uint8_t>(i), pick(-3, 500), pick(-3, 82),
                                     pick(-3, 27), &rec);
        break;
      case 2:
        changed = grid.FillCharacter(static_cast<uint8_t>(i), pick(-3, 500), pick(-3, 82),
                                     pick(-3, 27), &rec);
        break;
      default:
        changed = grid.ScrollRect(rect(), rect(), pick(-10, 85), pick(-10, 30),
                                  ScreenCell{'#', static_cast<uint16_t>(i)}, &rec)
                      .Cells;
        break;
    }
    const std::vector<ScreenCell> after = Snapshot(grid);
    bool any = false;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const std::size_t k = static_cast<std::size_t>(y * 80 + x);
        if (before[k] == after[k]) continue;
        any = true;
        ASSERT_TRUE(rec.Touched[static_cast<std::size_t>(y)][x])
            << "operation " << i << " changed " << x << "," << y << " unreported";
      }
    }
    if (any) {
      ASSERT_GT(changed, 0) << "operation " << i;
    }
  }
}

TEST(CellGridScroll, WholeRowsUpAreTheTerminalsOwnScroll) {
  struct Row {
    const char* Name;
    ConsoleRect Scroll, Clip;
    int DestY;
    bool Whole;
    int Top, Bottom, Count;
  };
  const Row rows[] = {
      {"window up one", {0, 0, 79, 24}, {0, 0, 79, 24}, -1, true, 0, 24, 1},
      {"band up three", {0, 4, 79, 20}, {0, 4, 79, 20}, 1, true, 4, 20, 3},
      {"cut to the buffer", {0, 0, 79, 40}, {0, 0, 79, 40}, -2, false, 0, 0, 0},
      {"down is not", {0, 0, 79, 24}, {0, 0, 79, 24}, 1, false, 0, 0, 0},
      {"half width is not", {0, 0, 39, 24}, {0, 0, 39, 24}, -1, false, 0, 0, 0},
      {"narrower clip is not", {0, 0, 79, 24}, {0, 1, 79, 24}, -1, false, 0, 0, 0},
  };
  for (const Row& r : rows) {
    CellGrid grid(25);
    const CellGrid::ScrollResult res = grid.ScrollRect(r.Scroll, r.Clip, 0, r.DestY, {32, 7});
    EXPECT_GT(res.Cells, 0) << r.Name;
    EXPECT_EQ(res.WholeRowsUp, r.Whole) << r.Name;
    if (r.Whole) {
      EXPECT_EQ(res.Top, r.Top) << r.Name;
      EXPECT_EQ(res.Bottom, r.Bottom) << r.Name;
      EXPECT_EQ(res.Count, r.Count) << r.Name;
    }
  }
}

TEST(CellGridResize, RowsComeBackFresh) {
  CellGrid grid(25);
  grid.FillCharacter('x', 80 * 25, 0, 0);
  grid.Resize(10);
  grid.Resize(30);
  EXPECT_EQ(grid.At(5, 9).Char, 'x');
  EXPECT_EQ(grid.At(5, 10), CellGrid::kFreshCell);
  EXPECT_EQ(grid.At(79, 29), CellGrid::kFreshCell);
  grid.Resize(0);
  EXPECT_EQ(grid.Rows(), 1) << "never fewer than one row";
}

}  // namespace
