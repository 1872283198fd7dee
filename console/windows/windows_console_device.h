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
// While it lives the console has QuickEdit and insert mode off and the VGA
// colours in its colour table; the reader's table, modes, buffer and window
// size come back on every way out.
//
// A control event arrives on a thread of its own. When a quit handler is set,
// the device hands the event to the program's own thread: the next wait for
// input or sleep runs the handler there (it shuts the program down and ends
// it), while the event's thread waits kCloseBudgetMs for the process to end and
// otherwise does the fallback itself (restore, unload, clean up).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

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
  // hook runs on the abnormal ways out before the cleanup: it unloads the music
  // library, whose file cannot be deleted while it is loaded. Null removes it.
  static void SetUnload(void (*hook)());

  // How long a control event's thread waits for the program's own shutdown
  // before it does the fallback: well inside the 5 seconds Windows grants
  // after a close.
  static constexpr unsigned long kCloseBudgetMs = 3000;
  // Registers the control handler, the unhandled-exception filter and the
  // terminate handler (opening a device does so too).
  static void InstallHandlers();
  // The routines registered, for tests that call them as the system would.
  static BOOL (*ControlHandler())(unsigned long);
  static long (*ExceptionFilter())(EXCEPTION_POINTERS*);
  // A sleep of ms that runs the quit handler once a control event asked for it.
  static void PauseOrQuit(uint32_t ms);
  // "" when the console is 80 columns by 25 (or 50) rows as asked, otherwise a
  // line for the reader saying what stands in the way.
  static std::string SizeNotice();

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
  void CheckSize();
  void* in_;
  void* out_;
  int wantCols_ = 80;
  int wantRows_ = 25;
};

}  // namespace vora
