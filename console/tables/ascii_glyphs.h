// The plain-ASCII look-alike of every code-page-437 glyph, for a reader who
// asked for ASCII only: what the screen driver sends in its ASCII mode.
#pragma once

#include <cstdint>

namespace vora {

// The printable ASCII character (32 to 126) that looks most like the glyph of
// a code-page-437 byte: printable ASCII stands for itself, blocks and shades
// become a density ramp, box lines and corners "-", "|", "=" and "+", arrows
// and triangles point the same way, accented letters lose their accent, Greek
// and mathematical signs take the Latin letter or sign they resemble, and the
// two blanks (0 and 255) stay blanks.
char AsciiLookalike(uint8_t byte);

}  // namespace vora
