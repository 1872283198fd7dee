// Code page 437: each byte's glyph as a Unicode code point, its UTF-8 form for
// output, and the reverse mapping used to turn typed UTF-8 into cp437 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vora {

// The code point of a cp437 byte as the IBM PC draws it, the control range
// included: 1 is U+263A, 13 U+266A, 127 U+2302. Byte 0 maps to U+0000 and byte
// 255 to U+00A0 (no-break space).
char32_t Cp437ToUnicode(uint8_t byte);

// The code point a terminal should show for a cell holding this byte: the
// glyph above, except that bytes 0 and 255 show as a plain blank (U+0020).
char32_t Cp437Glyph(uint8_t byte);

// The UTF-8 bytes of Cp437Glyph(byte), 1 to 3 of them.
std::string_view Cp437GlyphUtf8(uint8_t byte);

// The cp437 byte for a code point, or -1 when the code page has none. Every
// glyph of the table maps back to its byte (U+0000 to 0), and a few common
// look-alikes map too (Greek small beta to 225, micro/mu to 230, ohm to 234).
int UnicodeToCp437(char32_t cp);

enum class Utf8Status : uint8_t {
  Ok,          // one code point decoded
  Incomplete,  // the bytes so far are the start of a valid sequence
  Invalid,     // the first byte starts no valid sequence (drop it)
};

// Decodes one UTF-8 sequence from the start of p[0..n). On Ok, cp and length
// are set; on Invalid, length is 1. Overlong forms, surrogates and code points
// above U+10FFFF are invalid. Precondition: n > 0.
Utf8Status DecodeUtf8(const uint8_t* p, std::size_t n, char32_t& cp, std::size_t& length);

// Writes the UTF-8 form of cp to out (room for 4 bytes); returns the count.
std::size_t EncodeUtf8(char32_t cp, char* out);

}  // namespace vora
