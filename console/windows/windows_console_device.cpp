#include "console/windows/windows_console_device.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "base/colours.h"
#include "console/drivers/key_record.h"
#include "console/tables/cp437.h"

namespace vora {

namespace {

// What the console was like before the device took it over; written once when
// the device opens, read by every way out.
struct Saved {
  HANDLE In = INVALID_HANDLE_VALUE;
  HANDLE Out = INVALID_HANDLE_VALUE;
  DWORD InMode = 0;
  DWORD OutMode = 0;
  bool HaveInMode = false;
  bool HaveOutMode = false;
  CONSOLE_CURSOR_INFO Cursor{};
  bool HaveCursor = false;
  WORD Attributes = 7;
  COORD Size{};
  SMALL_RECT Window{};
  bool HaveInfo = false;
  COLORREF Colours[16] = {};
  bool HaveColours = false;  // and the VGA colours were put in their place
};

Saved saved;
std::atomic<bool> owned{false};  // the console is taken over and not yet restored
void (*cleanup)() = nullptr;
void (*unload)() = nullptr;
void (*quitHandler)() = nullptr;
// Set by a control event for the program's thread; manual reset, never cleared.
HANDLE quitEvent = nullptr;
std::terminate_handler previousTerminate = nullptr;
// What went wrong making the console 80 columns wide and 25 (or 50) rows high.
std::string sizeNotice;

WCHAR Glyph(uint16_t ch) {
  return static_cast<WCHAR>(Cp437Glyph(static_cast<uint8_t>(ch)));
}

CHAR_INFO ToCharInfo(const ScreenCell& cell) {
  CHAR_INFO info{};
  info.Char.UnicodeChar = Glyph(cell.Char);
  info.Attributes = static_cast<WORD>(cell.Attr & 0xFF);
  return info;
}

SMALL_RECT ToSmallRect(const ConsoleRect& r) {
  return SMALL_RECT{r.Left, r.Top, r.Right, r.Bottom};
}

COORD At(int x, int y) {
  return COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
}

// Every fallback, in this order: the console back as it was, the music library
// unloaded (Windows keeps the file of a loaded DLL), then the files and the
// run's folder removed.
void RunFallback() {
  WindowsConsoleDevice::RestoreConsole();
  void (*release)() = unload;
  if (release != nullptr) release();
  void (*hook)() = cleanup;
  if (hook != nullptr) hook();
}

// Console control events arrive on a thread of their own. Ctrl+C comes as a key
// (input mode 0). Ctrl+Break and closing the window (its close box, or End task)
// end the process once the handler returns; after a close the system ends it
// anyway some 5 seconds after the event. The program's thread is asked to shut
// down and end the process; if it has not within kCloseBudgetMs (a thread
// stuck in a long call), this thread does the fallback itself. Logging off and
// shutting down send no event to an interactive program such as this one (only
// services receive them): it is simply ended, and the next start removes the
// run's folder it leaves behind.
BOOL WINAPI OnControlEvent(DWORD) {
  if (quitHandler != nullptr && quitEvent != nullptr) {
    SetEvent(quitEvent);
    Sleep(WindowsConsoleDevice::kCloseBudgetMs);
  }
  RunFallback();
  return FALSE;
}

// On the program's thread, once a control event has asked for the end.
[[noreturn]] void Quit() {
  if (quitHandler != nullptr) quitHandler();
  RunFallback();
  ExitProcess(1);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
  RunFallback();
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnTerminate() {
  RunFallback();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void AtExit() {
  WindowsConsoleDevice::RestoreConsole();
}

// SetConsoleScreenBufferInfoEx takes the window's right and bottom edges as
// exclusive, where GetConsoleScreenBufferInfoEx gives them inclusive: the same
// record handed back would shrink the window by a cell each way. Consoles that
// read both alike (wine's) refuse the larger window: the record goes as it came
// then, and whatever the window became, it is put back as it was.
bool SetColourTable(HANDLE out, const COLORREF (&table)[16]) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(out, &info)) return false;
  const SMALL_RECT window = info.srWindow;
  for (int i = 0; i < 16; ++i) info.ColorTable[i] = table[i];
  ++info.srWindow.Right;
  ++info.srWindow.Bottom;
  bool ok = SetConsoleScreenBufferInfoEx(out, &info) != 0;
  if (!ok) {
    info.srWindow = window;
    ok = SetConsoleScreenBufferInfoEx(out, &info) != 0;
  }
  CONSOLE_SCREEN_BUFFER_INFO now{};
  if (ok && GetConsoleScreenBufferInfo(out, &now) &&
      (now.srWindow.Left != window.Left || now.srWindow.Top != window.Top ||
       now.srWindow.Right != window.Right || now.srWindow.Bottom != window.Bottom)) {
    SetConsoleWindowInfo(out, TRUE, &window);
  }
  return ok;
}

HANDLE ConsoleHandle(DWORD standard, const wchar_t* name) {
  HANDLE h = GetStdHandle(standard);
  DWORD mode = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) return h;
  // Redirected: reach the console itself.
  h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return INVALID_HANDLE_VALUE;
  return h;
}

}  // namespace

std::unique_ptr<WindowsConsoleDevice> WindowsConsoleDevice::Open() {
  HANDLE in = ConsoleHandle(STD_INPUT_HANDLE, L"CONIN$");
  HANDLE out = ConsoleHandle(STD_OUTPUT_HANDLE, L"CONOUT$");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) return nullptr;
  return std::unique_ptr<WindowsConsoleDevice>(new WindowsConsoleDevice(in, out));
}

WindowsConsoleDevice::WindowsConsoleDevice(void* in, void* out) : in_(in), out_(out) {
  // Everything a way out needs is saved before any handler can run.
  saved = Saved{};
  saved.In = in;
  saved.Out = out;
  saved.HaveInMode = GetConsoleMode(in, &saved.InMode) != 0;
  saved.HaveOutMode = GetConsoleMode(out, &saved.OutMode) != 0;
  saved.HaveCursor = GetConsoleCursorInfo(out, &saved.Cursor) != 0;
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (GetConsoleScreenBufferInfoEx(out, &info)) {
    saved.HaveInfo = true;
    saved.Attributes = info.wAttributes;
    saved.Size = info.dwSize;
    saved.Window = info.srWindow;
    for (int i = 0; i < 16; ++i) saved.Colours[i] = info.ColorTable[i];
  }
  sizeNotice.clear();
  InstallHandlers();
  owned = true;
  // The art is drawn for the VGA colours (brown, not dark yellow): they go into
  // the console's colour table while the magazine runs.
  if (saved.HaveInfo) {
    COLORREF vga[16];
    for (int i = 0; i < 16; ++i) vga[i] = RGB(kVgaPalette[i].R, kVgaPalette[i].G, kVgaPalette[i].B);
    saved.HaveColours = SetColourTable(out, vga);
  }
}

void WindowsConsoleDevice::InstallHandlers() {
  if (quitEvent == nullptr) quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetUnhandledExceptionFilter(OnUnhandledException);
  const std::terminate_handler before = std::set_terminate(OnTerminate);
  if (before != OnTerminate) previousTerminate = before;
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(AtExit);
    atExitSet = true;
  }
}

BOOL (*WindowsConsoleDevice::ControlHandler())(unsigned long) {
  return OnControlEvent;
}

long (*WindowsConsoleDevice::ExceptionFilter())(EXCEPTION_POINTERS*) {
  return OnUnhandledException;
}

void WindowsConsoleDevice::PauseOrQuit(uint32_t ms) {
  if (quitEvent == nullptr) {
    ::Sleep(ms);
  } else if (WaitForSingleObject(quitEvent, ms) == WAIT_OBJECT_0) {
    Quit();
  }
}

std::string WindowsConsoleDevice::SizeNotice() {
  return sizeNotice;
}

WindowsConsoleDevice::~WindowsConsoleDevice() {
  RestoreConsole();
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
}

void WindowsConsoleDevice::RestoreConsole() noexcept {
  if (!owned.exchange(false)) return;
  if (saved.HaveInMode) {
    // QuickEdit and insert mode are set only together with the extended flag.
    DWORD mode = saved.InMode;
    if ((mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE)) != 0) mode |= ENABLE_EXTENDED_FLAGS;
    SetConsoleMode(saved.In, mode);
  }
  if (saved.HaveOutMode) SetConsoleMode(saved.Out, saved.OutMode);
  if (saved.HaveCursor) SetConsoleCursorInfo(saved.Out, &saved.Cursor);
  if (saved.HaveInfo) {
    SetConsoleTextAttribute(saved.Out, saved.Attributes);
    if (saved.HaveColours) SetColourTable(saved.Out, saved.Colours);
    // The buffer (and its scroll-back) and the window as they were found. The
    // window stands at the top, where the exit banner is. A buffer may not be
    // smaller than its window, nor a window larger than its buffer: whichever
    // order fails is tried the other way round.
    const SHORT width = static_cast<SHORT>(saved.Window.Right - saved.Window.Left + 1);
    const SHORT height = static_cast<SHORT>(saved.Window.Bottom - saved.Window.Top + 1);
    const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    if (!SetConsoleScreenBufferSize(saved.Out, saved.Size) ||
        !SetConsoleWindowInfo(saved.Out, TRUE, &window)) {
      SetConsoleWindowInfo(saved.Out, TRUE, &window);
      SetConsoleScreenBufferSize(saved.Out, saved.Size);
    }
  }
  FlushConsoleInputBuffer(saved.In);
}

void WindowsConsoleDevice::Bell() {
  // Processed output (the console's default, which the device leaves alone)
  // sounds BEL instead of showing it, and the cursor stays where it is.
  DWORD written = 0;
  WriteConsoleW(out_, L"\a", 1, &written, nullptr);
}

void WindowsConsoleDevice::Restore() {
  RestoreConsole();
}

void WindowsConsoleDevice::SetCleanup(void (*hook)()) {
  cleanup = hook;
}

void WindowsConsoleDevice::SetQuitHandler(void (*handler)()) {
  quitHandler = handler;
}

void WindowsConsoleDevice::SetUnload(void (*hook)()) {
  unload = hook;
}

int WindowsConsoleDevice::BufferHeight() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) return 25;
  return info.dwSize.Y;
}

// The driver asks for the buffer, then the window, then the buffer again (the
// one order that works from any size). A step may fail on the way; what counts
// is the console after the last one, which each step reads back.
void WindowsConsoleDevice::SetBufferSize(int cols, int rows) {
  SetConsoleScreenBufferSize(out_, At(cols, rows));
  wantCols_ = cols;
  wantRows_ = rows;
  CheckSize();
}

void WindowsConsoleDevice::SetWindow(const ConsoleRect& window) {
  const SMALL_RECT r = ToSmallRect(window);
  SetConsoleWindowInfo(out_, TRUE, &r);
  CheckSize();
}

void WindowsConsoleDevice::CheckSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) {
    sizeNotice = "The console's size cannot be read: " + std::to_string(GetLastError());
    return;
  }
  // A maximised window keeps a buffer larger than the screen's 80 x 25: the art
  // stands in its top-left corner with the old text around it, so that is
  // said as well as a window too small for the screen.
  const int cols = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (info.dwSize.X == wantCols_ && info.dwSize.Y == wantRows_ && cols == wantCols_ &&
      rows == wantRows_) {
    sizeNotice.clear();
    return;
  }
  // One line of the screen's 80 columns.
  sizeNotice = "Console cannot be made " + std::to_string(wantCols_) + "x" +
               std::to_string(wantRows_) + " (is " + std::to_string(cols) + "x" +
               std::to_string(rows) + "): un-maximise it or pick a smaller font";
}

void WindowsConsoleDevice::SetCursorInfo(int size, bool visible) {
  CONSOLE_CURSOR_INFO info{};
  info.dwSize = static_cast<DWORD>(size);
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(out_, &info);
}

void WindowsConsoleDevice::SetCursorPosition(int x, int y) {
  SetConsoleCursorPosition(out_, At(x, y));
}

void WindowsConsoleDevice::WriteCells(const ScreenCell* cells, int width, int height,
                                      const ConsoleRect& target) {
  if (width <= 0 || height <= 0) return;
  std::vector<CHAR_INFO> block(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = ToCharInfo(cells[i]);
  SMALL_RECT region = ToSmallRect(target);
  WriteConsoleOutputW(out_, block.data(), At(width, height), At(0, 0), &region);
}

void WindowsConsoleDevice::FillAttribute(uint8_t attr, int count, int x, int y) {
  DWORD written = 0;
  FillConsoleOutputAttribute(out_, attr, static_cast<DWORD>(count), At(x, y), &written);
}

void WindowsConsoleDevice::FillCharacter(uint8_t ch, int count, int x, int y) {
  DWORD written = 0;
  FillConsoleOutputCharacterW(out_, Glyph(ch), static_cast<DWORD>(count), At(x, y), &written);
}

void WindowsConsoleDevice::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX,
                                      int destY, ScreenCell fill) {
  const SMALL_RECT s = ToSmallRect(scroll);
  const SMALL_RECT c = ToSmallRect(clip);
  const CHAR_INFO f = ToCharInfo(fill);
  ScrollConsoleScreenBufferW(out_, &s, &c, At(destX, destY), &f);
}

uint8_t WindowsConsoleDevice::ReadAttribute(int x, int y) {
  WORD attr = 0;
  DWORD read = 0;
  ReadConsoleOutputAttribute(out_, &attr, 1, At(x, y), &read);
  return static_cast<uint8_t>(attr & 0xFF);
}

// The extended flag with the QuickEdit and insert bits clear switches both off:
// with QuickEdit on, one mouse click starts a selection that stops all drawing
// (the music plays on) until a key is pressed.
void WindowsConsoleDevice::SetInputMode(uint32_t mode) {
  SetConsoleMode(in_, (mode & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE)) |
                          ENABLE_EXTENDED_FLAGS);
}

bool WindowsConsoleDevice::WaitInput(uint32_t timeoutMs) {
  HANDLE waitFor[2] = {in_, quitEvent};
  const DWORD r = WaitForMultipleObjects(quitEvent != nullptr ? 2 : 1, waitFor, FALSE,
                                         timeoutMs == kInfinite ? INFINITE : timeoutMs);
  if (r == WAIT_OBJECT_0 + 1) Quit();
  return r == WAIT_OBJECT_0;
}

bool WindowsConsoleDevice::ReadInputEvent(InputEvent& event) {
  INPUT_RECORD record{};
  DWORD read = 0;
  if (!ReadConsoleInputW(in_, &record, 1, &read) || read == 0) return false;
  event = InputEvent{};
  switch (record.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      if (TranslateKeyRecord(k.bKeyDown != 0, k.wVirtualKeyCode, k.wVirtualScanCode,
                             static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState,
                             event)) {
        return true;
      }
      // No code-page-437 byte for the character: a key the drivers drop. An
      // Alt release stays one, so that an Alt code in progress ends with it.
      event.Type = InputEventType::Key;
      event.KeyDown = false;
      event.VirtualKeyCode = k.wVirtualKeyCode;
      event.VirtualScanCode = k.wVirtualScanCode;
      event.ControlKeyState = k.dwControlKeyState;
      return true;
    }
    case MOUSE_EVENT:
      event.Type = InputEventType::Mouse;
      return true;
    case WINDOW_BUFFER_SIZE_EVENT:
      event.Type = InputEventType::WindowBufferSize;
      return true;
    case MENU_EVENT:
      event.Type = InputEventType::Menu;
      return true;
    default:
      event.Type = InputEventType::Focus;
      return true;
  }
}

uint32_t WindowsConsoleDevice::PendingEvents() {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(in_, &count)) return 0;
  return count;
}

void WindowsConsoleDevice::Sleep(uint32_t ms) {
  PauseOrQuit(ms);
}

uint64_t WindowsConsoleDevice::TickCount() {
  return GetTickCount64();
}

}  // namespace vora
