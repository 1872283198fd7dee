// The terminal key decoder: byte sequences from a terminal (xterm, VTE, kitty,
// VT220, rxvt, the Linux console, tmux, screen) into console key events with a
// virtual key code, a set-1 scan code, a cp437 character and modifier bits, so
// the keyboard driver's logic runs as it does on a console.
//
// It is a matcher over plain byte strings (MatchKey) and a small queue around
// it (KeyDecoder) that keeps an incomplete sequence until it completes or the
// escape timeout resolves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/drivers/console_device.h"

namespace vora {

struct KeyDecoderOptions {
  // Input is UTF-8 (typed characters go through the reverse cp437 table);
  // otherwise bytes 128 to 255 are taken as cp437 characters as they are.
  bool Utf8 = true;
  // The terminal's erase character (termios VERASE); 127 and 8 are Backspace too.
  uint8_t EraseChar = 127;
  // The Linux console: its key bytes carry no modifiers (the device supplies
  // the shift state), and with Shift held CSI 23~ to 34~ are Shift+F1 to F10.
  bool LinuxConsole = false;
};

enum class MatchKind : uint8_t {
  Key,     // a complete key: Event holds it
  Drop,    // a complete sequence that gives no key (reply, mouse, unknown)
  Prefix,  // the bytes are the start of a sequence that needs more
};

struct KeyMatch {
  MatchKind Kind = MatchKind::Drop;
  std::size_t Length = 0;  // bytes consumed (0 for Prefix)
  InputEvent Event;
};

// Matches one key or one droppable sequence at the start of p[0..n).
// heldState: modifier bits known from outside the bytes (the Linux console's
// shift state), added to keys whose sequence carries no modifiers.
// Precondition: n > 0.
KeyMatch MatchKey(const uint8_t* p, std::size_t n, const KeyDecoderOptions& options,
                  uint32_t heldState = 0);

// Resolves bytes that MatchKey called a Prefix once no more have come within
// the escape timeout: a lone ESC is Esc, ESC and one byte is Alt with that
// key, anything longer is a cut-off sequence and is dropped.
KeyMatch MatchExpired(const uint8_t* p, std::size_t n, const KeyDecoderOptions& options,
                      uint32_t heldState = 0);

class KeyDecoder {
 public:
  // How long an incomplete sequence waits for its next byte.
  static constexpr uint32_t kEscapeTimeoutMs = 10;

  explicit KeyDecoder(const KeyDecoderOptions& options = {}) : options_(options) {}

  const KeyDecoderOptions& Options() const { return options_; }
  void SetOptions(const KeyDecoderOptions& options) { options_ = options; }

  // Adds bytes that arrived from the terminal at nowMs and decodes every
  // complete key. What arrived kEscapeTimeoutMs or more before them is
  // resolved first (see Expire), however late the two are fed.
  void Feed(const uint8_t* data, std::size_t size, uint64_t nowMs, uint32_t heldState = 0);
  void Feed(std::string_view bytes, uint64_t nowMs, uint32_t heldState = 0) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nowMs, heldState);
  }

  // Resolves an incomplete sequence whose last byte came kEscapeTimeoutMs or
  // more before nowMs (see MatchExpired).
  void Expire(uint64_t nowMs);

  // Milliseconds until Expire would resolve the bytes held; kInfinite when none are held.
  uint32_t MsUntilExpiry(uint64_t nowMs) const;

  bool HasPartial() const { return !pending_.empty(); }
  std::size_t EventCount() const { return events_.size(); }
  // Takes the oldest decoded event; false when there is none.
  bool Next(InputEvent& event);
  // Forgets held bytes and events.
  void Clear();

 private:
  void Decode();

  KeyDecoderOptions options_;
  std::string pending_;  // bytes of an incomplete sequence
  std::deque<InputEvent> events_;
  uint64_t lastFeedMs_ = 0;
  uint32_t held_ = 0;
  bool afterCr_ = false;  // the last byte decoded was a lone CR ending a read
};

}  // namespace vora
