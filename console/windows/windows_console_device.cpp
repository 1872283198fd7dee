#include "console/windows/windows_console_device.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <vector>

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
  bool HaveInfo = false;
};

Saved saved;
std::atomic<bool> owned{false};  // the console is taken over and not yet restored
void (*cleanup)() = nullptr;
void (*quitHandler)() = nullptr;
// Set by a control event for the program's thread; manual reset, never cleared.
HANDLE quitEvent = nullptr;
constexpr DWORD kQuitWaitMs = 10000;
std::terminate_handler previousTerminate = nullptr;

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

void RunCleanup() {
  void (*hook)() = cleanup;
  if (hook != nullptr) hook();
}

// Console control events arrive on a thread of their own. Ctrl+C comes as a key
// (input mode 0); Ctrl+Break, closing the window, logging off and shutting down
// end the process once the handler returns false.
BOOL WINAPI OnControlEvent(DWORD) {
  if (quitHandler != nullptr && quitEvent != nullptr) {
    // The program's thread shuts down and ends the process; this thread waits
    // for that, and does the least itself if it never comes.
    SetEvent(quitEvent);
    Sleep(kQuitWaitMs);
  }
  WindowsConsoleDevice::RestoreConsole();
  RunCleanup();
  return FALSE;
}

// On the program's thread, once a control event has asked for the end.
[[noreturn]] void Quit() {
  if (quitHandler != nullptr) quitHandler();
  WindowsConsoleDevice::RestoreConsole();
  RunCleanup();
  ExitProcess(1);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) {
  WindowsConsoleDevice::RestoreConsole();
  RunCleanup();
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnTerminate() {
  WindowsConsoleDevice::RestoreConsole();
  RunCleanup();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void AtExit() {
  WindowsConsoleDevice::RestoreConsole();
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
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(out, &info)) {
    saved.HaveInfo = true;
    saved.Attributes = info.wAttributes;
    saved.Size = info.dwSize;
  }
  if (quitEvent == nullptr) quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  owned = true;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetUnhandledExceptionFilter(OnUnhandledException);
  previousTerminate = std::set_terminate(OnTerminate);
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(AtExit);
    atExitSet = true;
  }
}

WindowsConsoleDevice::~WindowsConsoleDevice() {
  RestoreConsole();
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
}

void WindowsConsoleDevice::RestoreConsole() noexcept {
  if (!owned.exchange(false)) return;
  if (saved.HaveInMode) SetConsoleMode(saved.In, saved.InMode);
  if (saved.HaveOutMode) SetConsoleMode(saved.Out, saved.OutMode);
  if (saved.HaveCursor) SetConsoleCursorInfo(saved.Out, &saved.Cursor);
  if (saved.HaveInfo) {
    SetConsoleTextAttribute(saved.Out, saved.Attributes);
    // A buffer the magazine shrank to its 25 or 50 rows gets its old height
    // (and scroll-back) again; growing keeps what is on the screen.
    CONSOLE_SCREEN_BUFFER_INFO now{};
    if (GetConsoleScreenBufferInfo(saved.Out, &now) &&
        (now.dwSize.X < saved.Size.X || now.dwSize.Y < saved.Size.Y)) {
      COORD size{std::max(now.dwSize.X, saved.Size.X), std::max(now.dwSize.Y, saved.Size.Y)};
      SetConsoleScreenBufferSize(saved.Out, size);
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

int WindowsConsoleDevice::BufferHeight() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out_, &info)) return 25;
  return info.dwSize.Y;
}

void WindowsConsoleDevice::SetBufferSize(int cols, int rows) {
  SetConsoleScreenBufferSize(out_, At(cols, rows));
}

void WindowsConsoleDevice::SetWindow(const ConsoleRect& window) {
  const SMALL_RECT r = ToSmallRect(window);
  SetConsoleWindowInfo(out_, TRUE, &r);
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

void WindowsConsoleDevice::SetInputMode(uint32_t mode) {
  SetConsoleMode(in_, mode);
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
      // No code-page-437 byte for the character: a key the drivers drop.
      event.Type = InputEventType::Key;
      event.KeyDown = false;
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
  if (quitEvent == nullptr) {
    ::Sleep(ms);
  } else if (WaitForSingleObject(quitEvent, ms) == WAIT_OBJECT_0) {
    Quit();
  }
}

uint64_t WindowsConsoleDevice::TickCount() {
  return GetTickCount64();
}

}  // namespace vora
