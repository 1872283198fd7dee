#include "console/drivers/key_record.h"

#include "console/tables/cp437.h"

namespace vora {

bool TranslateKeyRecord(bool keyDown, uint16_t virtualKey, uint16_t scanCode, char16_t ch,
                        uint32_t controlState, InputEvent& event) {
  uint8_t byte = 0;
  if (ch < 32 || ch == 127) {
    byte = static_cast<uint8_t>(ch);
  } else {
    const int mapped = UnicodeToCp437(static_cast<char32_t>(ch));
    if (mapped < 0) return false;
    byte = static_cast<uint8_t>(mapped);
  }
  event = InputEvent{};
  event.Type = InputEventType::Key;
  event.KeyDown = keyDown;
  event.VirtualKeyCode = virtualKey;
  event.VirtualScanCode = scanCode;
  event.Char = byte;
  event.ControlKeyState = controlState;
  return true;
}

}  // namespace vora
