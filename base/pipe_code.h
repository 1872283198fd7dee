// The one reading of a pipe colour code: "|" and the characters after it, of
// which 0 to 15 name a foreground and 16 to 23 a background. Each place that
// meets such codes reads the characters with its own strictness, named here.
#pragma once

#include <cstddef>
#include <string_view>

namespace vora {

enum class PipeRule {
  // Texts written to the screen and stripped of codes: "00", or a number from
  // 1 to 23 as the string routines read one (blanks, a sign, the $ x 0x & %
  // prefixes), so "| 7" and "|$F" are codes and "| 0" is not. A single
  // character (at the very end of a text) is read the same way.
  Text,
  // Screen files as they are played: exactly two decimal digits, 00 to 23.
  Played,
  // Documents as they are loaded: any number from 0 to 23 by the same reading
  // as Text, zero in every form ("+0", "$0", " 0") included.
  Loaded,
};

// The colour the one or two characters after a pipe name under the rule, or -1
// when they are no colour code (as are more than two characters).
int PipeColour(std::string_view chars, PipeRule rule) noexcept;

// The start of a number as the string routines read one: blanks, a sign, then
// a base prefix ($, x or 0x for 16, & for 8, % for 2). Digits is the index of
// the first character after them.
struct NumberStart {
  std::size_t Digits;
  bool Negative;
  int Base;
};
NumberStart ReadNumberStart(std::string_view s) noexcept;

}  // namespace vora
