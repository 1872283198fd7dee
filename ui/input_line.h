// A one-line text editor in a field of fixed width, and the yes/no prompt built on it.
#pragma once

#include <cstdint>
#include <string>

namespace vora {

// Module state for the whole run; EditField alone reads and writes it.
// The ordinary key characters that end EditField (at start: Enter).
extern std::string ExitKeys;
// The extended key codes that end EditField (at start: none).
extern std::string ExtExitKeys;
// The key that ended the last EditField: its character, or an extended key's code.
extern uint8_t LastExitKey;
// Whether the last EditField ended with a text that differs from its default.
extern bool Changed;

// Edits a line of at most maxLen (<= 80) characters in a field of `field` columns
// (>= 1) at (x, y), starting from the first 80 characters of defaultText. Typing
// inserts; Home, End, Left, Right, Delete, Backspace, Ctrl+Y (clear) and
// Ctrl+Left/Right (words) edit; the text scrolls sideways in the field. mode
// filters typed characters: 0 minus and digits, 1 everything, 2 upper case, 3 a
// date of digits with slashes, other values nothing. Ends on a key of ExitKeys
// or ExtExitKeys; result then gets the text. The cursor stays in the field and
// the current attribute is textAttr. A character refused because the text is
// full flashes the field once (its colours reversed for a moment), once for
// each run of refused characters.
void EditField(uint8_t x, uint8_t y, uint8_t field, uint8_t maxLen, uint8_t mode, uint8_t textAttr,
               uint8_t fillAttr, uint8_t fillChar, const std::string& defaultText,
               std::string& result);

// The prompt's five-row picture, 55 columns wide, with its top-left cell at (x, y).
// A few cells are left as the screen shows them; the current attribute is kept.
void DrawPromptArt(uint8_t x, uint8_t y);

// Asks for a text and then YES or NO: the picture at (x1, y1) with the title
// centred on its top row and the prompt text, an edit field for text (in: the
// default, out: the edited text), then buttons chosen with Left/Right/Space and
// confirmed with Enter, or answered with Y or N. The choice starts at NO. While
// the field is full and refuses a character, a note after the prompt text says
// how many characters it holds. Cursor and attribute are put back; the screen
// under the prompt is not.
bool InputPrompt(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const std::string& title,
                 const std::string& prompt, std::string& text);

}  // namespace vora
