#include "console/terminal/key_events.h"

#include "console/tables/cp437.h"
#include "console/tables/us_keyboard.h"

namespace vora::key_events {

namespace {

struct NamedInfo {
  uint16_t Vk;
  uint16_t Scan;
  bool CursorBlock;
};

constexpr NamedInfo kNamed[] = {
    {0x26, 72, true},  {0x28, 80, true},  {0x27, 77, true},  {0x25, 75, true},  // arrows
    {0x24, 71, true},  {0x23, 79, true},  {0x2D, 82, true},  {0x2E, 83, true},  // Home..Del
    {0x21, 73, true},  {0x22, 81, true},  {0x0C, 76, false},                    // PgUp PgDn KP5
    {0x70, 59, false}, {0x71, 60, false}, {0x72, 61, false}, {0x73, 62, false},
    {0x74, 63, false}, {0x75, 64, false}, {0x76, 65, false}, {0x77, 66, false},
    {0x78, 67, false}, {0x79, 68, false}, {0x7A, 87, false}, {0x7B, 88, false},
    {0x1B, 1, false},  {0x0D, 28, false}, {0x09, 15, false}, {0x08, 14, false},
};

// The numeric keypad with Num Lock on: digits 0 to 9, then . / * - + , =
struct KeypadKey {
  uint16_t Vk;
  uint16_t Scan;
  uint8_t Char;
  bool Enhanced;
};
constexpr KeypadKey kKeypad[] = {
    {0x60, 82, '0', false}, {0x61, 79, '1', false}, {0x62, 80, '2', false}, {0x63, 81, '3', false},
    {0x64, 75, '4', false}, {0x65, 76, '5', false}, {0x66, 77, '6', false}, {0x67, 71, '7', false},
    {0x68, 72, '8', false}, {0x69, 73, '9', false}, {0x6E, 83, '.', false}, {0x6F, 53, '/', true},
    {0x6A, 55, '*', false}, {0x6D, 74, '-', false}, {0x6B, 78, '+', false}, {0x6C, 83, ',', false},
    {0xBB, 13, '=', false},
};

}  // namespace

Named FKey(int n) {  // n from 1 to 12
  return static_cast<Named>(static_cast<int>(Named::F1) + n - 1);
}

// The xterm modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8). Meta is
// taken as Alt, as tmux does; kitty's lock bits (64, 128) are ignored.
uint32_t ModifierState(long m) {
  if (m < 2) return 0;
  const long bits = m - 1;
  uint32_t state = 0;
  if (bits & 1) state |= kShift;
  if (bits & (2 | 8)) state |= kAlt;
  if (bits & 4) state |= kCtrl;
  return state;
}

KeyMatch Key(std::size_t length, const InputEvent& event) {
  KeyMatch m;
  m.Kind = MatchKind::Key;
  m.Length = length;
  m.Event = event;
  return m;
}

KeyMatch Drop(std::size_t length) {
  KeyMatch m;
  m.Kind = MatchKind::Drop;
  m.Length = length;
  return m;
}

KeyMatch NeedMore() {
  KeyMatch m;
  m.Kind = MatchKind::Prefix;
  return m;
}

// enhancedForm: the key came in a form the cursor block sends (CSI), not the
// keypad's (SS3), so cursor-block keys get the enhanced bit.
InputEvent NamedEvent(Named key, uint32_t state, bool enhancedForm) {
  const NamedInfo& info = kNamed[static_cast<int>(key)];
  InputEvent ev;
  ev.VirtualKeyCode = info.Vk;
  ev.VirtualScanCode = info.Scan;
  ev.ControlKeyState = state;
  if (info.CursorBlock && enhancedForm) ev.ControlKeyState |= kEnhancedKey;
  switch (key) {
    case Named::Esc:
      ev.Char = 27;
      break;
    case Named::Enter:
      ev.Char = (state & kCtrl) ? 10 : 13;
      break;
    case Named::Tab:
      // Ctrl+Tab has no character, so the driver gives its extended code.
      ev.Char = (state & kCtrl) ? 0 : 9;
      break;
    case Named::Backspace:
      ev.Char = (state & kCtrl) ? 127 : 8;
      break;
    default:
      ev.Char = 0;
      break;
  }
  return ev;
}

// A key that types the cp437 character ch (32 and up), with extra modifiers.
InputEvent CharEvent(uint8_t ch, uint32_t state) {
  InputEvent ev;
  ev.Char = ch;
  ev.ControlKeyState = state;
  if (ch < 0x80) {
    const UsKey k = LookUpUsKey(ch);
    ev.VirtualKeyCode = k.Vk;
    ev.VirtualScanCode = k.Scan;
    if (k.Shift) ev.ControlKeyState |= kShift;
  }
  return ev;
}

// Ctrl with a letter or one of @ [ \ ] ^ _ gives a control code; the key is the
// letter's (or the symbol's) key with left Ctrl.
InputEvent ControlEvent(uint8_t code) {
  InputEvent ev;
  ev.Char = code;
  ev.ControlKeyState = kCtrl;
  uint8_t base;
  if (code >= 1 && code <= 26) {
    base = static_cast<uint8_t>('a' + code - 1);
  } else {
    static constexpr char kSymbols[] = " \0\0\0\\]6-";  // 0, 28 to 31 (index code - 24)
    base = code == 0 ? ' ' : static_cast<uint8_t>(kSymbols[code - 24]);
    if (code == 0) ev.Char = ' ';  // Ctrl+Space types a blank, as on the console
  }
  const UsKey k = LookUpUsKey(base);
  ev.VirtualKeyCode = k.Vk;
  ev.VirtualScanCode = k.Scan;
  return ev;
}

InputEvent KeypadEvent(int index, uint32_t state) {
  const KeypadKey& k = kKeypad[index];
  InputEvent ev;
  ev.VirtualKeyCode = k.Vk;
  ev.VirtualScanCode = k.Scan;
  ev.Char = k.Char;
  ev.ControlKeyState = state | (k.Enhanced ? kEnhancedKey : 0u);
  return ev;
}

InputEvent KeypadEnterEvent(uint32_t state) {
  InputEvent ev = NamedEvent(Named::Enter, state, false);
  ev.ControlKeyState |= kEnhancedKey;
  return ev;
}

// A key reported by its Unicode code point (kitty, modifyOtherKeys). shifted is
// the code point with Shift applied when the terminal says so, else 0.
bool CodepointEvent(char32_t cp, char32_t shifted, uint32_t state, InputEvent& ev) {
  switch (cp) {
    case 27:
      ev = NamedEvent(Named::Esc, state, false);
      return true;
    case 13:
      ev = NamedEvent(Named::Enter, state, false);
      return true;
    case 9:
      ev = NamedEvent(Named::Tab, state, false);
      return true;
    case 8:
    case 127:
      ev = NamedEvent(Named::Backspace, state, false);
      return true;
    default:
      break;
  }
  if (state & kShift) {
    if (shifted != 0) {
      cp = shifted;
    } else if (cp >= 'a' && cp <= 'z') {
      cp -= 'a' - 'A';
    }
  }
  if (state & kCtrl) {
    uint8_t code = 0xFF;
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) {
      code = static_cast<uint8_t>(cp & 0x1F);
    } else if (cp == ' ' || cp == '@' || cp == '2') {
      code = 0;
    } else if (cp == '[') {
      code = 27;
    } else if (cp == '\\') {
      code = 28;
    } else if (cp == ']') {
      code = 29;
    } else if (cp == '^' || cp == '6') {
      code = 30;
    } else if (cp == '_' || cp == '-') {
      code = 31;
    }
    if (code == 27) {
      ev = NamedEvent(Named::Esc, state, false);
      ev.VirtualKeyCode = 0xDB;
      ev.VirtualScanCode = 26;
      return true;
    }
    if (code != 0xFF) {
      ev = ControlEvent(code);
      ev.ControlKeyState |= state;
      return true;
    }
    // Ctrl with another key types nothing: the key alone, for its extended code.
    if (cp < 0x80) {
      const UsKey k = LookUpUsKey(static_cast<uint8_t>(cp));
      if (k.Scan == 0) return false;
      ev = InputEvent{};
      ev.VirtualKeyCode = k.Vk;
      ev.VirtualScanCode = k.Scan;
      ev.ControlKeyState = state;
      return true;
    }
  }
  const int byte = UnicodeToCp437(cp);
  if (byte < 32 || byte == 127) return false;
  ev = CharEvent(static_cast<uint8_t>(byte), state);
  return true;
}

}  // namespace vora::key_events
