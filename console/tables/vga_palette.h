// The 16 PC colours as the VGA text mode shows them, and the nearest colours
// of a 256-colour terminal's fixed part (the 6x6x6 cube at 16 to 231 and the
// grey ramp at 232 to 255). Indices 0 to 15 are left out: they are the
// reader's own palette, which is what the 256-colour form is there to avoid.
#pragma once

#include <array>
#include <cstdint>

#include "base/colours.h"

namespace vora {

// The colour of index 16 to 255 as xterm defines it: cube levels 0, 95, 135,
// 175, 215, 255; grey ramp 8, 18, ..., 238.
constexpr Rgb Xterm256Colour(int index) {
  constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {kLevels[i / 36], kLevels[(i / 6) % 6], kLevels[i % 6]};
}

// A colour in CIELAB (D65 white), where distances follow what the eye sees.
struct Lab {
  double L, A, B;
};
Lab ToLab(Rgb c);
// The CIEDE2000 colour difference: about 1 is the smallest difference a
// reader notices side by side.
double DeltaE2000(const Lab& x, const Lab& y);

// The index from 16 to 255 that looks nearest to c (CIEDE2000; the lower
// index on a tie).
uint8_t Nearest256(Rgb c);

// The 256-colour index for each of the 16 PC colours (worked out once).
const std::array<uint8_t, 16>& PcTo256();

}  // namespace vora
