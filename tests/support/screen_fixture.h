// Memory-device consoles for unit tests: a memory device installed as the
// process-wide console, and on top of it a screen and a keyboard object handed
// to the console helpers. Positions in the helpers are 1-based, as the program
// uses them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/drivers/console_device.h"
#include "console/drivers/m_Input.h"
#include "console/drivers/m_Output.h"
#include "console/memory/memory_device.h"
#include "text/console_helpers.h"

namespace vora {

// Device: MemoryDevice or a test's own subclass of it, installed as the console
// for the length of one test.
template <class Device>
class BasicDeviceTest : public ::testing::Test {
 protected:
  BasicDeviceTest() { SetConsoleDevice(&dev); }
  ~BasicDeviceTest() override { SetConsoleDevice(nullptr); }

  Device dev;
};

// The device with the shared screen and keyboard handed to the helpers.
template <class Device>
class BasicConsoleTest : public BasicDeviceTest<Device> {
 protected:
  BasicConsoleTest() {
    screen = std::make_unique<TOutput>(true);
    keyboard = std::make_unique<TInput>();
    SetConsoleObjects(screen.get(), keyboard.get());
  }
  ~BasicConsoleTest() override {
    SetConsoleObjects(nullptr, nullptr);
    keyboard.reset();
    screen.reset();
  }

  // Console row y, NULs as blanks, trailing blanks cut.
  std::string Row(int y) const { return this->dev.RowString(y - 1); }
  // Console cell at column x, row y.
  const ScreenCell& At(int x, int y) const { return this->dev.Cell(x - 1, y - 1); }

  std::unique_ptr<TOutput> screen;
  std::unique_ptr<TInput> keyboard;
};

using DeviceTest = BasicDeviceTest<MemoryDevice>;
using ConsoleTest = BasicConsoleTest<MemoryDevice>;

}  // namespace vora
