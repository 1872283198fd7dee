#include "console/drivers/m_Input_Windows.h"

#include "console/tables/cp437.h"

namespace vora {

namespace {

// Virtual key codes of the modifier and lock keys, whose presses give no key.
bool IsModifierKey(uint16_t vk) {
  return vk == 16 || vk == 17 || vk == 18 || vk == 20 || vk == 144 || vk == 145;
}

constexpr uint16_t kVkMenu = 18;  // Alt
constexpr uint32_t kAltBits = kRightAltPressed | kLeftAltPressed;
constexpr uint32_t kCtrlBits = kRightCtrlPressed | kLeftCtrlPressed;

// Ctrl with the keys of scan codes 71 (Home) to 83 (Del).
constexpr uint8_t kCtrlCursorBlock[13] = {119, 141, 132, 142, 115, 143, 116,
                                          78,  117, 145, 118, 146, 147};

uint16_t AltScan(uint16_t scan) {
  if (scan >= 2 && scan <= 13) return static_cast<uint16_t>(scan + 118);
  if (scan >= 59 && scan <= 68) return static_cast<uint16_t>(scan + 45);
  if (scan >= 71 && scan <= 83 && scan != 74 && scan != 76 && scan != 78) {
    return static_cast<uint16_t>(scan + 80);
  }
  switch (scan) {
    case 28:
      return 166;
    case 53:
      return 164;
    case 87:
      return 139;
    case 88:
      return 140;
    default:
      return scan;
  }
}

uint16_t CtrlScan(uint16_t scan) {
  if (scan >= 59 && scan <= 68) return static_cast<uint16_t>(scan + 35);
  if (scan >= 71 && scan <= 83) return kCtrlCursorBlock[scan - 71];
  switch (scan) {
    case 15:
      return 148;
    case 53:
      return 149;
    case 55:
      return 150;
    case 87:
      return 137;
    case 88:
      return 138;
    default:
      return scan;
  }
}

uint16_t ShiftScan(uint16_t scan) {
  if (scan >= 59 && scan <= 68) return static_cast<uint16_t>(scan + 25);
  if (scan == 87) return 135;
  if (scan == 88) return 136;
  return scan;
}

uint16_t PlainScan(uint16_t scan) {
  if (scan == 87) return 133;
  if (scan == 88) return 134;
  return scan;
}

// Windows-1252, the ANSI code page of Western systems, at 128 to 159 (0 where
// it has no character); from 160 on it is Latin-1, Unicode's own first 256.
constexpr char16_t kAnsi128[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code-page-437 byte of an ANSI code; 0 when code page 437 has no such glyph.
uint8_t AnsiToCp437(uint8_t code) {
  if (code < 128) return code;
  const char32_t ch = code < 160 ? kAnsi128[code - 128] : code;
  if (ch == 0) return 0;
  const int byte = UnicodeToCp437(ch);
  return byte < 0 ? 0 : static_cast<uint8_t>(byte);
}

uint8_t NextSlot(uint8_t pos) {
  return static_cast<uint8_t>(pos >= 64 ? 1 : pos + 1);
}

}  // namespace

TInputWindows::TInputWindows() {
  Handle = &Console();
  Handle->SetInputMode(0);
  ReadPos = 0;
  WritePos = 0;
  AltNumActive = false;
  AltNumCode = 0;
  AltNumAnsi = false;
}

TInputWindows::~TInputWindows() = default;

void TInputWindows::PushKey(uint8_t b) {
  WritePos = NextSlot(WritePos);
  Keys[WritePos - 1] = b;
}

uint8_t TInputWindows::ReadKey() {
  // With an unlimited wait the device returns only once input waits (or, in
  // tests, throws when the script has run out), so the loop ends with a byte.
  while (ReadPos == WritePos) WaitForKey(kInfinite);
  ReadPos = NextSlot(ReadPos);
  return Keys[ReadPos - 1];
}

bool TInputWindows::KeyPressed() {
  if (ReadPos == WritePos && Handle->PendingEvents() > 0) WaitForKey(1);
  return ReadPos != WritePos;
}

bool TInputWindows::WaitForKey(uint32_t ms) {
  if (ReadPos != WritePos) return true;
  for (;;) {
    if (!Handle->WaitInput(ms)) return false;
    if (PumpEvents()) return true;
  }
}

bool TInputWindows::PumpEvents() {
  for (;;) {
    InputEvent ev;
    if (!Handle->ReadInputEvent(ev)) return false;
    if (ev.Type == InputEventType::Key && ev.KeyDown) {
      if (!IsModifierKey(ev.VirtualKeyCode)) {
        const uint8_t ch = ev.Char;
        const uint32_t s = ev.ControlKeyState;
        if (ch != 0 && (s & (kAltBits | kEnhancedKey)) == 0) {
          PushKey(ch);
        } else if (ch == 13 && ev.VirtualKeyCode == 13) {
          PushKey(13);
        } else if ((s & kRightAltPressed) != 0 && (s & kLeftCtrlPressed) != 0 && ch != 0) {
          PushKey(ch);  // AltGr
        } else {
          PushKey(0);
          PushKey(TranslateScan(ev.VirtualScanCode, s, ev.VirtualKeyCode));
        }
        return true;
      }
    } else if (ev.Type == InputEventType::Key && ev.VirtualKeyCode == kVkMenu) {
      if (AltNumActive && AltNumCode > 0) {
        // A console that composes the character itself hands it over with the
        // Alt release (already in code page 437); otherwise the code is read
        // here, in the code page its leading 0 chose.
        uint8_t ch = ev.Char;
        if (ch == 0) ch = AltNumAnsi ? AnsiToCp437(AltNumCode) : AltNumCode;
        AltNumActive = false;
        AltNumCode = 0;
        AltNumAnsi = false;
        if (ch != 0) {
          PushKey(ch);
          return true;
        }
      }
    }
    if (Handle->PendingEvents() == 0) return false;
  }
}

uint8_t TInputWindows::TranslateScan(uint16_t scan, uint32_t state, uint16_t vk) {
  uint16_t result;
  if ((state & kAltBits) != 0) {
    if (vk >= 96 && vk <= 105) {
      if (!AltNumActive) AltNumAnsi = vk == 96;
      AltNumActive = true;
      AltNumCode = static_cast<uint8_t>((AltNumCode * 10 + (vk - 96)) % 256);
    }
    result = AltScan(scan);
  } else if ((state & kCtrlBits) != 0) {
    result = CtrlScan(scan);
  } else if ((state & kShiftPressed) != 0) {
    result = ShiftScan(scan);
  } else {
    result = PlainScan(scan);
  }
  return static_cast<uint8_t>(result & 0xFF);
}

}  // namespace vora
