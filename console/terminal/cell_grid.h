// The console's cell grid: 80 columns by a number of rows, and the console's
// rules for writing, filling and scrolling it (everything is cut to the buffer;
// a scroll changes only cells inside its clip). The memory device and the
// terminal device both keep their cells in one; a device that must know what
// changed (to send it) passes a RowObserver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/drivers/console_device.h"

namespace vora {

// Told, row by row, which columns an operation may have changed.
class RowObserver {
 public:
  virtual void RowTouched(int y, int x0, int x1) = 0;

 protected:
  ~RowObserver() = default;
};

class CellGrid {
 public:
  static constexpr int kCols = 80;
  // What a freshly created console buffer holds: blanks in the default attribute.
  static constexpr ScreenCell kFreshCell{32, 7};

  explicit CellGrid(int rows);

  int Rows() const { return rows_; }
  // Rows are added (fresh) or cut at the bottom; rows must be at least 1.
  void Resize(int rows);
  bool Contains(int x, int y) const { return x >= 0 && x < kCols && y >= 0 && y < rows_; }
  // Unchecked access, 0-based.
  const ScreenCell& At(int x, int y) const { return cells_[Index(x, y)]; }
  const ScreenCell* Row(int y) const { return cells_.data() + Index(0, y); }

  // The ConsoleDevice operations of the same names. Each returns how many cells
  // it wrote (0 when the operation fell outside the buffer).
  int WriteCells(const ScreenCell* cells, int width, int height, const ConsoleRect& target,
                 RowObserver* observer = nullptr);
  int FillAttribute(uint8_t attr, int count, int x, int y, RowObserver* observer = nullptr);
  int FillCharacter(uint8_t ch, int count, int x, int y, RowObserver* observer = nullptr);

  struct ScrollResult {
    int Cells = 0;  // cells of the source, 0 when nothing changed
    // The scroll moved whole rows up inside a clip of the same rows: what a
    // terminal's own scroll of rows Top..Bottom by Count does.
    bool WholeRowsUp = false;
    int Top = 0;
    int Bottom = 0;
    int Count = 0;
  };
  ScrollResult ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                          ScreenCell fill, RowObserver* observer = nullptr);
  // Attribute of one cell; 0 outside the buffer.
  uint8_t ReadAttribute(int x, int y) const;

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kCols + x); }
  ScreenCell* MutableRow(int y) { return cells_.data() + Index(0, y); }
  void TouchLinear(int start, int end, RowObserver* observer) const;

  int rows_;
  std::vector<ScreenCell> cells_;
};

}  // namespace vora
