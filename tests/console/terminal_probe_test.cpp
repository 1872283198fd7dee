// Asking the terminal: the answers of UTF-8, code-page and silent terminals,
// answers cut into pieces and mixed with typed keys, and the query itself.
#include "console/terminal/terminal_probe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace vora;

namespace {

struct Case {
  const char* Name;
  ProbeRequest Request;
  std::string Answer;
  bool Answered;
  int Utf8;
  bool Colours256;
  int Cols, Rows;
  std::string Other;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.Name;
}

constexpr ProbeRequest kAll{true, true, true};
constexpr ProbeRequest kNoSize{true, true, false};
constexpr ProbeRequest kSizeOnly{false, false, true};
const std::string kPalette = "\x1b]4;255;rgb:eeee/eeee/eeee\x07";

class Answers : public ::testing::TestWithParam<Case> {};

void Check(const Case& c, const ProbeResult& r) {
  EXPECT_EQ(r.Answered, c.Answered);
  EXPECT_EQ(r.Utf8, c.Utf8);
  EXPECT_EQ(r.Colours256, c.Colours256);
  EXPECT_EQ(r.Cols, c.Cols);
  EXPECT_EQ(r.Rows, c.Rows);
  EXPECT_EQ(r.Other, c.Other);
}

TEST_P(Answers, WholeAndBytewise) {
  const Case& c = GetParam();
  ProbeReader whole(c.Request);
  whole.Feed(c.Answer);
  Check(c, whole.Result());
  ProbeReader bytewise(c.Request);
  for (char b : c.Answer) bytewise.Feed(std::string_view(&b, 1));
  Check(c, bytewise.Result());
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Answers,
    ::testing::Values(
        Case{"Utf8With256ColoursAndSize", kAll, kPalette + "\x1b[2;2R\x1b[50;132R", true, 1, true,
             132, 50, ""},
        Case{"Cp437TerminalWithoutPalette", kAll, "\x1b[2;3R\x1b[25;80R", true, 0, false, 80, 25,
             ""},
        Case{"PaletteAnswerEndingInSt", kNoSize, "\x1b]4;255;rgb:ee/ee/ee\x1b\\\x1b[2;2R", true, 1,
             true, 0, 0, ""},
        Case{"CursorDidNotMoveAsExpected", kNoSize, "\x1b[2;1R", true, -1, false, 0, 0, ""},
        Case{"SizeOnly", kSizeOnly, "\x1b[24;80R", true, -1, false, 80, 24, ""},
        Case{"SilentTerminal", kAll, "", false, -1, false, 0, 0, ""},
        Case{"KeysTypedBeforeAndAfter", kNoSize, "q\x1b[A\x1b[2;2Rx\x1b[2;2R", true, 1, false, 0, 0,
             "q\x1b[Ax\x1b[2;2R"},
        Case{"AnswerCutOff", kAll, "\x1b[2;2R\x1b[25", true, 1, false, 0, 0, "\x1b[25"},
        Case{"NotAReportIsInput", kNoSize, "\x1b[2;xR", false, -1, false, 0, 0, "\x1b[2;xR"}),
    [](const auto& row) { return std::string(row.param.Name); });

TEST(ProbeQuery, AsksInOrderAndEndsWithACursorReport) {
  EXPECT_EQ(ProbeQuery(kAll), "\x1b]4;255;?\x1b\\\x1b[2;1H\xc3\xa9\x1b[6n\x1b[999;999H\x1b[6n");
  EXPECT_EQ(ProbeQuery(kNoSize), "\x1b]4;255;?\x1b\\\x1b[2;1H\xc3\xa9\x1b[6n");
  // Colours alone still end with a report, so the end of the answers is seen.
  EXPECT_EQ(ProbeQuery({false, true, false}), "\x1b]4;255;?\x1b\\\x1b[999;999H\x1b[6n");
}

TEST(ProbeTerminal, OverASocketAndWithNoAnswer) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  // The terminal's answers are already on their way when the probe asks.
  const std::string answer = "\x1b[2;3R\x1b[40;100R";
  ASSERT_EQ(write(sv[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  const ProbeResult r = ProbeTerminal(sv[0], sv[0], {true, false, true}, 2000);
  EXPECT_TRUE(r.Answered);
  EXPECT_EQ(r.Utf8, 0);
  EXPECT_EQ(r.Cols, 100);
  EXPECT_EQ(r.Rows, 40);
  char got[64];
  const ssize_t n = read(sv[1], got, sizeof got);
  EXPECT_EQ(std::string(got, static_cast<std::size_t>(n)), ProbeQuery({true, false, true}));

  const ProbeResult none = ProbeTerminal(sv[0], sv[0], kAll, 50);
  EXPECT_FALSE(none.Answered);
  EXPECT_EQ(none.Utf8, -1);
  close(sv[0]);
  close(sv[1]);
}

}  // namespace
