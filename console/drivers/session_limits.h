// The limits of a caller's session: the time a BBS granted the door and the
// longest the caller may leave the keyboard alone. Ticks are milliseconds of
// the device's own clock.
#pragma once

#include <cstdint>

#include "console/drivers/console_device.h"  // kInfinite

namespace vora {

struct SessionLimits {
  uint64_t EndMs = 0;   // the tick at which the time is up; 0: no time limit
  uint32_t IdleMs = 0;  // the longest time without input; 0: no idle limit
};

enum class LimitReached : uint8_t { None, TimeUp, Idle };

// Which limit, if any, is reached at nowMs when the last input came at lastInputMs.
// The time limit wins when both are.
inline LimitReached CheckLimits(const SessionLimits& limits, uint64_t nowMs, uint64_t lastInputMs) {
  if (limits.EndMs != 0 && nowMs >= limits.EndMs) return LimitReached::TimeUp;
  if (limits.IdleMs != 0 && nowMs - lastInputMs >= limits.IdleMs) return LimitReached::Idle;
  return LimitReached::None;
}

// Milliseconds until the first limit is reached (0 when one is); kInfinite without limits.
inline uint32_t MsUntilLimit(const SessionLimits& limits, uint64_t nowMs, uint64_t lastInputMs) {
  uint64_t due = UINT64_MAX;
  if (limits.EndMs != 0) due = limits.EndMs;
  if (limits.IdleMs != 0 && lastInputMs + limits.IdleMs < due) due = lastInputMs + limits.IdleMs;
  if (due == UINT64_MAX) return kInfinite;
  if (due <= nowMs) return 0;
  const uint64_t left = due - nowMs;
  return left >= kInfinite ? kInfinite - 1 : static_cast<uint32_t>(left);
}

}  // namespace vora
