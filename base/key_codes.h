// Key and control codes, named once for every layer: the bytes ReadKey returns
// and screen and text files carry, and the extended key codes that follow a 0
// from ReadKey (PC BIOS numbering, as the keyboard driver translates them).
#pragma once

#include <cstdint>

namespace vora::keys {

// Control characters: key bytes, and bytes of screen and text files.
inline constexpr uint8_t kCtrlA = 1;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kLf = 10;
inline constexpr uint8_t kFf = 12;
inline constexpr uint8_t kCr = 13;
inline constexpr uint8_t kEnter = kCr;
inline constexpr uint8_t kCtrlS = 19;
inline constexpr uint8_t kCtrlY = 25;
inline constexpr uint8_t kCtrlZ = 26;  // also the end of a screen or text file
inline constexpr uint8_t kEsc = 27;

// Extended key codes: the byte after a 0 from ReadKey.
inline constexpr uint8_t kF1 = 59;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kCtrlLeft = 115;
inline constexpr uint8_t kCtrlRight = 116;

}  // namespace vora::keys
