// The web platform: the console is the page's terminal. A page has no signals
// and cannot lose its terminal; when the reader leaves, the page goes with
// everything in it, its in-memory files included.
#include "console/drivers/platform.h"
#include "console/web/web_device.h"

namespace vora {

const char* const kPlatformConsoleName = "page";

bool PlatformHasConsole() {
  return true;
}

std::unique_ptr<ConsoleDevice> OpenPlatformConsole(std::string& /*whyNot*/) {
  return std::make_unique<WebDevice>();
}

void RestorePlatformConsole() noexcept {}

void SetPlatformSignalCleanup(void (* /*hook*/)()) {}

// The page's files and the music's script go with the page: nothing to unload.
void SetPlatformUnloadHook(void (* /*hook*/)()) {}

// The page's terminal is always 80 by 25.
std::string PlatformConsoleNotice() {
  return std::string();
}

void SetConsoleLostHandler(void (* /*handler*/)()) {}

}  // namespace vora
