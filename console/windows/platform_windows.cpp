// The Windows platform: the console is the process's console (its window),
// reached through standard input and output or CONIN$ and CONOUT$.
#include <windows.h>

#include "console/drivers/platform.h"
#include "console/windows/windows_console_device.h"

namespace vora {

const char* const kPlatformConsoleName = "console";

bool PlatformHasConsole() {
  // Standard output may be redirected while the console is still there.
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  const bool ok = GetConsoleMode(out, &mode) != 0;
  CloseHandle(out);
  return ok;
}

std::unique_ptr<ConsoleDevice> OpenPlatformConsole(std::string& whyNot) {
  std::unique_ptr<WindowsConsoleDevice> device = WindowsConsoleDevice::Open();
  if (!device) whyNot = "cannot open the console";
  return device;
}

void RestorePlatformConsole() noexcept {
  WindowsConsoleDevice::RestoreConsole();
}

void SetPlatformSignalCleanup(void (*hook)()) {
  WindowsConsoleDevice::SetCleanup(hook);
}

void SetPlatformUnloadHook(void (*hook)()) {
  WindowsConsoleDevice::SetUnload(hook);
}

std::string PlatformConsoleNotice() {
  return WindowsConsoleDevice::SizeNotice();
}

// Closing the console window, Ctrl+Break: the program shuts down on its own
// thread as for a lost terminal, so that the music library is unloaded and its
// file can go with the others. (Logging off ends the program without an event.)
void SetConsoleLostHandler(void (*handler)()) {
  WindowsConsoleDevice::SetQuitHandler(handler);
}

}  // namespace vora
