#include "console/tables/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vora {

namespace {

// The glyphs of bytes 0 to 31 and 127 to 255; 32 to 126 are ASCII.
constexpr char16_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char16_t kHigh[129] = {
    0x2302,                                                          // 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

// Look-alikes that keyboards and fonts commonly produce for a cp437 glyph.
constexpr std::pair<char16_t, uint8_t> kAlternates[] = {
    {0x03B2, 225},  // Greek small beta for sharp s
    {0x03BC, 230},  // Greek small mu for micro sign
    {0x2126, 234},  // ohm sign for capital omega
    {0x2205, 237},  // empty set for small phi
    {0x03D5, 237},  // phi symbol
    {0x2208, 238},  // element of for small epsilon
    {0x220A, 238},
};

struct GlyphUtf8 {
  char Bytes[4] = {};
  uint8_t Length = 0;
};

struct Tables {
  std::array<GlyphUtf8, 256> Utf8{};
  // Sorted by code point for the reverse lookup.
  std::array<std::pair<char32_t, uint8_t>, 256 + std::size(kAlternates)> Reverse{};
};

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      GlyphUtf8& g = t.Utf8[static_cast<std::size_t>(b)];
      g.Length = static_cast<uint8_t>(EncodeUtf8(Cp437Glyph(byte), g.Bytes));
      t.Reverse[static_cast<std::size_t>(b)] = {Cp437ToUnicode(byte), byte};
    }
    std::size_t i = 256;
    for (const auto& [cp, byte] : kAlternates) t.Reverse[i++] = {cp, byte};
    std::sort(t.Reverse.begin(), t.Reverse.end());
    return t;
  }();
  return tables;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  return kHigh[byte - 127];
}

char32_t Cp437Glyph(uint8_t byte) {
  if (byte == 0 || byte == 255) return U' ';
  return Cp437ToUnicode(byte);
}

std::string_view Cp437GlyphUtf8(uint8_t byte) {
  const GlyphUtf8& g = GetTables().Utf8[byte];
  return {g.Bytes, g.Length};
}

int UnicodeToCp437(char32_t cp) {
  const auto& rev = GetTables().Reverse;
  const auto it = std::lower_bound(rev.begin(), rev.end(), cp,
                                   [](const auto& entry, char32_t v) { return entry.first < v; });
  if (it == rev.end() || it->first != cp) return -1;
  return it->second;
}

Utf8Status DecodeUtf8(const uint8_t* p, std::size_t n, char32_t& cp, std::size_t& length) {
  const uint8_t b0 = p[0];
  length = 1;
  if (b0 < 0x80) {
    cp = b0;
    return Utf8Status::Ok;
  }
  std::size_t need;
  char32_t value;
  char32_t minimum;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2, value = b0 & 0x1Fu, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3, value = b0 & 0x0Fu, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4, value = b0 & 0x07u, minimum = 0x10000;
  } else {
    return Utf8Status::Invalid;  // continuation byte, C0/C1 overlong lead, or F5..FF
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= n) return Utf8Status::Incomplete;
    if ((p[i] & 0xC0) != 0x80) return Utf8Status::Invalid;
    value = (value << 6) | (p[i] & 0x3Fu);
    // Reject overlong and out-of-range forms as soon as the second byte shows them,
    // so an invalid start is never held back waiting for more bytes.
    if (i == 1) {
      if (need == 3 && b0 == 0xE0 && p[1] < 0xA0) return Utf8Status::Invalid;
      if (need == 3 && b0 == 0xED && p[1] >= 0xA0) return Utf8Status::Invalid;  // surrogates
      if (need == 4 && b0 == 0xF0 && p[1] < 0x90) return Utf8Status::Invalid;
      if (need == 4 && b0 == 0xF4 && p[1] >= 0x90) return Utf8Status::Invalid;
    }
  }
  if (value < minimum) return Utf8Status::Invalid;
  cp = value;
  length = need;
  return Utf8Status::Ok;
}

std::size_t EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace vora
