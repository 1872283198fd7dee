#include "console/memory_device.h"

#include <algorithm>
#include <cstddef>

#include "console/us_keyboard.h"

namespace {

constexpr int kCols = 80;
// What a freshly created console buffer holds: blanks in the default attribute.
constexpr ScreenCell kFreshCell{32, 7};

// The key that types ch in scripted input: the US layout for printable ASCII,
// and the control keys tests press as characters.
UsKey ScriptKey(uint8_t ch) {
  switch (ch) {
    case 13:
      return {13, 28, false};
    case 27:
      return {27, 1, false};
    case 8:
      return {8, 14, false};
    case 9:
      return {9, 15, false};
    default:
      return LookUpUsKey(ch);
  }
}

}  // namespace

MemoryDevice::MemoryDevice(int rows)
    : rows_(std::max(rows, 1)), cells_(static_cast<std::size_t>(kCols * rows_), kFreshCell) {
  WindowRect = {0, 0, kCols - 1, static_cast<int16_t>(rows_ - 1)};
}

int MemoryDevice::BufferHeight() {
  return rows_;
}

void MemoryDevice::SetBufferSize(int /*cols*/, int rows) {
  // The grid stays 80 columns wide; rows are added or cut at the bottom.
  if (rows < 1) return;
  rows_ = rows;
  cells_.resize(static_cast<std::size_t>(kCols * rows_), kFreshCell);
}

void MemoryDevice::SetWindow(const ConsoleRect& window) {
  WindowRect = window;
}

void MemoryDevice::SetCursorInfo(int size, bool visible) {
  CursorSize = size;
  CursorVisible = visible;
}

void MemoryDevice::SetCursorPosition(int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_) return;
  CursorX = x;
  CursorY = y;
}

void MemoryDevice::WriteCells(const ScreenCell* cells, int width, int height,
                              const ConsoleRect& target) {
  if (cells == nullptr || width <= 0 || height <= 0) return;
  for (int y = std::max<int>(target.Top, 0); y <= target.Bottom && y < rows_; ++y) {
    const int sy = y - target.Top;
    if (sy >= height) break;
    for (int x = std::max<int>(target.Left, 0); x <= target.Right && x < kCols; ++x) {
      const int sx = x - target.Left;
      if (sx >= width) break;
      cells_[static_cast<std::size_t>(y * kCols + x)] = cells[sy * width + sx];
    }
  }
}

void MemoryDevice::FillAttribute(uint8_t attr, int count, int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_ || count <= 0) return;
  const std::size_t start = static_cast<std::size_t>(y * kCols + x);
  const std::size_t end = std::min(cells_.size(), start + static_cast<std::size_t>(count));
  for (std::size_t i = start; i < end; ++i) cells_[i].Attr = attr;
}

void MemoryDevice::FillCharacter(uint8_t ch, int count, int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_ || count <= 0) return;
  const std::size_t start = static_cast<std::size_t>(y * kCols + x);
  const std::size_t end = std::min(cells_.size(), start + static_cast<std::size_t>(count));
  for (std::size_t i = start; i < end; ++i) cells_[i].Char = ch;
}

void MemoryDevice::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX,
                              int destY, ScreenCell fill) {
  // Source and clip are first cut to the buffer, as the console does.
  const int sl = std::max<int>(scroll.Left, 0), st = std::max<int>(scroll.Top, 0);
  const int sr = std::min<int>(scroll.Right, kCols - 1),
            sb = std::min<int>(scroll.Bottom, rows_ - 1);
  if (sl > sr || st > sb) return;
  const int cl = std::max<int>(clip.Left, 0), ct = std::max<int>(clip.Top, 0);
  const int cr = std::min<int>(clip.Right, kCols - 1), cb = std::min<int>(clip.Bottom, rows_ - 1);
  auto inClip = [&](int x, int y) { return x >= cl && x <= cr && y >= ct && y <= cb; };

  // The source is read as a whole before anything is written (overlap is fine).
  const std::vector<ScreenCell> before = cells_;
  // Destination of the source's (clipped) top-left corner.
  const int dx0 = destX + (sl - scroll.Left), dy0 = destY + (st - scroll.Top);
  const int w = sr - sl + 1, h = sb - st + 1;
  auto inDest = [&](int x, int y) { return x >= dx0 && x < dx0 + w && y >= dy0 && y < dy0 + h; };

  for (int y = st; y <= sb; ++y) {
    for (int x = sl; x <= sr; ++x) {
      if (inClip(x, y) && !inDest(x, y)) cells_[static_cast<std::size_t>(y * kCols + x)] = fill;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int tx = dx0 + x, ty = dy0 + y;
      if (tx < 0 || tx >= kCols || ty < 0 || ty >= rows_ || !inClip(tx, ty)) continue;
      cells_[static_cast<std::size_t>(ty * kCols + tx)] =
          before[static_cast<std::size_t>((st + y) * kCols + sl + x)];
    }
  }
}

uint8_t MemoryDevice::ReadAttribute(int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_) return 0;
  return static_cast<uint8_t>(cells_[static_cast<std::size_t>(y * kCols + x)].Attr & 0xFF);
}

void MemoryDevice::SetInputMode(uint32_t mode) {
  InputMode = mode;
}

bool MemoryDevice::WaitInput(uint32_t timeoutMs) {
  if (FrontDue()) return true;
  if (!events_.empty()) {
    // The next event arrives during the wait: the wait ends when it does.
    const uint64_t due = events_.front().Due;
    if (timeoutMs == kInfinite || Clock + timeoutMs >= due) {
      Clock = due;
      return true;
    }
  } else if (timeoutMs == kInfinite || Clock + timeoutMs > ClockLimit) {
    throw InputExhausted();
  }
  Clock += timeoutMs;
  return false;
}

bool MemoryDevice::ReadInputEvent(InputEvent& event) {
  if (!FrontDue()) return false;
  event = events_.front().Event;
  events_.pop_front();
  return true;
}

uint32_t MemoryDevice::PendingEvents() {
  uint32_t n = 0;
  for (const Scripted& s : events_) {
    if (s.Due > Clock) break;
    ++n;
  }
  return n;
}

void MemoryDevice::Sleep(uint32_t ms) {
  Clock += ms;
  SleptMs += ms;
  Sleeps.push_back(ms);
}

uint64_t MemoryDevice::TickCount() {
  return Clock;
}

const ScreenCell& MemoryDevice::Cell(int x, int y) const {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_) throw std::out_of_range("cell outside the grid");
  return cells_[static_cast<std::size_t>(y * kCols + x)];
}

std::string MemoryDevice::RowText(int y) const {
  std::string row(kCols, ' ');
  for (int x = 0; x < kCols; ++x)
    row[static_cast<std::size_t>(x)] = static_cast<char>(Cell(x, y).Char & 0xFF);
  return row;
}

std::string MemoryDevice::RowString(int y) const {
  std::string row = RowText(y);
  for (char& c : row) {
    if (c == '\0') c = ' ';
  }
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

void MemoryDevice::PushEvent(const InputEvent& event) {
  events_.push_back({0, event});
}

void MemoryDevice::PushEventAt(uint64_t due, const InputEvent& event) {
  events_.push_back({due, event});
}

void MemoryDevice::PushCharAt(uint64_t due, uint8_t ch, uint32_t state) {
  PushChar(ch, state);
  events_.back().Due = due;
}

void MemoryDevice::PushExtendedAt(uint64_t due, uint16_t scan, uint16_t vk, uint32_t state) {
  PushExtended(scan, vk, state);
  events_.back().Due = due;
}

void MemoryDevice::PushChar(uint8_t ch, uint32_t state) {
  InputEvent ev;
  ev.Type = InputEventType::Key;
  ev.KeyDown = true;
  ev.Char = ch;
  ev.ControlKeyState = state;
  if (ch >= 1 && ch <= 26 && ch != 8 && ch != 9 && ch != 13) {
    // Ctrl with a letter: the console reports the letter's key and left Ctrl.
    ev.VirtualKeyCode = static_cast<uint16_t>('A' + ch - 1);
    ev.VirtualScanCode = kUsLetterScan[ch - 1];
    ev.ControlKeyState |= kLeftCtrlPressed;
  } else {
    const UsKey k = ScriptKey(ch);
    ev.VirtualKeyCode = k.Vk;
    ev.VirtualScanCode = k.Scan;
    if (k.Shift) ev.ControlKeyState |= kShiftPressed;
  }
  events_.push_back({0, ev});
}

void MemoryDevice::PushExtended(uint16_t scan, uint16_t vk, uint32_t state) {
  InputEvent ev;
  ev.Type = InputEventType::Key;
  ev.KeyDown = true;
  ev.VirtualKeyCode = vk;
  ev.VirtualScanCode = scan;
  ev.Char = 0;
  ev.ControlKeyState = state;
  events_.push_back({0, ev});
}

void MemoryDevice::PushText(const std::string& text) {
  for (char c : text) PushChar(static_cast<uint8_t>(c));
}
