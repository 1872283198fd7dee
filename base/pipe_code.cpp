#include "base/pipe_code.h"

#include <cstddef>

namespace vora {

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number as the string routines read one: blanks, a sign, a base prefix ($, x
// or 0x for 16, & for 8, % for 2), then at least one digit of that base and
// nothing else. False when the text is no number. The texts read here are at
// most two characters long, far from any overflow.
bool ReadNumber(std::string_view s, int& value) {
  const NumberStart start = ReadNumberStart(s);
  std::size_t i = start.Digits;
  const bool negative = start.Negative;
  const int base = start.Base;
  if (i >= s.size()) return false;
  int v = 0;
  for (; i < s.size(); ++i) {
    const int d = DigitValue(s[i]);
    if (d < 0 || d >= base) return false;
    v = v * base + d;
  }
  value = negative ? -v : v;
  return true;
}

bool IsDecimal(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

NumberStart ReadNumberStart(std::string_view s) noexcept {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < s.size() && s[i] == '&') {
    base = 8;
    ++i;
  } else if (i < s.size() && s[i] == '%') {
    base = 2;
    ++i;
  }
  return {i, negative, base};
}

int PipeColour(std::string_view chars, PipeRule rule) noexcept {
  if (chars.size() > 2) return -1;
  int v = 0;
  switch (rule) {
    case PipeRule::Text:
      if (chars == "00") return 0;
      return ReadNumber(chars, v) && v >= 1 && v <= 23 ? v : -1;
    case PipeRule::Played:
      if (chars.size() != 2 || !IsDecimal(chars[0]) || !IsDecimal(chars[1])) return -1;
      v = (chars[0] - '0') * 10 + (chars[1] - '0');
      return v <= 23 ? v : -1;
    case PipeRule::Loaded:
      return ReadNumber(chars, v) && v >= 0 && v <= 23 ? v : -1;
  }
  return -1;
}

}  // namespace vora
