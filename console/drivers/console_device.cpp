#include "console/drivers/console_device.h"

#include <stdexcept>

namespace vora {

namespace {
ConsoleDevice* g_device = nullptr;
}  // namespace

void SetConsoleDevice(ConsoleDevice* device) {
  g_device = device;
}

ConsoleDevice& Console() {
  // A driver created before start-up chose a device is a programming error;
  // fail loudly instead of dereferencing null.
  if (g_device == nullptr) throw std::logic_error("no console device set");
  return *g_device;
}

bool HasConsoleDevice() {
  return g_device != nullptr;
}

}  // namespace vora
