// A memory device installed as the process-wide console for one test.
#pragma once

#include <gtest/gtest.h>

#include "console/console_device.h"
#include "console/memory_device.h"

class MemoryConsoleTest : public ::testing::Test {
 protected:
  MemoryConsoleTest() { SetConsoleDevice(&dev); }
  ~MemoryConsoleTest() override { SetConsoleDevice(nullptr); }

  MemoryDevice dev;
};
