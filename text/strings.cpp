#include "text/strings.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "base/pipe_code.h"

namespace vora {

namespace {

char UpCase(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Value of one digit in the given base, or -1.
int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') {
    v = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    v = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    v = c - 'A' + 10;
  }
  return v < base ? v : -1;
}

}  // namespace

std::string ShortStr(std::string text) {
  if (text.size() > kShortMax) text.resize(kShortMax);
  return text;
}

char LoCase(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string UpperStr(std::string text) {
  for (char& c : text) c = UpCase(c);
  return ShortStr(std::move(text));
}

std::string LowerStr(std::string text) {
  for (char& c : text) c = LoCase(c);
  return ShortStr(std::move(text));
}

int32_t PosNoCase(const std::string& sub, const std::string& text) {
  if (sub.empty()) return 0;
  const std::size_t at = UpperStr(text).find(UpperStr(sub));
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

std::string ReplaceText(std::string text, const std::string& find, const std::string& repl) {
  text = ShortStr(std::move(text));
  // A replacement that holds the search text would be found again at once:
  // nothing is replaced at all.
  if (PosNoCase(find, repl) != 0) return text;
  for (int32_t p = PosNoCase(find, text); p > 0; p = PosNoCase(find, text)) {
    const std::size_t at = static_cast<std::size_t>(p - 1);
    text.replace(at, find.size(), repl);
    text = ShortStr(std::move(text));
  }
  return text;
}

std::string AddSlash(std::string path) {
  path = ShortStr(std::move(path));
  const bool ends = !path.empty() && (path.back() == kPathSeparator || path.back() == '/');
  if (path.size() < kShortMax && !ends) path += kPathSeparator;
  return path;
}

std::string RepeatChar(char ch, uint8_t count) {
  return std::string(count, ch);
}

std::string PadRight(std::string text, uint8_t width, char ch) {
  if (text.size() > width) {
    text.resize(width);
  } else {
    text.append(width - text.size(), ch);
  }
  return text;
}

std::string PadLeft(std::string text, uint8_t width, char ch) {
  if (text.size() >= width) {
    text.resize(width);
    return text;
  }
  return std::string(width - text.size(), ch) + text;
}

std::string PadCenter(std::string text, uint8_t width, char ch) {
  if (text.size() > width) {
    text.resize(width);
    return text;
  }
  const std::size_t d = width - text.size();
  const std::size_t left = d / 2;
  return std::string(left, ch) + text + std::string(d - left, ch);
}

std::string StripPipe(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '|' && i + 2 < text.size()) {
      // The pair is consumed either way, so its characters never start a code.
      const std::string pair = text.substr(i + 1, 2);
      if (PipeColour(pair, PipeRule::Text) < 0) out.append(text, i, 3);
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return ShortStr(std::move(out));
}

uint8_t VisibleLength(std::string text) {
  text = ShortStr(std::move(text));
  // Deleting the first code each time is the same as walking left to right and
  // skipping three characters at every pipe that has two characters after it.
  std::size_t visible = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '|' && i + 2 < text.size()) {
      i += 3;
    } else {
      ++visible;
      ++i;
    }
  }
  return static_cast<uint8_t>(visible);
}

uint8_t CodedWidth(const std::string& text, uint8_t width) {
  const std::size_t len = std::min(text.size(), kShortMax);
  return static_cast<uint8_t>((width + len - VisibleLength(text)) % 256);
}

std::string AttrToPipe(uint8_t attr) {
  std::string codes(1, '|');
  codes += PadLeft(IntToStr(attr % 16), 2, '0');
  codes += '|';
  codes += PadLeft(IntToStr(attr / 16 + 16), 2, '0');
  return codes;
}

int32_t StrToInt(const std::string& text) {
  const NumberStart start = ReadNumberStart(text);
  std::size_t i = start.Digits;
  const std::size_t n = text.size();
  const bool negative = start.Negative;
  const int base = start.Base;
  if (i >= n) return 0;  // nothing after the blanks, sign or prefix

  // Decimal numbers stop at the signed range; a prefixed number may use all 32
  // bits and is read as two's complement.
  const uint64_t limit = base == 10 ? (negative ? 2147483648ull : 2147483647ull) : 0xFFFFFFFFull;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return 0;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (value > limit) return 0;
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = ~bits + 1u;
  return static_cast<int32_t>(bits);
}

std::string IntToStr(int32_t n) {
  return std::to_string(n);
}

std::string TwoDigits(int32_t n) {
  const std::string s = IntToStr(n);
  return s.size() == 1 ? "0" + s : s.substr(0, 2);
}

void GetDateTime(DateTime& record) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  const bool known = localtime_s(&local, &now) == 0;
#else
  const bool known = localtime_r(&now, &local) != nullptr;
#endif
  if (!known) {
    record = DateTime{};
    return;
  }
  record.Year = static_cast<uint16_t>(local.tm_year + 1900);
  record.Month = static_cast<uint16_t>(local.tm_mon + 1);
  record.Day = static_cast<uint16_t>(local.tm_mday);
  record.Hour = static_cast<uint16_t>(local.tm_hour);
  record.Minute = static_cast<uint16_t>(local.tm_min);
  // A leap second reads as second 59.
  record.Second = static_cast<uint16_t>(std::min(local.tm_sec, 59));
}

std::string FormatDate(const DateTime& record, const std::string& mask) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string year = IntToStr(record.Year).substr(0, 4);
  const std::string shortYear = year.size() > 2 ? year.substr(2, 2) : std::string();
  // A month outside 1 to 12 has no name.
  const std::string month =
      (record.Month >= 1 && record.Month <= 12) ? kMonths[record.Month - 1] : std::string();
  std::string out = ReplaceText(mask, "YYYY", year);
  out = ReplaceText(out, "YY", shortYear);
  out = ReplaceText(out, "MM", TwoDigits(record.Month));
  out = ReplaceText(out, "DD", TwoDigits(record.Day));
  out = ReplaceText(out, "HH", TwoDigits(record.Hour));
  out = ReplaceText(out, "II", TwoDigits(record.Minute));
  out = ReplaceText(out, "SS", TwoDigits(record.Second));
  return ReplaceText(out, "NNN", month);
}

}  // namespace vora
