// The session limits: which one is reached, and how long until the first.
#include "console/drivers/session_limits.h"

#include <gtest/gtest.h>

using namespace vora;

namespace {

TEST(SessionLimits, WhichIsReachedAndWhen) {
  struct Row {
    SessionLimits Limits;
    uint64_t Now, LastInput;
    LimitReached Reached;
    uint32_t Until;
  };
  const Row rows[] = {
      {{0, 0}, 5000, 0, LimitReached::None, kInfinite},
      {{10000, 0}, 4000, 0, LimitReached::None, 6000},
      {{10000, 0}, 10000, 9999, LimitReached::TimeUp, 0},
      {{0, 3000}, 4000, 2000, LimitReached::None, 1000},
      {{0, 3000}, 5000, 2000, LimitReached::Idle, 0},
      // A key resets the idle time but not the time left.
      {{10000, 3000}, 9000, 8500, LimitReached::None, 1000},
      {{10000, 3000}, 12000, 2000, LimitReached::TimeUp, 0},
      {{10000, 3000}, 7000, 1000, LimitReached::Idle, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CheckLimits(r.Limits, r.Now, r.LastInput), r.Reached) << r.Now;
    EXPECT_EQ(MsUntilLimit(r.Limits, r.Now, r.LastInput), r.Until) << r.Now;
  }
}

}  // namespace
