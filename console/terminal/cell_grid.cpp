#include "console/terminal/cell_grid.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vora {

static_assert(std::is_trivially_copyable_v<ScreenCell>);

CellGrid::CellGrid(int rows) : rows_(std::max(rows, 1)), cells_(Index(0, rows_), kFreshCell) {}

void CellGrid::Resize(int rows) {
  rows_ = std::max(rows, 1);
  cells_.resize(Index(0, rows_), kFreshCell);
}

int CellGrid::WriteCells(const ScreenCell* cells, int width, int height, const ConsoleRect& target,
                         RowObserver* observer) {
  if (cells == nullptr || width <= 0 || height <= 0) return 0;
  const int x0 = std::max<int>(target.Left, 0);
  const int x1 = std::min({static_cast<int>(target.Right), kCols - 1, target.Left + width - 1});
  const int y0 = std::max<int>(target.Top, 0);
  const int y1 = std::min({static_cast<int>(target.Bottom), rows_ - 1, target.Top + height - 1});
  if (x0 > x1 || y0 > y1) return 0;
  for (int y = y0; y <= y1; ++y) {
    const ScreenCell* src = cells + (y - target.Top) * width + (x0 - target.Left);
    std::copy(src, src + (x1 - x0 + 1), MutableRow(y) + x0);
    if (observer != nullptr) observer->RowTouched(y, x0, x1);
  }
  return (x1 - x0 + 1) * (y1 - y0 + 1);
}

void CellGrid::TouchLinear(int start, int end, RowObserver* observer) const {
  if (observer == nullptr) return;
  for (int row = start / kCols; row * kCols < end; ++row) {
    observer->RowTouched(row, std::max(start - row * kCols, 0),
                         std::min(kCols - 1, end - 1 - row * kCols));
  }
}

int CellGrid::FillAttribute(uint8_t attr, int count, int x, int y, RowObserver* observer) {
  if (!Contains(x, y) || count <= 0) return 0;
  const int start = y * kCols + x;
  const int end = std::min(rows_ * kCols, start + count);
  ScreenCell* cell = cells_.data();
  // Unrolled: a clear fills every row of the screen this way, one half of each cell.
#pragma GCC unroll 8
  for (int i = start; i < end; ++i) cell[i].Attr = attr;
  TouchLinear(start, end, observer);
  return end - start;
}

int CellGrid::FillCharacter(uint8_t ch, int count, int x, int y, RowObserver* observer) {
  if (!Contains(x, y) || count <= 0) return 0;
  const int start = y * kCols + x;
  const int end = std::min(rows_ * kCols, start + count);
  ScreenCell* cell = cells_.data();
#pragma GCC unroll 8
  for (int i = start; i < end; ++i) cell[i].Char = ch;
  TouchLinear(start, end, observer);
  return end - start;
}

CellGrid::ScrollResult CellGrid::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip,
                                            int destX, int destY, ScreenCell fill,
                                            RowObserver* observer) {
  // The source and the clip are first cut to the buffer, as the console does.
  const int sl = std::max<int>(scroll.Left, 0), st = std::max<int>(scroll.Top, 0);
  const int sr = std::min<int>(scroll.Right, kCols - 1);
  const int sb = std::min<int>(scroll.Bottom, rows_ - 1);
  if (sl > sr || st > sb) return {};
  const int cl = std::max<int>(clip.Left, 0), ct = std::max<int>(clip.Top, 0);
  const int cr = std::min<int>(clip.Right, kCols - 1), cb = std::min<int>(clip.Bottom, rows_ - 1);
  if (cl > cr || ct > cb) return {};  // only cells inside the clip change
  const int w = sr - sl + 1, h = sb - st + 1;
  // Where the source's (cut) top-left cell lands.
  const int dx = destX + (sl - scroll.Left), dy = destY + (st - scroll.Top);

  const bool wholeRows = sl == 0 && sr == kCols - 1 && scroll.Left == 0 &&
                         scroll.Right == kCols - 1 && scroll.Top == st && scroll.Bottom == sb &&
                         cl == 0 && cr == kCols - 1 && ct == st && cb == sb && dx == 0;
  if (wholeRows && dy < st) {
    // What the general case below does for it, in one move of the rows that
    // stay (upwards, so a forward copy is safe) and one fill of those uncovered.
    const int count = st - dy;
    const int kept = std::max(h - count, 0);
    ScreenCell* top = MutableRow(st);
    std::copy(top + count * kCols, top + (count + kept) * kCols, top);
    std::fill(top + kept * kCols, top + h * kCols, fill);
    if (observer != nullptr) {
      for (int y = st; y <= sb; ++y) observer->RowTouched(y, 0, kCols - 1);
    }
    return {w * h, true, st, sb, count};
  }

  // The block, cut to the clip (which lies inside the buffer), moved in place:
  // rows in the order that reads each source row before anything lands on it,
  // each row with one memmove.
  const int x0 = std::max(dx, cl), x1 = std::min(dx + w - 1, cr);
  if (x0 <= x1) {
    const bool down = dy > st;
    for (int i = 0; i < h; ++i) {
      const int y = down ? h - 1 - i : i;
      const int ty = dy + y;
      if (ty < ct || ty > cb) continue;
      const ScreenCell* from = MutableRow(st + y) + sl + (x0 - dx);
      std::memmove(MutableRow(ty) + x0, from,
                   static_cast<std::size_t>(x1 - x0 + 1) * sizeof(ScreenCell));
      if (observer != nullptr) observer->RowTouched(ty, x0, x1);
    }
  }
  // Source cells inside the clip that the moved block does not cover take the fill.
  const int a = std::max(sl, cl), b = std::min(sr, cr);
  for (int y = std::max(st, ct); y <= std::min(sb, cb) && a <= b; ++y) {
    ScreenCell* row = MutableRow(y);
    if (y >= dy && y < dy + h) {
      const int leftEnd = std::min(b, dx - 1), rightStart = std::max(a, dx + w);
      if (a <= leftEnd) std::fill(row + a, row + leftEnd + 1, fill);
      if (rightStart <= b) std::fill(row + rightStart, row + b + 1, fill);
    } else {
      std::fill(row + a, row + b + 1, fill);
    }
    if (observer != nullptr) observer->RowTouched(y, a, b);
  }
  return {w * h, false, 0, 0, 0};
}

uint8_t CellGrid::ReadAttribute(int x, int y) const {
  if (!Contains(x, y)) return 0;
  return static_cast<uint8_t>(At(x, y).Attr & 0xFF);
}

}  // namespace vora
