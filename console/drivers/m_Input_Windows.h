// The keyboard input driver: console key events into key bytes in the PC BIOS
// convention (a character, or 0 and an extended key code), through a 64-slot ring.
#pragma once

#include <cstdint>

#include "console/drivers/console_device.h"

namespace vora {

class TInputWindows {
 public:
  TInputWindows();           // Create: input mode 0, empty ring
  virtual ~TInputWindows();  // Destroy: the input mode is not restored
  TInputWindows(const TInputWindows&) = delete;
  TInputWindows& operator=(const TInputWindows&) = delete;

  uint8_t ReadKey();
  bool KeyPressed();
  bool WaitForKey(uint32_t ms);
  bool PumpEvents();
  void PushKey(uint8_t b);
  uint8_t TranslateScan(uint16_t scan, uint32_t state, uint16_t vk);

  ConsoleDevice* Handle = nullptr;
  uint8_t Keys[64] = {};  // slots 1 to 64 live at Keys[0] to Keys[63]
  uint8_t ReadPos = 0;
  uint8_t WritePos = 0;
  bool AltNumActive = false;
  uint8_t AltNumCode = 0;
  // The code began with a 0 (Alt+0nnn): a code of the ANSI code page, where one
  // without it (Alt+nnn) is a code-page-437 code, as the Windows console reads them.
  bool AltNumAnsi = false;
};

}  // namespace vora
