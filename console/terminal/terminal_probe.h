// Asking the terminal what the system cannot tell: whether it decodes UTF-8
// (a two-byte character is printed and the cursor report says how many cells
// it took), whether it has 256 colours (it answers a query for palette entry
// 255) and its size (the cursor report after a move to the far corner).
//
// All questions go out in one write and end with a cursor report, which every
// ANSI terminal answers in order, so the last report says every answer is in.
// A terminal that answers nothing leaves everything unknown after the timeout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vora {

class TelnetFilter;

struct ProbeRequest {
  bool Encoding = true;
  bool Colours = true;
  bool Size = false;
};

struct ProbeResult {
  bool Answered = false;  // at least one cursor report came
  int Utf8 = -1;          // 1 the terminal decodes UTF-8, 0 it does not, -1 not known
  bool Colours256 = false;
  int Cols = 0;  // 0: not known
  int Rows = 0;
  std::string Other;  // bytes that came meanwhile and are no answer (typed keys), in order
};

// The bytes that ask what request names. The cursor ends anywhere: the
// caller clears the screen afterwards.
std::string ProbeQuery(const ProbeRequest& request);

// Reads the answers as they come, in pieces of any size.
class ProbeReader {
 public:
  explicit ProbeReader(const ProbeRequest& request);
  void Feed(std::string_view bytes);
  // Every cursor report asked for has come.
  bool Done() const { return reports_ >= expected_; }
  // What is known; the bytes of an answer cut off by the timeout count as other input.
  ProbeResult Result() const;

 private:
  void Report(int row, int col);

  ProbeRequest request_;
  int expected_ = 0;
  int reports_ = 0;
  std::string pending_;  // the start of an answer not yet complete
  ProbeResult result_;
};

// Sends the query to outFd and reads inFd for the answers, up to timeoutMs in
// all. Neither descriptor's settings are changed: a terminal must already be
// in raw mode (a socket or pipe needs nothing). With telnet, what comes in
// passes through that layer first (its answers to the client's negotiation
// are written to outFd at once).
ProbeResult ProbeTerminal(int inFd, int outFd, const ProbeRequest& request, int timeoutMs,
                          TelnetFilter* telnet = nullptr);

}  // namespace vora
