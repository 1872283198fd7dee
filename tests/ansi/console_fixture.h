// A memory console with the shared screen and keyboard handed to the helpers,
// for the interpreter and player tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/memory_device.h"
#include "text/console_helpers.h"

class MemoryConsole : public ::testing::Test {
 protected:
  MemoryConsole() {
    SetConsoleDevice(&dev);
    scr = std::make_unique<TOutput>(true);
    kb = std::make_unique<TInput>();
    SetConsoleObjects(scr.get(), kb.get());
  }
  ~MemoryConsole() override {
    SetConsoleObjects(nullptr, nullptr);
    kb.reset();
    scr.reset();
    SetConsoleDevice(nullptr);
  }

  // Console row y (1-based), NULs as blanks, trailing blanks cut.
  std::string Row(int y) const { return dev.RowString(y - 1); }
  // Console cell at column x, row y (1-based).
  const ScreenCell& At(int x, int y) const { return dev.Cell(x - 1, y - 1); }

  MemoryDevice dev;
  std::unique_ptr<TOutput> scr;
  std::unique_ptr<TInput> kb;
};
