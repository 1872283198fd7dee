// The console device: the operations the screen and keyboard drivers need from a
// console, one for one with the console calls they were written against. The
// drivers keep all their own logic; a device only stores and shows cells and
// delivers input events. Two devices exist: the terminal device (the program)
// and the memory device (tests).
#pragma once

#include <cstdint>

namespace vora {

// One cell as the console stores it: code-page-437 character, attribute in the low byte.
struct ScreenCell {
  uint16_t Char = 0;
  uint16_t Attr = 0;
  bool operator==(const ScreenCell&) const = default;
};

// An inclusive rectangle of console cells, 0-based.
struct ConsoleRect {
  int16_t Left = 0;
  int16_t Top = 0;
  int16_t Right = 0;
  int16_t Bottom = 0;
};

// Modifier state bits, as the console reports them with a key event.
enum : uint32_t {
  kRightAltPressed = 0x0001,
  kLeftAltPressed = 0x0002,
  kRightCtrlPressed = 0x0004,
  kLeftCtrlPressed = 0x0008,
  kShiftPressed = 0x0010,
  kEnhancedKey = 0x0100,
};

enum class InputEventType : uint8_t { Key, Mouse, WindowBufferSize, Menu, Focus };

// One console input event. For a key event: press or release, the virtual key
// code, the set-1 scan code, the code-page-437 character (0 for none) and the
// modifier state bits above.
struct InputEvent {
  InputEventType Type = InputEventType::Key;
  bool KeyDown = true;
  uint16_t VirtualKeyCode = 0;
  uint16_t VirtualScanCode = 0;
  uint8_t Char = 0;
  uint32_t ControlKeyState = 0;
};

inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // --- output ---
  // Height of the screen buffer in rows.
  virtual int BufferHeight() = 0;
  // Resize the buffer to cols x rows.
  virtual void SetBufferSize(int cols, int rows) = 0;
  // Set the visible window (absolute, inclusive, 0-based).
  virtual void SetWindow(const ConsoleRect& window) = 0;
  // Cursor shape: size in per cent of the cell, visibility.
  virtual void SetCursorInfo(int size, bool visible) = 0;
  // Cursor position, 0-based; a position outside the buffer is ignored.
  virtual void SetCursorPosition(int x, int y) = 0;
  // Write a width x height block of cells (row-major, origin 0,0 of the block)
  // to the target rectangle; the console clips to its own size.
  virtual void WriteCells(const ScreenCell* cells, int width, int height,
                          const ConsoleRect& target) = 0;
  // Fill count cells from (x, y), row-major across row ends, with an attribute
  // or with a character.
  virtual void FillAttribute(uint8_t attr, int count, int x, int y) = 0;
  virtual void FillCharacter(uint8_t ch, int count, int x, int y) = 0;
  // Move the cells of scroll so that its top-left lands on (destX, destY); only
  // cells inside clip change; cells of scroll left uncovered take fill.
  virtual void ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                          ScreenCell fill) = 0;
  // Attribute of one console cell, 0-based.
  virtual uint8_t ReadAttribute(int x, int y) = 0;

  // --- input ---
  // Console input mode; the drivers only ever set 0 (raw).
  virtual void SetInputMode(uint32_t mode) = 0;
  // Wait up to timeoutMs (kInfinite: no limit) for input; true when an event waits.
  virtual bool WaitInput(uint32_t timeoutMs) = 0;
  // Take one event; only called when WaitInput or PendingEvents said one waits.
  virtual bool ReadInputEvent(InputEvent& event) = 0;
  // Number of events waiting now.
  virtual uint32_t PendingEvents() = 0;

  // --- platform services that stand where the system calls stood ---
  // Send what the console should show now (the terminal device gathers output
  // and sends it whenever the program waits). The memory device does nothing.
  virtual void Sync() {}
  // Sleep for ms milliseconds (after Sync); the memory device only advances its clock.
  virtual void Sleep(uint32_t ms) = 0;
  // Milliseconds since an arbitrary start.
  virtual uint64_t TickCount() = 0;
  // Sound the console's bell, after what is drawn so far. A device with no bell does nothing.
  virtual void Bell() {}
  // A fatal path: send what is pending and give the screen back as it was found
  // (the program ends next). A device that took nothing over does nothing.
  virtual void Restore() {}
};

// The device the drivers and helpers use. Start-up (or a test) sets it before
// any screen or keyboard object is created.
void SetConsoleDevice(ConsoleDevice* device);
ConsoleDevice& Console();
bool HasConsoleDevice();

}  // namespace vora
