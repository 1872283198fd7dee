// The US keyboard layout: which key types a printable ASCII character, for
// the key events made from characters (the terminal's bytes, scripted input).
#pragma once

#include <cstdint>

namespace vora {

// Virtual key code and set-1 scan code of a key, and whether it needs Shift.
struct UsKey {
  uint16_t Vk = 0;
  uint16_t Scan = 0;
  bool Shift = false;
};

// Set-1 scan codes of the letter keys, indexed by letter - 'a'.
extern const uint8_t kUsLetterScan[26];

// The key that types ch (32 to 126); all zero when no key does.
UsKey LookUpUsKey(uint8_t ch);

}  // namespace vora
