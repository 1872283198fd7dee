// The POSIX platform: the console is the process's terminal.
#include "console/drivers/platform.h"

#include "console/terminal/terminal_device.h"

namespace vora {

const char* const kPlatformConsoleName = "terminal";

bool PlatformHasConsole() {
  return TerminalDevice::IsTerminal(1);
}

std::unique_ptr<ConsoleDevice> OpenPlatformConsole(std::string& whyNot) {
  std::unique_ptr<TerminalDevice> device = TerminalDevice::Open();
  if (!device) whyNot = "cannot open the terminal";
  return device;
}

void RestorePlatformConsole() noexcept {
  TerminalDevice::RestoreTerminal();
}

void SetPlatformSignalCleanup(void (*hook)()) {
  TerminalDevice::SetSignalCleanup(hook);
}

void SetPlatformUnloadHook(void (*)()) {}

std::string PlatformConsoleNotice() {
  return "";
}

void SetConsoleLostHandler(void (*handler)()) {
  TerminalDevice::SetHangupHandler(handler);
}

}  // namespace vora
