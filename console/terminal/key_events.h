// The console key events a terminal's bytes stand for, built from the key's
// name or character: the pieces the key decoder's matchers share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/terminal/key_decoder.h"

namespace vora::key_events {

constexpr uint32_t kAlt = kLeftAltPressed;
constexpr uint32_t kCtrl = kLeftCtrlPressed;
constexpr uint32_t kShift = kShiftPressed;

// Keys that have no character of their own, with their virtual key code and
// set-1 scan code. CursorBlock keys carry the enhanced bit in their CSI forms.
enum class Named : uint8_t {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Ins,
  Del,
  PgUp,
  PgDn,
  Center,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Esc,
  Enter,
  Tab,
  Backspace,
};

Named FKey(int n);  // n from 1 to 12

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8). Meta is
// taken as Alt, as tmux does; kitty's lock bits (64, 128) are ignored.
uint32_t ModifierState(long m);

// What a matcher answers: a key of length bytes, bytes to drop, or "need more".
KeyMatch Key(std::size_t length, const InputEvent& event);
KeyMatch Drop(std::size_t length);
KeyMatch NeedMore();

// enhancedForm: the key came in a form the cursor block sends (CSI), not the
// keypad's (SS3), so cursor-block keys get the enhanced bit.
InputEvent NamedEvent(Named key, uint32_t state, bool enhancedForm);
// A key that types the cp437 character ch (32 and up), with extra modifiers.
InputEvent CharEvent(uint8_t ch, uint32_t state);
// Ctrl with a letter or one of @ [ \ ] ^ _ gives a control code.
InputEvent ControlEvent(uint8_t code);

// The numeric keypad with Num Lock on, by index: digits 0 to 9, then these.
enum : int { kKpDot = 10, kKpSlash, kKpStar, kKpMinus, kKpPlus, kKpComma, kKpEqual };
InputEvent KeypadEvent(int index, uint32_t state);
InputEvent KeypadEnterEvent(uint32_t state);

// A key reported by its Unicode code point (kitty, modifyOtherKeys). shifted is
// the code point with Shift applied when the terminal says so, else 0.
bool CodepointEvent(char32_t cp, char32_t shifted, uint32_t state, InputEvent& ev);

}  // namespace vora::key_events
