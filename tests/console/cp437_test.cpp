// Code page 437: the glyph table, its reverse, and the UTF-8 helpers.
#include "console/tables/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vora;

namespace {

TEST(Cp437, GlyphsOfKnownBytes) {
  const std::pair<int, char32_t> rows[] = {
      {0, 0x0000},   {1, 0x263A},   {2, 0x263B},   {7, 0x2022},   {8, 0x25D8},   {10, 0x25D9},
      {13, 0x266A},  {15, 0x263C},  {16, 0x25BA},  {24, 0x2191},  {27, 0x2190},  {31, 0x25BC},
      {32, 0x0020},  {'A', 'A'},    {126, '~'},    {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9},
      {155, 0x00A2}, {158, 0x20A7}, {159, 0x0192}, {169, 0x2310}, {176, 0x2591}, {179, 0x2502},
      {196, 0x2500}, {201, 0x2554}, {206, 0x256C}, {219, 0x2588}, {223, 0x2580}, {224, 0x03B1},
      {225, 0x00DF}, {227, 0x03C0}, {230, 0x00B5}, {234, 0x03A9}, {236, 0x221E}, {249, 0x2219},
      {250, 0x00B7}, {252, 0x207F}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (auto [byte, cp] : rows) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(byte)), cp) << byte;
  }
}

TEST(Cp437, TableIsOneToOneAndReversible) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(cp).second) << "code point used twice: byte " << b;
    EXPECT_EQ(UnicodeToCp437(cp), b);
  }
}

TEST(Cp437, ZeroAndFfShowAsBlanks) {
  EXPECT_EQ(Cp437Glyph(0), U' ');
  EXPECT_EQ(Cp437Glyph(255), U' ');
  EXPECT_EQ(Cp437GlyphUtf8(0), " ");
  EXPECT_EQ(Cp437GlyphUtf8(255), " ");
  for (int b = 1; b < 255; ++b) {
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(b)), Cp437ToUnicode(static_cast<uint8_t>(b)));
  }
}

TEST(Cp437, GlyphUtf8DecodesBackToTheGlyph) {
  for (int b = 0; b < 256; ++b) {
    const std::string_view s = Cp437GlyphUtf8(static_cast<uint8_t>(b));
    ASSERT_GE(s.size(), 1u);
    ASSERT_LE(s.size(), 3u);
    char32_t cp = 0;
    std::size_t len = 0;
    ASSERT_EQ(DecodeUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size(), cp, len),
              Utf8Status::Ok);
    EXPECT_EQ(len, s.size());
    EXPECT_EQ(cp, Cp437Glyph(static_cast<uint8_t>(b)));
  }
  EXPECT_EQ(Cp437GlyphUtf8(1), "\xe2\x98\xba");
  EXPECT_EQ(Cp437GlyphUtf8(130), "\xc3\xa9");
}

TEST(Cp437, LookAlikesAndMissing) {
  EXPECT_EQ(UnicodeToCp437(0x03B2), 225);  // beta for sharp s
  EXPECT_EQ(UnicodeToCp437(0x03BC), 230);  // mu for micro
  EXPECT_EQ(UnicodeToCp437(0x2126), 234);  // ohm for omega
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);   // euro sign
  EXPECT_EQ(UnicodeToCp437(0x00E8), 138);  // e grave
  EXPECT_EQ(UnicodeToCp437(0x110000), -1);
}

TEST(Utf8, Decoding) {
  struct Row {
    std::string Bytes;
    Utf8Status Status;
    char32_t Cp;
    std::size_t Length;
  };
  const Row rows[] = {
      {"A", Utf8Status::Ok, 'A', 1},
      {"\xc3\xa9", Utf8Status::Ok, 0xE9, 2},
      {"\xe2\x96\x91", Utf8Status::Ok, 0x2591, 3},
      {"\xf0\x9f\x98\x80", Utf8Status::Ok, 0x1F600, 4},
      {"\xc3", Utf8Status::Incomplete, 0, 1},
      {"\xe2\x96", Utf8Status::Incomplete, 0, 1},
      {"\xa9", Utf8Status::Invalid, 0, 1},              // a lone continuation byte
      {"\xc0\x80", Utf8Status::Invalid, 0, 1},          // overlong NUL
      {"\xe0\x80\xaf", Utf8Status::Invalid, 0, 1},      // overlong slash
      {"\xe0\x80", Utf8Status::Invalid, 0, 1},          // known overlong before it is complete
      {"\xed\xa0\x80", Utf8Status::Invalid, 0, 1},      // a surrogate
      {"\xf4\x90\x80\x80", Utf8Status::Invalid, 0, 1},  // above U+10FFFF
      {"\xc3(", Utf8Status::Invalid, 0, 1},
      {"\xff", Utf8Status::Invalid, 0, 1},
  };
  for (const Row& r : rows) {
    char32_t cp = 0;
    std::size_t len = 0;
    const Utf8Status st =
        DecodeUtf8(reinterpret_cast<const uint8_t*>(r.Bytes.data()), r.Bytes.size(), cp, len);
    EXPECT_EQ(st, r.Status) << r.Bytes;
    if (st == Utf8Status::Ok) {
      EXPECT_EQ(cp, r.Cp) << r.Bytes;
    }
    if (st != Utf8Status::Incomplete) {
      EXPECT_EQ(len, r.Length) << r.Bytes;
    }
  }
}

TEST(Utf8, EncodingRoundTrips) {
  for (char32_t cp : {U'\0', U'A', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
                      char32_t{0x2591}, char32_t{0xFFFD}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    char buf[4];
    const std::size_t n = EncodeUtf8(cp, buf);
    char32_t back = 0;
    std::size_t len = 0;
    ASSERT_EQ(DecodeUtf8(reinterpret_cast<const uint8_t*>(buf), n, back, len), Utf8Status::Ok);
    EXPECT_EQ(back, cp);
    EXPECT_EQ(len, n);
  }
}

}  // namespace
