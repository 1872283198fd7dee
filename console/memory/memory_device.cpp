#include "console/memory/memory_device.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "console/tables/us_keyboard.h"

namespace vora {

namespace {

constexpr int kCols = CellGrid::kCols;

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

MemoryDevice::MemoryDevice(int rows) : grid_(rows) {
  WindowRect = {0, 0, kCols - 1, static_cast<int16_t>(grid_.Rows() - 1)};
}

int MemoryDevice::BufferHeight() {
  return grid_.Rows();
}

void MemoryDevice::SetBufferSize(int /*cols*/, int rows) {
  // The grid stays 80 columns wide; rows are added or cut at the bottom.
  if (rows < 1) return;
  grid_.Resize(rows);
}

void MemoryDevice::SetWindow(const ConsoleRect& window) {
  WindowRect = window;
}

void MemoryDevice::SetCursorInfo(int size, bool visible) {
  CursorSize = size;
  CursorVisible = visible;
}

void MemoryDevice::SetCursorPosition(int x, int y) {
  if (!grid_.Contains(x, y)) return;
  CursorX = x;
  CursorY = y;
}

void MemoryDevice::WriteCells(const ScreenCell* cells, int width, int height,
                              const ConsoleRect& target) {
  grid_.WriteCells(cells, width, height, target);
}

void MemoryDevice::FillAttribute(uint8_t attr, int count, int x, int y) {
  grid_.FillAttribute(attr, count, x, y);
}

void MemoryDevice::FillCharacter(uint8_t ch, int count, int x, int y) {
  grid_.FillCharacter(ch, count, x, y);
}

void MemoryDevice::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX,
                              int destY, ScreenCell fill) {
  grid_.ScrollRect(scroll, clip, destX, destY, fill);
}

uint8_t MemoryDevice::ReadAttribute(int x, int y) {
  return grid_.ReadAttribute(x, y);
}

void MemoryDevice::SetInputMode(uint32_t mode) {
  InputMode = mode;
}

void MemoryDevice::TakeIn() {
  while (!events_.empty() && !events_.front().Bytes.empty() && events_.front().Due <= Clock) {
    decoder_.Feed(events_.front().Bytes, events_.front().Due);
    events_.pop_front();
  }
  if (decoder_.HasPartial()) decoder_.Expire(Clock);
}

bool MemoryDevice::FrontDue() {
  TakeIn();
  if (decoder_.EventCount() > 0) return true;
  return !decoder_.HasPartial() && !events_.empty() && events_.front().Bytes.empty() &&
         events_.front().Due <= Clock;
}

bool MemoryDevice::WaitInput(uint32_t timeoutMs) {
  const uint64_t start = Clock;
  for (;;) {
    if (FrontDue()) return true;
    // When something next arrives: the front of the script, or the end of the
    // escape timeout of bytes the decoder holds.
    // An event waits behind held bytes; more bytes may come before their time is up.
    uint64_t next = UINT64_MAX;
    const bool bytesNext = !events_.empty() && !events_.front().Bytes.empty();
    if (decoder_.HasPartial()) {
      next = Clock + decoder_.MsUntilExpiry(Clock);
      if (bytesNext) next = std::min(next, events_.front().Due);
    } else if (!events_.empty()) {
      next = events_.front().Due;
    }
    if (next == UINT64_MAX) {
      if (timeoutMs == kInfinite || start + timeoutMs > ClockLimit) throw InputExhausted();
      Clock = start + timeoutMs;
      return false;
    }
    // The next arrival comes during the wait: the wait runs on to it.
    if (timeoutMs != kInfinite && start + timeoutMs < next) {
      Clock = start + timeoutMs;
      return false;
    }
    Clock = next;
  }
}

bool MemoryDevice::ReadInputEvent(InputEvent& event) {
  if (!FrontDue()) return false;
  if (decoder_.Next(event)) return true;
  event = events_.front().Event;
  events_.pop_front();
  return true;
}

uint32_t MemoryDevice::PendingEvents() {
  TakeIn();
  auto n = static_cast<uint32_t>(decoder_.EventCount());
  if (decoder_.HasPartial()) return n;
  for (const Scripted& s : events_) {
    if (s.Due > Clock || !s.Bytes.empty()) break;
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
  if (!grid_.Contains(x, y)) throw std::out_of_range("cell outside the grid");
  return grid_.At(x, y);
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
  events_.push_back({0, event, {}});
}

void MemoryDevice::PushEventAt(uint64_t due, const InputEvent& event) {
  events_.push_back({due, event, {}});
}

void MemoryDevice::PushBytesAt(uint64_t due, std::string_view bytes) {
  if (bytes.empty()) return;
  Scripted s;
  s.Due = due;
  s.Bytes = std::string(bytes);
  events_.push_back(std::move(s));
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
  events_.push_back({0, ev, {}});
}

void MemoryDevice::PushExtended(uint16_t scan, uint16_t vk, uint32_t state) {
  InputEvent ev;
  ev.Type = InputEventType::Key;
  ev.KeyDown = true;
  ev.VirtualKeyCode = vk;
  ev.VirtualScanCode = scan;
  ev.Char = 0;
  ev.ControlKeyState = state;
  events_.push_back({0, ev, {}});
}

void MemoryDevice::PushText(const std::string& text) {
  for (char c : text) PushChar(static_cast<uint8_t>(c));
}

}  // namespace vora
