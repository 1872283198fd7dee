// The Windows console device: each operation of the console device is the one
// kernel32 console call it stands for. Cells go out through the wide-character
// calls with the code-page-437 glyphs, so the art shows whatever code page the
// console has; key events come back in the PC key convention the drivers expect.
//
// The device owns the console while it lives: it saves the input and output
// modes, the cursor shape and the text attribute when it opens, and puts them
// back on every way out (its destructor, exit, a console control event such as
// Ctrl+Break or closing the window, an unhandled exception, std::terminate).
//
// A control event arrives on a thread of its own. When a quit handler is set,
// the device hands the event to the program's own thread: the next wait for
// input or sleep runs the handler there (it shuts the program down and ends
// it), while the event's thread waits for the process to end.
#pragma once

#include <memory>

#include "console/drivers/console_device.h"

namespace vora {

class WindowsConsoleDevice : public ConsoleDevice {
 public:
  // Opens the process's console (standard input and output, or CONIN$ and
  // CONOUT$ when those are redirected). Null when the process has no console.
  static std::unique_ptr<WindowsConsoleDevice> Open();

  ~WindowsConsoleDevice() override;
  WindowsConsoleDevice(const WindowsConsoleDevice&) = delete;
  WindowsConsoleDevice& operator=(const WindowsConsoleDevice&) = delete;

  // Puts the console back as it was found. Safe to call more than once and from
  // the control-event thread; does nothing once restored.
  static void RestoreConsole() noexcept;
  // hook runs on the abnormal ways out (control event, unhandled exception,
  // terminate) after the console is restored, before the process ends: it
  // removes the temporary files. Null removes it.
  static void SetCleanup(void (*hook)());
  // handler runs on the program's thread after a control event (see above) and
  // must end the program. Null: a control event restores, cleans up and ends.
  static void SetQuitHandler(void (*handler)());

  // --- ConsoleDevice ---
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
  // The console's own bell (a BEL written through it; every cell is already out).
  void Bell() override;
  // Gives the console back as RestoreConsole() does: nothing is ever pending.
  void Restore() override;

 private:
  WindowsConsoleDevice(void* in, void* out);
  void* in_;
  void* out_;
};

}  // namespace vora
