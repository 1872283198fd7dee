// Pieces the benchmarks share: a deterministic generator for their input, and
// a console device installed with a screen and a keyboard for one scope.
#pragma once

#include <cstdint>

#include "console/drivers/console_device.h"
#include "console/drivers/m_Input.h"
#include "console/drivers/m_Output.h"
#include "text/console_helpers.h"

namespace vora {

// A small deterministic generator, so every run works on the same bytes.
class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint64_t state_;
};

// The device is the console, with a fresh screen and keyboard handed to the
// helpers, from construction to destruction.
class ConsoleSession {
 public:
  explicit ConsoleSession(ConsoleDevice& device) : installed_(device), screen_(true) {
    SetConsoleObjects(&screen_, &keyboard_);
  }
  ~ConsoleSession() { SetConsoleObjects(nullptr, nullptr); }
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

 private:
  // Installs the device before the screen is made and removes it last.
  struct Installed {
    explicit Installed(ConsoleDevice& device) { SetConsoleDevice(&device); }
    ~Installed() { SetConsoleDevice(nullptr); }
  };

  Installed installed_;
  TOutput screen_;
  TInput keyboard_;
};

}  // namespace vora
