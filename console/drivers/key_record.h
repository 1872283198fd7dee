// A Windows console key record as the drivers see it. The console reports a
// key's character in UTF-16; the drivers work in code page 437.
#pragma once

#include <cstdint>

#include "console/drivers/console_device.h"

namespace vora {

// Fills event from the fields of a key record: the character as its
// code-page-437 byte (control codes below 32 and DEL as they are), the other
// fields unchanged. False when the character has no code-page-437 byte: such a
// key gives no event, as a code-page-437 console would give no character.
bool TranslateKeyRecord(bool keyDown, uint16_t virtualKey, uint16_t scanCode, char16_t ch,
                        uint32_t controlState, InputEvent& event);

}  // namespace vora
