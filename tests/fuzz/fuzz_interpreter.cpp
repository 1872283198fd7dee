// The screen interpreter: arbitrary bytes through ProcessChar and WriteAnsiText
// onto a memory console of 25 or 50 rows. After every byte the interpreter's
// state and the screen's cursor must be sane. The two entry points differ only
// in how they treat LF, so without an LF in the input both must draw the same.
//
// Input: the screen bytes, then one option byte (at the end, so that a plain
// screen file is a seed as it is):
//   bit 0     a 50-row console
//   bits 1-3  k: the bytes go in pieces of 2^k; with bit 4 set every second
//             piece goes through WriteAnsiText instead of ProcessChar
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "ansi/ansi_interpreter.h"
#include "tests/fuzz/fuzz_support.h"

using namespace vora;

namespace {

void CheckState(const AnsiState& state) {
  FUZZ_CHECK(state.Escape <= EscapeState::Sequence);
  // Parameters are only collected inside a control sequence.
  FUZZ_CHECK(state.Params.empty() || state.Escape == EscapeState::Sequence);
  for (const char c : state.Params) FUZZ_CHECK((c >= '0' && c <= '9') || c == ';' || c == '?');
}

// What a console shows and holds after a run.
struct Drawn {
  GridImage Console;
  GridImage Model;
  int16_t CursorX = 0;
  int16_t CursorY = 0;
  uint8_t Attr = 0;
  bool operator==(const Drawn&) const = default;
};

Drawn Capture(const FuzzConsole& console) {
  Drawn d;
  d.Console.Take(console.dev);
  d.Model.Take(console.screen->Buffer, std::size(console.screen->Buffer));
  d.CursorX = console.screen->Cursor.X;
  d.CursorY = console.screen->Cursor.Y;
  d.Attr = console.screen->TextAttr;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[size - 1];
  --size;
  FuzzConsole console((options & 1) != 0 ? 50 : 25);
  const std::size_t piece = std::size_t{1} << ((options >> 1) & 7);
  const bool mixed = (options & 0x10) != 0;

  AnsiState state;
  ResetEscape(state);
  bool asText = false;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = std::min(piece, size - at);
    if (asText) {
      const char before = state.LastChar;
      WriteAnsiText(state, std::string(reinterpret_cast<const char*>(data + at), n));
      FUZZ_CHECK(state.LastChar == before);  // WriteAnsiText leaves LastChar alone
      CheckState(state);
      console.CheckScreen();
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const char ch = static_cast<char>(data[at + i]);
        ProcessChar(state, ch);
        FUZZ_CHECK(state.LastChar == ch);
        CheckState(state);
        console.CheckScreen();
      }
    }
    if (mixed) asText = !asText;
  }

  if (mixed && std::find(data, data + size, '\n') == data + size) {
    const Drawn mixedRun = Capture(console);
    FuzzConsole again((options & 1) != 0 ? 50 : 25);
    AnsiState byChar;
    ResetEscape(byChar);
    for (std::size_t i = 0; i < size; ++i) ProcessChar(byChar, static_cast<char>(data[i]));
    FUZZ_CHECK(byChar.Escape == state.Escape && byChar.Params == state.Params);
    FUZZ_CHECK(byChar.SavedX == state.SavedX && byChar.SavedY == state.SavedY);
    FUZZ_CHECK(Capture(again) == mixedRun);
  }
  return 0;
}
