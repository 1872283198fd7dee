// The PC text colours: how their order maps to ANSI's, and the VGA palette.
#pragma once

#include <cstdint>

namespace vora {

// PC colour number (0 to 7) to ANSI colour index, and back: blue and red, cyan
// and brown swap places, so the mapping is its own inverse.
inline constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

inline constexpr uint8_t PcToAnsi(uint8_t pc) {
  return kPcToAnsi[pc & 7];
}
inline constexpr uint8_t AnsiToPc(uint8_t ansi) {
  return kPcToAnsi[ansi & 7];
}

struct Rgb {
  uint8_t R, G, B;
};

// The VGA text-mode palette, by PC colour number (brown is brown, not dark yellow).
inline constexpr Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

static_assert(AnsiToPc(PcToAnsi(6)) == 6 && PcToAnsi(1) == 4);

}  // namespace vora
