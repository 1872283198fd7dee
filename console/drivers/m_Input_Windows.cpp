#include "console/drivers/m_Input_Windows.h"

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
        PushKey(AltNumCode);
        AltNumActive = false;
        AltNumCode = 0;
        return true;
      }
    }
    if (Handle->PendingEvents() == 0) return false;
  }
}

uint8_t TInputWindows::TranslateScan(uint16_t scan, uint32_t state, uint16_t vk) {
  uint16_t result;
  if ((state & kAltBits) != 0) {
    if (vk >= 96 && vk <= 105) {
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
