// The sysop's line for a call: every field, each way a call ends, and an
// alias that would break the line.
#include "app/call_log.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace vora;

namespace {

TEST(CallLog, OneLineWithEveryField) {
  // 2027-01-03 12:49:34 UTC.
  constexpr int64_t kStart = 1798980574;
  struct Case {
    CallEnd Why;
    int Signal;
    const char* End;
  } cases[] = {
      {CallEnd::ExitKey, 0, "end=exit key"},
      {CallEnd::TimeUp, 0, "end=time up"},
      {CallEnd::Idle, 0, "end=idle"},
      {CallEnd::Dropped, 0, "end=dropped"},
      {CallEnd::Signal, SIGTERM, "end=signal 15"},
  };
  for (const Case& c : cases) {
    const std::string line = FormatCallLine(3, "ada", kStart, 75, 48213, c.Why, c.Signal);
    EXPECT_EQ(line, std::string("vora: call node=3 alias=\"ada\" start=2027-01-03T12:49:34Z "
                                "duration=75s sent=48213 ") +
                        c.End);
  }
}

TEST(CallLog, AQuoteInTheAliasCannotEndTheField) {
  const std::string line = FormatCallLine(1, "a\"b", 0, 0, 0, CallEnd::ExitKey, 0);
  EXPECT_NE(line.find("alias=\"a'b\" "), std::string::npos) << line;
}

}  // namespace
