// The memory device: an 80-column cell grid that records what a console would
// show, a cursor, and a queue of scripted input events. Used by tests.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/drivers/console_device.h"
#include "console/terminal/cell_grid.h"
#include "console/terminal/key_decoder.h"

namespace vora {

// Thrown when a driver waits without limit and no scripted input is left, so a
// test that runs out of keys ends instead of hanging.
struct InputExhausted : std::runtime_error {
  InputExhausted() : std::runtime_error("scripted input exhausted") {}
};

class MemoryDevice : public ConsoleDevice {
 public:
  explicit MemoryDevice(int rows = 25);

  // ConsoleDevice
  int BufferHeight() override;
  void SetBufferSize(int cols, int rows) override;
  void SetWindow(const ConsoleRect& window) override;
  void SetCursorInfo(int size, bool visible) override;
  void SetCursorPosition(int x, int y) override;
  void WriteCells(const ScreenCell* cells, int width, int height,
                  const ConsoleRect& target) override;
  void FillAttribute(uint8_t attr, int count, int x, int y) override;
  void FillCharacter(uint8_t ch, int count, int x, int y) override;
  void ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                  ScreenCell fill) override;
  uint8_t ReadAttribute(int x, int y) override;
  void SetInputMode(uint32_t mode) override;
  bool WaitInput(uint32_t timeoutMs) override;
  bool ReadInputEvent(InputEvent& event) override;
  uint32_t PendingEvents() override;
  void Sleep(uint32_t ms) override;
  uint64_t TickCount() override;
  void Sync() override { ++SyncCount; }
  void Bell() override { ++BellCount; }

  // --- test side (0-based coordinates) ---
  const ScreenCell& Cell(int x, int y) const;
  // The characters of one row as bytes (80 of them).
  std::string RowText(int y) const;
  // The row as text with trailing blanks and NULs removed; NUL reads as a blank.
  std::string RowString(int y) const;
  int Rows() const { return grid_.Rows(); }
  // The whole grid (Row(0) is the first of Rows() rows of 80 cells, row-major).
  const CellGrid& Grid() const { return grid_; }

  // Scripted input. PushChar: a key press with that character and, where a US
  // keyboard has the key, its scan code and virtual key (Shift added for shifted
  // characters; codes 1 to 26 other than 8, 9 and 13 come as Ctrl with the letter). PushExtended: a
  // key without a character (scan code, virtual key, modifier state). PushEvent: anything.
  void PushEvent(const InputEvent& event);
  void PushChar(uint8_t ch, uint32_t state = 0);
  void PushExtended(uint16_t scan, uint16_t vk, uint32_t state = 0);
  // Push every byte of text as PushChar.
  void PushText(const std::string& text);
  // Timed input: the event stays out of sight until Clock reaches due, as a key
  // the reader presses while the program waits (sleeps and timed waits run the
  // clock up to it). Events keep their order: a later event waits behind it.
  void PushEventAt(uint64_t due, const InputEvent& event);
  void PushCharAt(uint64_t due, uint8_t ch, uint32_t state = 0);
  void PushExtendedAt(uint64_t due, uint16_t scan, uint16_t vk, uint32_t state = 0);
  // Terminal bytes, decoded by the terminal's key decoder (UTF-8, the escape
  // timeout) with due as the time they arrived: bytes due within the timeout
  // of each other are one sequence (ESC and x: Alt+X), bytes further apart are
  // keys of their own, however late the program asks for them. They queue in
  // order with the events above.
  void PushBytes(std::string_view bytes) { PushBytesAt(0, bytes); }
  void PushBytesAt(uint64_t due, std::string_view bytes);
  std::size_t QueuedEvents() const { return events_.size(); }

  // Cursor and state as the console has it.
  int CursorX = 0;
  int CursorY = 0;
  int CursorSize = 0;
  bool CursorVisible = false;
  uint32_t InputMode = 0xFFFFFFFFu;
  ConsoleRect WindowRect;
  uint64_t Clock = 0;            // virtual milliseconds; Sleep and timed waits advance it
  uint64_t SleptMs = 0;          // total of Sleep calls
  std::vector<uint32_t> Sleeps;  // every Sleep call in order
  int SyncCount = 0;
  int BellCount = 0;
  // A timed wait with no scripted input left that would carry Clock past this
  // limit throws InputExhausted, so a loop that polls forever ends a test.
  uint64_t ClockLimit = UINT64_MAX;

 private:
  CellGrid grid_;
  struct Scripted {
    uint64_t Due = 0;
    InputEvent Event;
    std::string Bytes;  // terminal bytes instead of an event when not empty
  };
  // Feeds the bytes due by now to the decoder and resolves what timed out.
  void TakeIn();
  // An event can be read now: a decoded key, or a due event not held up
  // behind an unfinished sequence.
  bool FrontDue();
  std::deque<Scripted> events_;
  KeyDecoder decoder_;
};

}  // namespace vora
