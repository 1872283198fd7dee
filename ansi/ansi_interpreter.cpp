#include "ansi/ansi_interpreter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/colours.h"
#include "base/key_codes.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

namespace {

using namespace keys;
constexpr uint8_t kLastColumn = 80;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Takes one parameter off the front of rest (see NextParam). Working on a view
// keeps a long parameter list linear: the SGR loop does not copy what is left
// after every value.
int32_t TakeParam(std::string_view& rest) {
  int64_t value = 0;
  std::size_t i = 0;
  while (i < rest.size() && IsDigit(rest[i])) {
    value = std::min<int64_t>(value * 10 + (rest[i] - '0'), INT32_MAX);
    ++i;
  }
  // The character that ended the digits goes with them.
  rest.remove_prefix(std::min(rest.size(), i + 1));
  return static_cast<int32_t>(value);
}

// A count of cells or rows: 0 counts as 1.
int32_t Count(int32_t n) {
  return n == 0 ? 1 : n;
}

// A 1-based position for the screen, which clamps it to its window; anything
// beyond a byte is as far as the screen goes.
uint8_t ToPosition(int64_t v) {
  return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

// The byte-level state machine; lineFeedRule is ProcessChar's LF handling.
void Step(AnsiState& state, char ch, bool lineFeedRule) {
  switch (state.Escape) {
    case EscapeState::Text:
      switch (ch) {
        case 0:
          break;
        case kTab:
          // No tab stops: eight columns on, as far as the last column.
          GotoX(ToPosition(WhereX() + 8));
          break;
        case kLf:
          if (lineFeedRule && state.LastChar != kCr) WriteChar(kCr);
          WriteChar(kLf);
          break;
        case kFf:
          ClearScreen();
          break;
        case kEsc:
          state.Escape = EscapeState::AfterEsc;
          break;
        default:
          WriteChar(ch);
          break;
      }
      break;
    case EscapeState::AfterEsc:
      if (ch == '[') {
        state.Escape = EscapeState::Sequence;
        state.Params.clear();
      } else {
        state.Escape = EscapeState::Text;  // neither the ESC nor this byte is drawn
      }
      break;
    case EscapeState::Sequence:
      DispatchCsi(state, ch);
      break;
    default:
      ResetEscape(state);
      break;
  }
}

}  // namespace

void ProcessChar(AnsiState& state, char ch) {
  Step(state, ch, true);
  state.LastChar = ch;
}

namespace {

// A byte that plain text draws through WriteText (CR and BS included, which the
// screen treats as controls): every byte but the five with a case of their own.
bool IsPlainText(char ch) {
  const auto c = static_cast<uint8_t>(ch);
  // Every byte above ESC is plain: one comparison for nearly all of them.
  return c > kEsc || (c != 0 && c != kTab && c != kLf && c != kFf && c != kEsc);
}

// How many bytes from the start of bytes (at most count) are plain text.
std::size_t PlainRun(const char* bytes, std::size_t count) {
  // Eight bytes at a time while none of them is below 28 (every byte from 28
  // up is plain text): the usual test for a byte below a bound in a 64-bit word.
  // A byte below 28 always sets its top bit in (word - 28 in each byte) & ~word
  // (the first one from the bottom takes no borrow), so a word with such a byte
  // is never skipped; the byte loop then decides exactly.
  constexpr uint64_t kEachByte = 0x0101010101010101u;
  constexpr uint64_t kTopBits = 0x8080808080808080u;
  std::size_t n = 0;
  while (n + 8 <= count) {
    uint64_t word;
    std::memcpy(&word, bytes + n, sizeof word);
    if (((word - kEachByte * (kEsc + 1)) & ~word & kTopBits) != 0) break;
    n += 8;
  }
  while (n < count && IsPlainText(bytes[n])) ++n;
  return n;
}

bool IsParameterChar(char ch) {
  return IsDigit(ch) || ch == ';' || ch == '?';
}

}  // namespace

void ProcessChars(AnsiState& state, const char* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    if (state.Escape == EscapeState::Text && IsPlainText(bytes[i])) {
      // A run of plain text: each byte would be written as a one-character
      // text and become LastChar; written as one text, the screen takes it in
      // one go.
      const std::size_t end = i + PlainRun(bytes + i, count - i);
      WriteBytes(bytes + i, end - i);
      state.LastChar = bytes[end - 1];
      i = end;
    } else if (state.Escape == EscapeState::Sequence && IsParameterChar(bytes[i])) {
      // Parameter characters: each would be appended and become LastChar.
      std::size_t end = i + 1;
      while (end < count && IsParameterChar(bytes[end])) ++end;
      state.Params.append(bytes + i, end - i);
      state.LastChar = bytes[end - 1];
      i = end;
    } else {
      Step(state, bytes[i], true);  // what ProcessChar does
      state.LastChar = bytes[i++];
    }
  }
}

void WriteAnsiText(AnsiState& state, const std::string& text) {
  for (char ch : text) Step(state, ch, false);
}

void ResetEscape(AnsiState& state) {
  state.Escape = EscapeState::Text;
  state.Params.clear();
}

void DispatchCsi(AnsiState& state, char ch) {
  if (IsDigit(ch) || ch == ';' || ch == '?') {
    state.Params += ch;
    return;
  }
  switch (ch) {
    case 'A':
      CursorUp(state);
      break;
    case 'B':
      CursorDown(state);
      break;
    case 'C':
      CursorForward(state);
      break;
    case 'D':
      CursorBack(state);
      break;
    case 'E':
      CursorNextLine(state);
      break;
    case 'G':
      GotoX(1);  // the column parameter is not read
      break;
    case 'H':
    case 'f':
      CursorPosition(state);
      break;
    case 'J':
      ClearScreen();  // whatever the parameter
      break;
    case 'K':
      EraseToLineEnd();
      break;
    case 'm':
      ApplySgr(state);
      break;
    case 's':
      state.SavedX = WhereX();
      state.SavedY = WhereY();
      break;
    case 'u':
      GotoXY(state.SavedX, state.SavedY);
      break;
    default:
      // "n" (status report: nothing is answered), "h" and every unknown final
      // byte: the sequence is dropped and the byte is not drawn.
      break;
  }
  ResetEscape(state);
}

int32_t NextParam(AnsiState& state) {
  std::string_view rest(state.Params);
  const int32_t value = TakeParam(rest);
  state.Params.erase(0, state.Params.size() - rest.size());
  return value;
}

void ApplySgr(AnsiState& state) {
  uint8_t a = GetAttr();
  if (state.Params.empty()) {
    SetAttr(7);
    return;
  }
  // The loop stops once nothing is left, so an empty last parameter is not applied.
  std::string_view rest(state.Params);
  while (!rest.empty()) {
    const int v = TakeParam(rest) % 256;
    if (v == 0) {
      a = 7;
    } else if (v == 1) {
      a |= 0x08;
    } else if (v == 5) {
      a |= 0x80;
    } else if (v == 7) {
      a &= 0xF7;
      a = static_cast<uint8_t>(((a & 0x70) >> 4) | ((a & 0x07) << 4) | (a & 0x80));
    } else if (v >= 30 && v <= 37) {
      a = static_cast<uint8_t>((a & 0xF8) | AnsiToPc(static_cast<uint8_t>(v - 30)));
    } else if (v >= 40 && v <= 47) {
      a = static_cast<uint8_t>((a & 0x0F) | (AnsiToPc(static_cast<uint8_t>(v - 40)) << 4));
    }
  }
  state.Params.clear();
  SetAttr(a);
}

void CursorUp(AnsiState& state) {
  const int32_t n = Count(NextParam(state));
  GotoY(ToPosition(std::max<int64_t>(int64_t{WhereY()} - n, 1)));
}

// Downward moves and absolute positions use the value as far as a byte goes and
// stop there, so a large count still moves down (to the last row), never back up.
void CursorDown(AnsiState& state) {
  const int32_t n = Count(std::min(NextParam(state), 255));
  GotoY(ToPosition(int64_t{WhereY()} + n));
}

void CursorForward(AnsiState& state) {
  const int32_t n = Count(NextParam(state));
  GotoX(ToPosition(std::min<int64_t>(int64_t{WhereX()} + n, kLastColumn)));
}

void CursorBack(AnsiState& state) {
  const int32_t n = Count(NextParam(state));
  GotoX(ToPosition(std::max<int64_t>(int64_t{WhereX()} - n, 1)));
}

void CursorNextLine(AnsiState& state) {
  const int32_t n = Count(std::min(NextParam(state), 255));
  GotoXY(1, ToPosition(int64_t{WhereY()} + n));
}

void CursorPosition(AnsiState& state) {
  const int32_t row = Count(std::min(NextParam(state), 255));
  const int32_t col = Count(std::min(NextParam(state), 255));
  GotoXY(ToPosition(col), ToPosition(row));
}

void EraseToLineEnd() {
  // Blanks up to column 79; the cursor ends in column 80, whose cell stays.
  const int n = kLastColumn - WhereX();
  if (n > 0) WriteText(RepeatChar(' ', static_cast<uint8_t>(n)));
}

}  // namespace vora
