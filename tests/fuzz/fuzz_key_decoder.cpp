// The terminal key decoder: bytes in, key events out. Every event must be a
// key event with codes and modifier bits the console could give. Bytes that
// arrive in several pieces with no timeout between them must decode exactly
// as when they arrive at once, and the escape timeout must always resolve
// what is held.
//
// Input (option bytes from the end):
//   byte      bit 0: UTF-8 input; bit 1: the Linux console; bit 2: erase is 8
//             (else 127); bits 3-5: modifier state held outside the bytes
//   8 bytes   where the bytes are cut into pieces
//   8 bytes   the gaps between pieces for the timed run, in milliseconds
//   the rest  the terminal's bytes
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

using namespace vora;

namespace {

constexpr uint32_t kKnownBits = kRightAltPressed | kLeftAltPressed | kRightCtrlPressed |
                                kLeftCtrlPressed | kShiftPressed | kEnhancedKey;

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  return a.Type == b.Type && a.KeyDown == b.KeyDown && a.VirtualKeyCode == b.VirtualKeyCode &&
         a.VirtualScanCode == b.VirtualScanCode && a.Char == b.Char &&
         a.ControlKeyState == b.ControlKeyState;
}

void CheckEvent(const InputEvent& ev) {
  FUZZ_CHECK(ev.Type == InputEventType::Key);
  FUZZ_CHECK(ev.VirtualKeyCode <= 0xFE);   // virtual key codes are 1 to 254
  FUZZ_CHECK(ev.VirtualScanCode <= 0x7F);  // set-1 make codes
  FUZZ_CHECK((ev.ControlKeyState & ~kKnownBits) == 0);
  // A key gives a character, or a key code the driver can translate.
  FUZZ_CHECK(ev.Char != 0 || ev.VirtualKeyCode != 0 || ev.VirtualScanCode != 0);
}

std::vector<InputEvent> Drain(KeyDecoder& d) {
  std::vector<InputEvent> out;
  InputEvent ev;
  while (d.Next(ev)) {
    CheckEvent(ev);
    out.push_back(ev);
  }
  FUZZ_CHECK(d.EventCount() == 0);
  return out;
}

void CheckSame(const std::vector<InputEvent>& a, const std::vector<InputEvent>& b) {
  FUZZ_CHECK(a.size() == b.size());
  for (std::size_t i = 0; i < a.size(); ++i) FUZZ_CHECK(SameEvent(a[i], b[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t flags = in.ConsumeIntegral<uint8_t>();
  uint64_t cuts = in.ConsumeIntegral<uint64_t>();
  uint64_t gaps = in.ConsumeIntegral<uint64_t>();
  const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();

  KeyDecoderOptions options;
  options.Utf8 = (flags & 1) != 0;
  options.LinuxConsole = (flags & 2) != 0;
  options.EraseChar = (flags & 4) != 0 ? 8 : 127;
  static const uint32_t kHeld[8] = {0,
                                    kShiftPressed,
                                    kLeftCtrlPressed,
                                    kLeftAltPressed,
                                    kShiftPressed | kLeftCtrlPressed,
                                    kRightAltPressed,
                                    kRightCtrlPressed | kShiftPressed,
                                    kLeftAltPressed | kShiftPressed};
  const uint32_t held = kHeld[(flags >> 3) & 7];
  constexpr uint64_t kStart = 1000;

  // All at once.
  KeyDecoder whole(options);
  whole.Feed(bytes.data(), bytes.size(), kStart, held);
  const bool wholePartial = whole.HasPartial();
  if (wholePartial) {
    FUZZ_CHECK(whole.MsUntilExpiry(kStart) == KeyDecoder::kEscapeTimeoutMs);
  } else {
    FUZZ_CHECK(whole.MsUntilExpiry(kStart) == kInfinite);
  }
  const std::vector<InputEvent> wholeEvents = Drain(whole);

  // In pieces at the same moment: each piece is 1 to 16 bytes long.
  KeyDecoder pieces(options);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t n = std::min<std::size_t>((cuts & 15) + 1, bytes.size() - at);
    cuts = (cuts >> 4) | (cuts << 60);
    pieces.Feed(bytes.data() + at, n, kStart, held);
    at += n;
  }
  FUZZ_CHECK(pieces.HasPartial() == wholePartial);
  CheckSame(wholeEvents, Drain(pieces));

  // The timeout resolves whatever is held, the same way in both.
  whole.Expire(kStart + KeyDecoder::kEscapeTimeoutMs - 1);
  FUZZ_CHECK(whole.HasPartial() == wholePartial);  // not yet
  whole.Expire(kStart + KeyDecoder::kEscapeTimeoutMs);
  pieces.Expire(kStart + KeyDecoder::kEscapeTimeoutMs);
  FUZZ_CHECK(!whole.HasPartial() && !pieces.HasPartial());
  FUZZ_CHECK(whole.MsUntilExpiry(kStart + 100) == kInfinite);
  CheckSame(Drain(whole), Drain(pieces));

  // In pieces with gaps of 0 to 15 ms, the clock expiring held bytes between
  // them as a terminal device would: only the events' sanity is checked.
  KeyDecoder timed(options);
  uint64_t now = kStart;
  at = 0;
  while (at < bytes.size()) {
    const std::size_t n = std::min<std::size_t>((cuts & 7) + 1, bytes.size() - at);
    cuts = (cuts >> 3) | (cuts << 61);
    timed.Feed(bytes.data() + at, n, now, held);
    at += n;
    now += gaps & 15;
    gaps = (gaps >> 4) | (gaps << 60);
    timed.Expire(now);
    Drain(timed);
  }
  timed.Expire(now + KeyDecoder::kEscapeTimeoutMs);
  FUZZ_CHECK(!timed.HasPartial());
  Drain(timed);
  return 0;
}
