#include "console/tables/ascii_glyphs.h"

#include <array>

namespace vora {

namespace {

// One row per 16 bytes, in code-page order; the comments name the glyphs.
// Chosen so that art still reads: the shades and the full block form the ramp
// ". : % #" (light, medium, dark, full), a lower half block is "_" and an upper
// one '"', so a band of half blocks stays a band, and every corner and tee of
// both line weights is "+", so a frame of any style closes.
constexpr char kTable[257] =
    // 00-0F: blank, faces, card suits, bullets, circles, male/female, notes, sun
    " o@v****#o#o+dd*"
    // 10-1F: triangles right/left, arrows up-down, double !, pilcrow, section,
    // thick bar, arrows (up-down on base, up, down, right, left), right angle,
    // left-right arrow, triangles up/down
    "><|!PS=|^v><L-^v"
    // 20-7F: printable ASCII for itself; 7F the house
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    // 80-8F: C-cedilla, u e a a a a c e e e i i i A A (umlauts, accents, rings)
    "CueaaaaceeeiiiAA"
    // 90-9F: E-acute, ae, AE, o o o u u y O U, cent, pound, yen, peseta, florin
    "EaAooouuyOUcLYPf"
    // A0-AF: a i o u n N, ordinal a and o, inverted ?, reversed and plain not,
    // one half, one quarter, inverted !, guillemets
    "aiounNao?--%%!<>"
    // B0-BF: light, medium, dark shade; box lines and corners
    ".:%|++++++|+++++"
    // C0-CF: box corners, tees, lines and crosses
    "++++-++++++++=++"
    // D0-DF: box tees and corners; full block, lower half, left half, right
    // half, upper half
    "+++++++++++#_||\""
    // E0-EF: alpha, sharp s, Gamma, pi, Sigma, sigma, mu, tau, Phi, Theta,
    // Omega, delta, infinity, phi, epsilon, intersection
    "aBrnEoutOOOd8oen"
    // F0-FF: identical to, plus-minus, >=, <=, the integral halves (the menus'
    // more-above and more-below marks), division, almost equal, degree, the two
    // middle dots, square root, superscript n and 2, small square, no-break space
    "=+><^v/~o..vn2# ";

static_assert(sizeof kTable == 257, "one character for each of the 256 bytes");

}  // namespace

char AsciiLookalike(uint8_t byte) {
  return kTable[byte];
}

}  // namespace vora
