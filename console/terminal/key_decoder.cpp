#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "base/key_codes.h"
#include "console/tables/cp437.h"
#include "console/terminal/key_events.h"

namespace vora {

namespace {

using namespace key_events;

using keys::kEsc;

// A CSI sequence longer than this is garbage, not a key: it is dropped whole.
constexpr std::size_t kMaxCsiLength = 64;
// OSC, DCS and APC strings (terminal replies), and overlong CSI sequences, are
// dropped up to this length; it bounds the held bytes.
constexpr std::size_t kMaxStringLength = 4096;

// One parsed control sequence: ESC [ private? params intermediate? final.
struct Csi {
  static constexpr int kMaxParams = 8;
  static constexpr int kMaxSub = 3;
  uint8_t Private = 0;       // '<' '=' '>' '?' right after the '[', or 0
  bool Stray = false;        // a private marker in the middle: nothing a key sends
  uint8_t Intermediate = 0;  // the last byte of 0x20..0x2F, or 0
  uint8_t Final = 0;
  int Count = 0;  // parameters present (an empty sequence has 0)
  long Param[kMaxParams][kMaxSub] = {};
  bool Has[kMaxParams][kMaxSub] = {};

  long P(int i, long fallback = 0) const {
    return (i < Count && Has[i][0]) ? Param[i][0] : fallback;
  }
  long Sub(int i, int j, long fallback = 0) const {
    return (i < Count && Has[i][j]) ? Param[i][j] : fallback;
  }
};

enum class Parse : uint8_t { Complete, Incomplete, Malformed };

// Parses a CSI sequence from p[start] on (p[0..start) is its introducer).
// length: on Complete the sequence's length; on Malformed the bytes to drop.
Parse ParseCsi(const uint8_t* p, std::size_t n, std::size_t start, Csi& csi, std::size_t& length) {
  int param = 0, sub = 0;
  bool anyParamByte = false;
  for (std::size_t i = start; i < n; ++i) {
    if (i >= kMaxCsiLength) {
      // Too long for a key: dropped through its final byte, so its tail does
      // not read as keys. Until that byte comes the sequence waits, as a
      // string does and no longer than one (the rest then reads as keys), so
      // it goes the same way however the bytes are split between reads. A
      // control byte ends it unfinished, as below.
      while (i < n && i < kMaxStringLength && p[i] >= 0x20 && p[i] <= 0x3F) ++i;
      if (i >= kMaxStringLength) {
        length = i;
        return Parse::Malformed;
      }
      if (i >= n) return Parse::Incomplete;
      length = (p[i] >= 0x40 && p[i] <= 0x7E) ? i + 1 : i;
      return Parse::Malformed;
    }
    const uint8_t b = p[i];
    if (b >= 0x30 && b <= 0x3F) {
      if (csi.Intermediate != 0) {  // parameters after an intermediate byte
        length = i + 1;
        return Parse::Malformed;
      }
      if (b >= '<') {
        if (i == start) {
          csi.Private = b;
        } else {
          csi.Stray = true;
        }
        continue;
      }
      anyParamByte = true;
      if (csi.Count == 0) csi.Count = 1;
      if (b == ';') {
        if (param + 1 < Csi::kMaxParams) {
          ++param;
          csi.Count = param + 1;
        }
        sub = 0;
      } else if (b == ':') {
        if (sub + 1 < Csi::kMaxSub) ++sub;
      } else {
        long& v = csi.Param[param][sub];
        v = std::min(v * 10 + (b - '0'), 9999999L);
        csi.Has[param][sub] = true;
      }
    } else if (b >= 0x20 && b <= 0x2F) {
      // rxvt ends its Shift forms with '$' (CSI 3$ is Shift+Del).
      if (b == '$' && csi.Private == 0 && csi.Intermediate == 0 && anyParamByte) {
        csi.Final = b;
        length = i + 1;
        return Parse::Complete;
      }
      csi.Intermediate = b;
    } else if (b >= 0x40 && b <= 0x7E) {
      csi.Final = b;
      length = i + 1;
      return Parse::Complete;
    } else {
      // A control byte or one above 0x7E ends the sequence unfinished; it is
      // read again as the start of what follows.
      length = i;
      return Parse::Malformed;
    }
  }
  return Parse::Incomplete;
}

// The keys of CSI n ~ (and of rxvt's n $, n ^, n @).
bool TildeKey(long code, Named& key, uint32_t& implied) {
  implied = 0;
  switch (code) {
    case 1:
    case 7:
      key = Named::Home;
      return true;
    case 2:
      key = Named::Ins;
      return true;
    case 3:
      key = Named::Del;
      return true;
    case 4:
    case 8:
      key = Named::End;
      return true;
    case 5:
      key = Named::PgUp;
      return true;
    case 6:
      key = Named::PgDn;
      return true;
    default:
      break;
  }
  if (code >= 11 && code <= 15) {
    key = FKey(static_cast<int>(code - 10));
    return true;
  }
  if (code >= 17 && code <= 21) {
    key = FKey(static_cast<int>(code - 11));
    return true;
  }
  if (code == 23 || code == 24) {  // F11 and F12 win over rxvt's Shift+F1, Shift+F2
    key = FKey(static_cast<int>(code - 12));
    return true;
  }
  // rxvt and the Linux console send Shift+F3 to Shift+F10 as 25 26 28 29 31 32 33 34.
  static constexpr long kShiftF[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (code == kShiftF[i]) {
      key = FKey(i + 3);
      implied = kShift;
      return true;
    }
  }
  return false;
}

// The event type of kitty's protocol: 1 press, 2 repeat, 3 release.
void ApplyEventType(long type, InputEvent& ev) {
  if (type == 3) ev.KeyDown = false;
}

// kitty: CSI code[:shifted[:base]] [; modifiers[:event] [; text]] u
KeyMatch KittyKey(const Csi& csi, std::size_t length) {
  const long code = csi.P(0, 0);
  const char32_t shifted = static_cast<char32_t>(csi.Sub(0, 1, 0));
  const uint32_t state = ModifierState(csi.P(1, 1));
  const long type = csi.Sub(1, 1, 1);
  InputEvent ev;
  if (code >= 57399 && code <= 57416) {  // keypad 0-9 . / * - + Enter = ,
    static constexpr int kOrder[] = {kKpDot,  kKpSlash, kKpStar,  kKpMinus,
                                     kKpPlus, -1,       kKpEqual, kKpComma};
    const long i = code - 57399;
    if (i < 10) {
      ev = KeypadEvent(static_cast<int>(i), state);
    } else if (kOrder[i - 10] < 0) {
      ev = KeypadEnterEvent(state);
    } else {
      ev = KeypadEvent(kOrder[i - 10], state);
    }
  } else if (code >= 57417 && code <= 57427) {  // keypad navigation, Num Lock off
    static constexpr Named kNav[] = {Named::Left, Named::Right, Named::Up,    Named::Down,
                                     Named::PgUp, Named::PgDn,  Named::Home,  Named::End,
                                     Named::Ins,  Named::Del,   Named::Center};
    ev = NamedEvent(kNav[code - 57417], state, false);
  } else if ((code >= 57441 && code <= 57443) || (code >= 57447 && code <= 57449) ||
             (code >= 57358 && code <= 57360)) {
    // Modifier and lock keys: the driver ignores their presses but needs Alt's
    // release to deliver an Alt+keypad code.
    struct Mod {
      long Code;
      uint16_t Vk, Scan;
      bool Right;
    };
    static constexpr Mod kMods[] = {
        {57441, 0x10, 42, false}, {57442, 0x11, 29, false}, {57443, 0x12, 56, false},
        {57447, 0x10, 54, true},  {57448, 0x11, 29, true},  {57449, 0x12, 56, true},
        {57358, 0x14, 58, false}, {57359, 0x91, 70, false}, {57360, 0x90, 69, false},
    };
    for (const Mod& m : kMods) {
      if (m.Code != code) continue;
      ev.VirtualKeyCode = m.Vk;
      ev.VirtualScanCode = m.Scan;
      ev.ControlKeyState = state | ((m.Right && m.Vk != 0x10) ? kEnhancedKey : 0u);
    }
  } else if (code >= 57344 && code <= 63743) {
    return Drop(length);  // other keys of the private-use area: media, F13 and up
  } else if (code <= 0 || !CodepointEvent(static_cast<char32_t>(code), shifted, state, ev)) {
    return Drop(length);
  }
  ApplyEventType(type, ev);
  return Key(length, ev);
}

KeyMatch MatchCsi(const uint8_t* p, std::size_t n, const KeyDecoderOptions& options,
                  uint32_t held) {
  if (n < 3) return NeedMore();
  // Linux console F1 to F5: ESC [ [ A to E.
  if (p[2] == '[') {
    if (n < 4) return NeedMore();
    if (p[3] >= 'A' && p[3] <= 'E') return Key(4, NamedEvent(FKey(p[3] - 'A' + 1), held, false));
    return Drop(p[3] >= 0x20 && p[3] <= 0x7E ? 4 : 3);
  }
  Csi csi;
  std::size_t length = 0;
  switch (ParseCsi(p, n, 2, csi, length)) {
    case Parse::Incomplete:
      return NeedMore();
    case Parse::Malformed:
      return Drop(length);
    case Parse::Complete:
      break;
  }
  // X10 mouse report: CSI M and three raw bytes.
  if (csi.Final == 'M' && csi.Count == 0 && csi.Private == 0 && csi.Intermediate == 0) {
    if (n < length + 3) return NeedMore();
    return Drop(length + 3);
  }
  // Replies and reports (SGR mouse, device attributes, mode reports) and
  // anything with a private marker or an intermediate byte give no key.
  if (csi.Private != 0 || csi.Stray || csi.Intermediate != 0) return Drop(length);

  const bool bare = csi.Count == 0 || (csi.Count == 1 && csi.P(0, 1) == 1);
  const uint32_t state = bare ? held : ModifierState(csi.P(1, 1));
  const long type = csi.Sub(1, 1, 1);
  auto named = [&](Named key, uint32_t extra, bool enhanced) {
    InputEvent ev = NamedEvent(key, state | extra, enhanced);
    ApplyEventType(type, ev);
    return Key(length, ev);
  };
  // CSI 1;m X forms carry 1 as their first parameter; anything else is not a key.
  const bool cursorParams = csi.Count == 0 || csi.P(0, 1) == 1;

  switch (csi.Final) {
    case 'A':
      return cursorParams ? named(Named::Up, 0, true) : Drop(length);
    case 'B':
      return cursorParams ? named(Named::Down, 0, true) : Drop(length);
    case 'C':
      return cursorParams ? named(Named::Right, 0, true) : Drop(length);
    case 'D':
      return cursorParams ? named(Named::Left, 0, true) : Drop(length);
    case 'H':
      return cursorParams ? named(Named::Home, 0, true) : Drop(length);
    case 'F':
      return cursorParams ? named(Named::End, 0, true) : Drop(length);
    case 'E':
      return cursorParams ? named(Named::Center, 0, false) : Drop(length);
    case 'G':  // the Linux console's keypad 5
      return csi.Count == 0 ? named(Named::Center, 0, false) : Drop(length);
    case 'P':
      return cursorParams ? named(Named::F1, 0, false) : Drop(length);
    case 'Q':
      return cursorParams ? named(Named::F2, 0, false) : Drop(length);
    case 'S':
      return cursorParams ? named(Named::F4, 0, false) : Drop(length);
    case 'R': {
      // CSI R is F3 only bare or as CSI 1;m R; CSI row;col R is a cursor report.
      const long m = csi.P(1, 0);
      if (csi.Count == 0 || (csi.Count == 2 && csi.P(0) == 1 && m >= 2 && m <= 16)) {
        return named(Named::F3, 0, false);
      }
      return Drop(length);
    }
    // ANSI-BBS terminals (SyncTERM, NetRunner and the DOS terminals before
    // them) send End, PgUp, PgDn and Ins as bare CSI K, V, U and @.
    case 'K':
      return csi.Count == 0 ? named(Named::End, 0, true) : Drop(length);
    case 'V':
      return csi.Count == 0 ? named(Named::PgUp, 0, true) : Drop(length);
    case 'U':
      return csi.Count == 0 ? named(Named::PgDn, 0, true) : Drop(length);
    case 'Z':  // back tab: Shift+Tab
      return cursorParams ? named(Named::Tab, kShift, false) : Drop(length);
    case 'a':
    case 'b':
    case 'c':
    case 'd': {  // rxvt Shift+arrows
      static constexpr Named kArrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
      if (csi.Count != 0) return Drop(length);
      InputEvent ev = NamedEvent(kArrows[csi.Final - 'a'], kShift | held, true);
      return Key(length, ev);
    }
    case 'u':
      return KittyKey(csi, length);
    case '~':
    case '$':
    case '^':
    case '@': {
      if (csi.Final == '@' && csi.Count == 0) return named(Named::Ins, 0, true);
      const long code = csi.P(0, -1);
      if (code == 27 && csi.Final == '~') {  // modifyOtherKeys: CSI 27;m;code~
        InputEvent ev;
        if (!CodepointEvent(static_cast<char32_t>(csi.P(2, 0)), 0, ModifierState(csi.P(1, 1)),
                            ev)) {
          return Drop(length);
        }
        return Key(length, ev);
      }
      Named key;
      uint32_t implied = 0;
      if (!TildeKey(code, key, implied)) return Drop(length);  // paste markers and others
      uint32_t tildeState = (csi.Count <= 1) ? held : ModifierState(csi.P(1, 1));
      if (csi.Final == '$') tildeState |= kShift;
      if (csi.Final == '^') tildeState |= kCtrl;
      if (csi.Final == '@') tildeState |= kCtrl | kShift;
      // The Linux console's default keymap sends Shift+F1 to F10 as 23~ to 34~.
      if (options.LinuxConsole && csi.Final == '~' && (tildeState & kShift)) {
        static constexpr long kLinuxShiftF[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
        const long* at = std::find(std::begin(kLinuxShiftF), std::end(kLinuxShiftF), code);
        if (at != std::end(kLinuxShiftF)) {
          key = FKey(static_cast<int>(at - std::begin(kLinuxShiftF)) + 1);
        }
      }
      const bool enhanced = key <= Named::PgDn;
      InputEvent ev = NamedEvent(key, tildeState | implied, enhanced);
      if (csi.Count > 1) ApplyEventType(type, ev);
      return Key(length, ev);
    }
    default:
      return Drop(length);  // focus reports (CSI I, CSI O) and everything unknown
  }
}

KeyMatch MatchSs3(const uint8_t* p, std::size_t n, uint32_t held) {
  // ESC O, an optional modifier (old Konsole: SS3 5 P), and one final byte.
  std::size_t i = 2;
  long m = 0;
  while (i < n && p[i] >= '0' && p[i] <= '9' && i < 8) m = m * 10 + (p[i++] - '0');
  if (i >= n) return NeedMore();
  const uint8_t f = p[i];
  const std::size_t length = i + 1;
  if (f < 0x40 || f > 0x7E) return Drop(i);
  const uint32_t state = (i == 2) ? held : ModifierState(m);
  switch (f) {
    case 'A':
      return Key(length, NamedEvent(Named::Up, state, false));
    case 'B':
      return Key(length, NamedEvent(Named::Down, state, false));
    case 'C':
      return Key(length, NamedEvent(Named::Right, state, false));
    case 'D':
      return Key(length, NamedEvent(Named::Left, state, false));
    case 'H':
      return Key(length, NamedEvent(Named::Home, state, false));
    case 'F':
      return Key(length, NamedEvent(Named::End, state, false));
    case 'E':
      return Key(length, NamedEvent(Named::Center, state, false));
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key(length, NamedEvent(FKey(f - 'P' + 1), state, false));
    case 'M':
      return Key(length, KeypadEnterEvent(state));
    case 'a':
    case 'b':
    case 'c':
    case 'd': {  // rxvt Ctrl+arrows
      static constexpr Named kArrows[] = {Named::Up, Named::Down, Named::Right, Named::Left};
      return Key(length, NamedEvent(kArrows[f - 'a'], state | kCtrl, false));
    }
    default:
      break;
  }
  // The application keypad: p to y are 0 to 9; j * k + l , m - n . o /; X =.
  if (f >= 'p' && f <= 'y') return Key(length, KeypadEvent(f - 'p', state));
  switch (f) {
    case 'j':
      return Key(length, KeypadEvent(kKpStar, state));
    case 'k':
      return Key(length, KeypadEvent(kKpPlus, state));
    case 'l':
      return Key(length, KeypadEvent(kKpComma, state));
    case 'm':
      return Key(length, KeypadEvent(kKpMinus, state));
    case 'n':
      return Key(length, KeypadEvent(kKpDot, state));
    case 'o':
      return Key(length, KeypadEvent(kKpSlash, state));
    case 'X':
      return Key(length, KeypadEvent(kKpEqual, state));
    default:
      return Drop(length);
  }
}

// OSC (ESC ]), DCS (ESC P) and APC (ESC _) strings run to BEL or ESC \.
KeyMatch MatchString(const uint8_t* p, std::size_t n) {
  for (std::size_t i = 2; i < n; ++i) {
    if (i >= kMaxStringLength) return Drop(i);
    if (p[i] == 0x07) return Drop(i + 1);
    if (p[i] == kEsc) {
      if (i + 1 >= n) return NeedMore();
      if (p[i + 1] == '\\') return Drop(i + 2);
      return Drop(i);  // cut short by another sequence, which is read next
    }
  }
  return NeedMore();
}

// One key that is a single character or control byte (no escape sequence).
KeyMatch MatchPlain(const uint8_t* p, std::size_t n, const KeyDecoderOptions& options) {
  const uint8_t b = p[0];
  if (b == 0x7F || b == 0x08 || b == options.EraseChar) {
    return Key(1, NamedEvent(Named::Backspace, 0, false));
  }
  switch (b) {
    case 0x0D:
      // Telnet sends Enter as CR NUL or CR LF (and some terminals CR LF): one
      // Enter. A CR at the end of a read leaves the decoder to drop the LF or
      // NUL that may start the next.
      if (n >= 2 && (p[1] == 0x0A || p[1] == 0x00)) {
        return Key(2, NamedEvent(Named::Enter, 0, false));
      }
      return Key(1, NamedEvent(Named::Enter, 0, false));
    case 0x09:
      return Key(1, NamedEvent(Named::Tab, 0, false));
    case 0x0A:  // Ctrl+Enter (Ctrl+J)
      return Key(1, NamedEvent(Named::Enter, kCtrl, false));
    case kEsc:
      return Key(1, NamedEvent(Named::Esc, 0, false));
    default:
      break;
  }
  if (b < 0x20) return Key(1, ControlEvent(b));
  if (b < 0x80) return Key(1, CharEvent(b, 0));
  if (!options.Utf8) return Key(1, CharEvent(b, 0));
  char32_t cp = 0;
  std::size_t length = 0;
  switch (DecodeUtf8(p, n, cp, length)) {
    case Utf8Status::Incomplete:
      return NeedMore();
    case Utf8Status::Invalid:
      return Drop(1);
    case Utf8Status::Ok:
      break;
  }
  const int byte = UnicodeToCp437(cp);
  // Only printable characters: a glyph of the control range would act as a control key.
  if (byte < 32 || byte == 127) return Drop(length);
  return Key(length, CharEvent(static_cast<uint8_t>(byte), 0));
}

KeyMatch WithAlt(KeyMatch m) {
  if (m.Kind == MatchKind::Key) m.Event.ControlKeyState |= kAlt;
  if (m.Kind != MatchKind::Prefix) ++m.Length;
  return m;
}

}  // namespace

KeyMatch MatchKey(const uint8_t* p, std::size_t n, const KeyDecoderOptions& options,
                  uint32_t heldState) {
  if (p[0] != kEsc) return MatchPlain(p, n, options);
  if (n < 2) return NeedMore();
  switch (p[1]) {
    case '[':
      return MatchCsi(p, n, options, heldState);
    case 'O':
      if (n < 3) return NeedMore();
      return MatchSs3(p, n, heldState);
    case ']':
    case 'P':
    case '_':
      if (n < 3) return NeedMore();
      return MatchString(p, n);
    case kEsc:
      // ESC before a whole sequence is Alt with that key (rxvt, screen). Of a
      // run of ESCs only the last two pair up, so nesting stays one deep.
      if (n < 3) return NeedMore();
      if (p[2] == kEsc) return Key(1, NamedEvent(Named::Esc, 0, false));
      return WithAlt(MatchKey(p + 1, n - 1, options, heldState));
    default:
      // ESC and a character or control byte: Alt with that key.
      return WithAlt(MatchPlain(p + 1, n - 1, options));
  }
}

KeyMatch MatchExpired(const uint8_t* p, std::size_t n, const KeyDecoderOptions& options,
                      uint32_t heldState) {
  (void)heldState;  // plain keys carry no held modifiers
  if (p[0] == kEsc && n == 1) return Key(1, NamedEvent(Named::Esc, 0, false));
  if (p[0] == kEsc && n == 2) {
    // ESC [ , ESC O, ESC ] ... typed as Alt with that key; ESC ESC is Alt+Esc.
    KeyMatch m =
        (p[1] == kEsc) ? Key(1, NamedEvent(Named::Esc, 0, false)) : MatchPlain(p + 1, 1, options);
    if (m.Kind == MatchKind::Prefix) return Drop(2);  // a lone UTF-8 lead byte
    return WithAlt(m);
  }
  return Drop(n);
}

void KeyDecoder::Feed(const uint8_t* data, std::size_t size, uint64_t nowMs, uint32_t heldState) {
  if (size == 0) return;
  // The second byte of a CR LF or CR NUL Enter, split from its CR between reads.
  if (afterCr_ && pending_.empty() && (data[0] == 0x0A || data[0] == 0x00)) {
    ++data;
    --size;
  }
  afterCr_ = false;
  if (size == 0) return;
  // Bytes held from an earlier arrival whose escape timeout ran out before
  // these came are resolved on their own first: they did not come together.
  if (!pending_.empty()) Expire(nowMs);
  pending_.append(reinterpret_cast<const char*>(data), size);
  lastFeedMs_ = nowMs;
  held_ = heldState;
  Decode();
}

void KeyDecoder::Decode() {
  const auto* p = reinterpret_cast<const uint8_t*>(pending_.data());
  const std::size_t n = pending_.size();
  std::size_t i = 0;
  while (i < n) {
    const KeyMatch m = MatchKey(p + i, n - i, options_, held_);
    if (m.Kind == MatchKind::Prefix) break;
    if (m.Kind == MatchKind::Key) events_.push_back(m.Event);
    i += m.Length;
    // A key whose last byte is a CR ending the read (Enter, or Alt+Enter as
    // ESC CR): its LF or NUL may come in the next read.
    afterCr_ = i == n && m.Kind == MatchKind::Key && p[n - 1] == 0x0D;
  }
  pending_.erase(0, i);
}

void KeyDecoder::Expire(uint64_t nowMs) {
  while (!pending_.empty() && nowMs >= lastFeedMs_ + kEscapeTimeoutMs) {
    const auto* p = reinterpret_cast<const uint8_t*>(pending_.data());
    const KeyMatch m = MatchExpired(p, pending_.size(), options_, held_);
    if (m.Kind == MatchKind::Key) events_.push_back(m.Event);
    pending_.erase(0, std::max<std::size_t>(m.Length, 1));
    Decode();
  }
}

uint32_t KeyDecoder::MsUntilExpiry(uint64_t nowMs) const {
  if (pending_.empty()) return kInfinite;
  const uint64_t due = lastFeedMs_ + kEscapeTimeoutMs;
  return nowMs >= due ? 0 : static_cast<uint32_t>(due - nowMs);
}

bool KeyDecoder::Next(InputEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void KeyDecoder::Clear() {
  afterCr_ = false;
  pending_.clear();
  events_.clear();
}

}  // namespace vora
