// A memory-device screen and keyboard for the application's tests.
#pragma once

#include <gtest/gtest.h>

#include "console/memory_device.h"
#include "text/console_helpers.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetConsoleDevice(&dev);
    screen = new TOutput(true);
    keyboard = new TInput();
    SetConsoleObjects(screen, keyboard);
  }
  void TearDown() override {
    SetConsoleObjects(nullptr, nullptr);
    delete screen;
    delete keyboard;
  }

  // The characters the console shows on row y (1-based), NUL as blank.
  std::string Row(int y) const { return dev.RowText(y - 1); }

  MemoryDevice dev;
  TOutput* screen = nullptr;
  TInput* keyboard = nullptr;
};
