// The short-text routines with texts, widths and numbers from the input, texts
// longer than 255 bytes included. No result may pass the 255-byte cut, and each
// result must be what its routine promises (checked here by brute force).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "text/strings.h"

using namespace vora;

namespace {

char Up(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// sub matches text at position at, ignoring ASCII case.
bool MatchesAt(const std::string& sub, const std::string& text, std::size_t at) {
  if (at + sub.size() > text.size()) return false;
  for (std::size_t i = 0; i < sub.size(); ++i) {
    if (Up(sub[i]) != Up(text[at + i])) return false;
  }
  return true;
}

void CheckCase(const std::string& text) {
  const std::string cut = ShortStr(text);
  FUZZ_CHECK(cut.size() <= kShortMax && cut == text.substr(0, kShortMax));
  const std::string upper = UpperStr(text);
  const std::string lower = LowerStr(text);
  FUZZ_CHECK(upper.size() == cut.size() && lower.size() == cut.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    const char c = cut[i];
    FUZZ_CHECK(upper[i] == Up(c));
    FUZZ_CHECK(lower[i] == LoCase(c));
    FUZZ_CHECK(LoCase(c) == ((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c));
  }
}

void CheckPos(const std::string& sub, const std::string& text) {
  const int32_t p = PosNoCase(sub, text);
  const std::string s = ShortStr(sub);
  const std::string t = ShortStr(text);
  FUZZ_CHECK(p >= 0 && p <= static_cast<int32_t>(t.size()));
  if (s.empty()) {
    FUZZ_CHECK(p == 0);
    return;
  }
  // The first match, and none before it.
  const std::size_t end = p > 0 ? static_cast<std::size_t>(p - 1) : t.size();
  for (std::size_t at = 0; at < end; ++at) FUZZ_CHECK(!MatchesAt(s, t, at));
  if (p > 0) FUZZ_CHECK(MatchesAt(s, t, static_cast<std::size_t>(p - 1)));
}

void CheckReplace(const std::string& text, const std::string& find, const std::string& repl) {
  const std::string out = ReplaceText(text, find, repl);
  FUZZ_CHECK(out.size() <= kShortMax);
  if (find.empty() || PosNoCase(find, repl) != 0) {
    FUZZ_CHECK(out == ShortStr(text));  // nothing is replaced
  } else {
    FUZZ_CHECK(PosNoCase(find, out) == 0);  // every occurrence is gone
  }
}

void CheckPads(const std::string& text, uint8_t width, char ch) {
  const std::string right = PadRight(text, width, ch);
  const std::string left = PadLeft(text, width, ch);
  const std::string centre = PadCenter(text, width, ch);
  FUZZ_CHECK(right.size() == width && left.size() == width && centre.size() == width);
  const std::size_t keep = std::min<std::size_t>(text.size(), width);
  const std::size_t fill = width - keep;
  FUZZ_CHECK(right.compare(0, keep, text, 0, keep) == 0);
  FUZZ_CHECK(right.find_first_not_of(ch, keep) == std::string::npos);
  FUZZ_CHECK(left.compare(fill, keep, text, 0, keep) == 0);
  FUZZ_CHECK(left.find_first_not_of(ch) >= fill);
  // Centred: the extra fill character of an odd difference goes to the right.
  const std::size_t before = fill / 2;
  FUZZ_CHECK(centre.compare(before, keep, text, 0, keep) == 0);
  FUZZ_CHECK(centre.find_first_not_of(ch) >= before);
  FUZZ_CHECK(centre.find_first_not_of(ch, before + keep) == std::string::npos);
  const std::string repeated = RepeatChar(ch, width);
  FUZZ_CHECK(repeated.size() == width && repeated.find_first_not_of(ch) == std::string::npos);
}

void CheckPipes(const std::string& text, uint8_t width) {
  const std::string stripped = StripPipe(text);
  FUZZ_CHECK(stripped.size() <= kShortMax && stripped.size() <= text.size());
  const uint8_t visible = VisibleLength(text);
  const std::size_t len = std::min(text.size(), kShortMax);
  FUZZ_CHECK(visible <= len);
  FUZZ_CHECK(CodedWidth(text, width) == static_cast<uint8_t>((width + len - visible) % 256));
  // A text without a pipe character is all visible and keeps every character.
  if (text.find('|') == std::string::npos) {
    FUZZ_CHECK(visible == len && stripped == ShortStr(text));
  }
}

void CheckNumbers(const std::string& text, int32_t n) {
  (void)StrToInt(text);  // any text: no crash, no overflow (UBSan watches)
  const std::string digits = IntToStr(n);
  FUZZ_CHECK(StrToInt(digits) == n);
  FUZZ_CHECK(StrToInt(" \t" + digits) == n);
  FUZZ_CHECK(StrToInt(digits + " ") == 0);  // a blank after the digits is no number
  const std::string two = TwoDigits(n);
  FUZZ_CHECK(two.size() == 2);
  FUZZ_CHECK(two == (digits.size() == 1 ? "0" + digits : digits.substr(0, 2)));
}

void CheckAttr(uint8_t attr) {
  const std::string codes = AttrToPipe(attr);
  FUZZ_CHECK(codes.size() == 6 && codes[0] == '|' && codes[3] == '|');
  FUZZ_CHECK(StrToInt(codes.substr(1, 2)) == attr % 16);
  FUZZ_CHECK(StrToInt(codes.substr(4, 2)) == attr / 16 + 16);
  FUZZ_CHECK(VisibleLength(codes) == 0);
  // Below 128 both are colour codes; with bit 7 the second one is not.
  FUZZ_CHECK(StripPipe(codes) == (attr < 128 ? "" : codes.substr(3)));
}

void CheckSlash(const std::string& path) {
  const std::string out = AddSlash(path);
  const std::string cut = ShortStr(path);
  FUZZ_CHECK(out.size() <= kShortMax);
  if (cut.size() == kShortMax) {
    FUZZ_CHECK(out == cut);
  } else {
    FUZZ_CHECK(out == cut || out == cut + "/");
    FUZZ_CHECK(!out.empty() && out.back() == '/');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string a = in.ConsumeRandomLengthString(400);
  const std::string b = in.ConsumeRandomLengthString(40);
  const std::string c = in.ConsumeRandomLengthString(400);
  const auto width = in.ConsumeIntegral<uint8_t>();
  const auto ch = static_cast<char>(in.ConsumeIntegral<uint8_t>());
  const auto n = in.ConsumeIntegral<int32_t>();
  DateTime when;
  when.Year = in.ConsumeIntegral<uint16_t>();
  when.Month = in.ConsumeIntegral<uint16_t>();
  when.Day = in.ConsumeIntegral<uint16_t>();
  when.Hour = in.ConsumeIntegral<uint16_t>();
  when.Minute = in.ConsumeIntegral<uint16_t>();
  when.Second = in.ConsumeIntegral<uint16_t>();
  const std::string rest = in.ConsumeRemainingBytesAsString();

  for (const std::string* t : {&a, &b, &c, &rest}) {
    CheckCase(*t);
    CheckPads(*t, width, ch);
    CheckPipes(*t, width);
    CheckNumbers(*t, n);
    CheckSlash(*t);
  }
  CheckPos(b, a);
  CheckPos(a, c);
  CheckPos(b, rest);
  CheckReplace(a, b, c);
  CheckReplace(rest, b, c.substr(0, 8));
  CheckReplace(a + rest, b.substr(0, 3), b.substr(std::min<std::size_t>(b.size(), 3), 5));
  CheckAttr(static_cast<uint8_t>(n));
  const std::string date = FormatDate(when, a);
  FUZZ_CHECK(date.size() <= kShortMax);
  return 0;
}
