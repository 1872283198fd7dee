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

void SetConsoleLostHandler(void (* /*handler*/)()) {}

// The page's music is in its audio worklet, which the page itself ends.
void SetPlatformUnloadHook(void (* /*hook*/)()) {}

std::string PlatformConsoleNotice() {
  return "";
}

}  // namespace vora
