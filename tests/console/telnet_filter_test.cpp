// The telnet layer: negotiation taken off the input and answered, NAWS read
// as the window size, IAC IAC as the byte 255, each sequence cut at every
// point, and 255 doubled on the way out.
#include "console/terminal/telnet_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vora;

namespace {

std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int NAWS = 31, ECHO_ = 1, SGA = 3, TTYPE = 24, NOP = 241;

struct Case {
  const char* Name;
  std::string In;
  std::string Data;     // what reaches the key decoder
  std::string Replies;  // what the door answers
  int Cols, Rows;       // the size NAWS gave, 0 for none
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.Name;
}

const std::vector<Case> kCases = {
    {"plain keys", std::string("ab\r\0c", 5), std::string("ab\r\0c", 5), "", 0, 0},
    {"CR LF passes for the decoder", "x\r\ny", "x\r\ny", "", 0, 0},
    {"IAC IAC is 255", B({'a', IAC, IAC, 'b'}), B({'a', 255, 'b'}), "", 0, 0},
    {"NAWS", B({IAC, SB, NAWS, 0, 100, 0, 40, IAC, SE}), "", "", 100, 40},
    {"NAWS with 255 doubled", B({IAC, SB, NAWS, 0, 255, 255, 1, 0, IAC, SE}), "", "", 255, 256},
    {"NAWS of 0x0 is no size", B({IAC, SB, NAWS, 0, 0, 0, 0, IAC, SE}), "", "", 0, 0},
    {"keys around a NAWS", B({'a', 'b', IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE, 'c'}), "abc", "", 80,
     25},
    {"short NAWS is ignored", B({IAC, SB, NAWS, 0, 80, IAC, SE, 'z'}), "z", "", 0, 0},
    {"other subnegotiation dropped", B({IAC, SB, TTYPE, 0, 'x', 't', 'e', 'r', 'm', IAC, SE, 'k'}),
     "k", "", 0, 0},
    {"client wants NAWS: accepted", B({IAC, WILL, NAWS}), "", B({IAC, DO, NAWS}), 0, 0},
    {"client offers terminal type: refused", B({IAC, WILL, TTYPE}), "", B({IAC, DONT, TTYPE}), 0,
     0},
    {"client asks us to echo: we do", B({IAC, DO, ECHO_}), "", B({IAC, WILL, ECHO_}), 0, 0},
    {"client asks for an option we lack", B({IAC, DO, TTYPE}), "", B({IAC, WONT, TTYPE}), 0, 0},
    {"a repeated request is answered once",
     B({IAC, WILL, NAWS, IAC, WILL, NAWS, IAC, DO, SGA, IAC, DO, SGA}), "",
     B({IAC, DO, NAWS, IAC, WILL, SGA}), 0, 0},
    {"WONT and DONT of what is off: no answer", B({IAC, WONT, NAWS, IAC, DONT, ECHO_}), "", "", 0,
     0},
    {"WONT of what was on is acknowledged", B({IAC, WILL, NAWS, IAC, WONT, NAWS}), "",
     B({IAC, DO, NAWS, IAC, DONT, NAWS}), 0, 0},
    {"NOP and other commands dropped", B({'a', IAC, NOP, 'b', IAC, SE, 'c'}), "abc", "", 0, 0},
    {"a subnegotiation without IAC SE", B({IAC, SB, NAWS, 0, 90, 0, 30, IAC, WILL, NAWS, 'q'}), "q",
     B({IAC, DO, NAWS}), 90, 30},
};

class Sequences : public ::testing::TestWithParam<Case> {};

void Check(const Case& c, const std::vector<std::string>& pieces) {
  TelnetFilter f;
  std::string data;
  for (const std::string& p : pieces) f.Feed(p, data);
  EXPECT_EQ(data, c.Data);
  EXPECT_EQ(f.TakeReplies(), c.Replies);
  int cols = 0, rows = 0;
  const bool sized = f.TakeSize(cols, rows);
  EXPECT_EQ(sized, c.Cols != 0);
  if (sized) {
    EXPECT_EQ(cols, c.Cols);
    EXPECT_EQ(rows, c.Rows);
  }
}

TEST_P(Sequences, Whole) {
  Check(GetParam(), {GetParam().In});
}

// Every cut of the stream into two reads, and one byte per read.
TEST_P(Sequences, CutAtEveryPoint) {
  const Case& c = GetParam();
  for (std::size_t cut = 0; cut <= c.In.size(); ++cut) {
    SCOPED_TRACE(cut);
    Check(c, {c.In.substr(0, cut), c.In.substr(cut)});
  }
  std::vector<std::string> bytes;
  for (char ch : c.In) bytes.emplace_back(1, ch);
  Check(c, bytes);
}

INSTANTIATE_TEST_SUITE_P(Telnet, Sequences, ::testing::ValuesIn(kCases));

TEST(TelnetFilter, GreetingIsNotAnsweredTwice) {
  TelnetFilter f;
  EXPECT_EQ(f.Greeting(), B({IAC, WILL, ECHO_, IAC, WILL, SGA, IAC, DO, SGA, IAC, DO, NAWS}));
  // The client agrees to what was asked: agreement needs no answer.
  std::string data;
  f.Feed(B({IAC, DO, ECHO_, IAC, DO, SGA, IAC, WILL, SGA, IAC, WILL, NAWS}), data);
  EXPECT_EQ(f.TakeReplies(), "");
  EXPECT_EQ(data, "");
  // A second greeting offers nothing already agreed.
  EXPECT_EQ(f.Greeting(), "");
}

TEST(TelnetFilter, LaterNawsIsAResize) {
  TelnetFilter f;
  std::string data;
  int cols = 0, rows = 0;
  f.Feed(B({IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}), data);
  ASSERT_TRUE(f.TakeSize(cols, rows));
  EXPECT_FALSE(f.TakeSize(cols, rows));  // taken once
  f.Feed(B({IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}), data);
  EXPECT_FALSE(f.TakeSize(cols, rows));  // the same size again is no change
  f.Feed(B({IAC, SB, NAWS, 0, 132, 0, 50, IAC, SE}), data);
  ASSERT_TRUE(f.TakeSize(cols, rows));
  EXPECT_EQ(cols, 132);
  EXPECT_EQ(rows, 50);
}

TEST(TelnetFilter, LongSubnegotiationIsDroppedWhole) {
  TelnetFilter f;
  std::string in = B({IAC, SB, NAWS});
  in += std::string(1000, 'x');
  in += B({IAC, SE, 'k'});
  std::string data;
  f.Feed(in, data);
  EXPECT_EQ(data, "k");
  int cols = 0, rows = 0;
  EXPECT_FALSE(f.TakeSize(cols, rows));
}

TEST(TelnetFilter, EscapeDoublesEvery255) {
  EXPECT_EQ(TelnetFilter::Escape(""), "");
  EXPECT_EQ(TelnetFilter::Escape("abc"), "abc");
  EXPECT_EQ(TelnetFilter::Escape(B({255})), B({255, 255}));
  EXPECT_EQ(TelnetFilter::Escape(B({1, 255, 255, 2})), B({1, 255, 255, 255, 255, 2}));
  // What the filter reads back from an escaped stream is the stream.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  TelnetFilter f;
  std::string data;
  f.Feed(TelnetFilter::Escape(all), data);
  EXPECT_EQ(data, all);
}

}  // namespace
