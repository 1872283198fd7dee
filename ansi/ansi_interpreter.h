// The screen ANSI interpreter: code-page-437 bytes with ANSI control sequences
// turned into drawing on the shared screen through the console helpers. It has no
// screen of its own; cursor and attribute are the screen's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/escape_state.h"

namespace vora {

struct AnsiState {
  EscapeState Escape = EscapeState::Text;
  std::string Params;  // parameter characters of the sequence being collected
  uint8_t SavedX = 1;  // position stored by ESC [s; column 1, row 1 before any
  uint8_t SavedY = 1;
  char LastChar = 0;  // previous byte given to ProcessChar; 0 lets a first LF get its CR
};

// One byte of a screen.
void ProcessChar(AnsiState& state, char ch);
// ProcessChar for each of the count bytes at bytes, in order. Runs of plain
// text reach the screen as one write.
void ProcessChars(AnsiState& state, const char* bytes, std::size_t count);
// Every byte of text as ProcessChar does it, except that LF goes to the screen as
// it is (down one row, same column) and LastChar is neither read nor changed.
void WriteAnsiText(AnsiState& state, const std::string& text);

// --- inside the interpreter, public for the player and for tests ---

// Back to plain text with no parameters.
void ResetEscape(AnsiState& state);
// A byte while a control sequence is being collected.
void DispatchCsi(AnsiState& state, char ch);
// The next parameter, taken off the front of Params: its leading digits as a
// number (0 if none; very long numbers stop at INT32_MAX), and the character
// after them removed too. An empty Params gives 0.
int32_t NextParam(AnsiState& state);
// Select graphic rendition from Params into the screen's attribute.
void ApplySgr(AnsiState& state);

// Cursor operations, each reading its parameters from Params.
void CursorUp(AnsiState& state);
void CursorDown(AnsiState& state);
void CursorForward(AnsiState& state);
void CursorBack(AnsiState& state);
void CursorNextLine(AnsiState& state);
void CursorPosition(AnsiState& state);
void EraseToLineEnd();

}  // namespace vora
