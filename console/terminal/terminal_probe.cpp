#include "console/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/key_codes.h"
#include "console/terminal/telnet_filter.h"

namespace vora {

namespace {

using keys::kEsc;
// The probe character: U+00E9 in UTF-8. A UTF-8 terminal shows one cell; a
// terminal of a single-byte code page shows two (in code page 437 "├⌐").
constexpr char kTwoByteChar[] = "\xc3\xa9";
// Row 2, so that the report cannot read as a key (CSI 1;m R is F3 with modifiers).
constexpr int kProbeRow = 2;

// A complete cursor report "ESC [ row ; col R" at the start of s: its length,
// 0 when s starts one that is not complete yet, -1 when s starts none.
int CursorReport(std::string_view s, int& row, int& col) {
  if (s.empty() || s[0] != kEsc) return -1;
  if (s.size() < 2) return 0;
  if (s[1] != '[') return -1;
  int values[2] = {0, 0};
  int which = 0;
  bool digits = false;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (values[which] < 100000) values[which] = values[which] * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && which == 0 && digits) {
      which = 1;
      digits = false;
    } else if (c == 'R' && which == 1 && digits) {
      row = values[0];
      col = values[1];
      return static_cast<int>(i + 1);
    } else {
      return -1;
    }
    if (i > 16) return -1;
  }
  return 0;
}

// A palette answer "ESC ] 4 ; 255 ; ... BEL" (or ending ESC \) at the start of
// s: its length, 0 when not complete yet, -1 when s starts none.
int PaletteAnswer(std::string_view s) {
  static constexpr std::string_view kStart = "\x1b]4;255;";
  const std::size_t n = std::min(s.size(), kStart.size());
  if (s.substr(0, n) != kStart.substr(0, n)) return -1;
  if (s.size() < kStart.size()) return 0;
  for (std::size_t i = kStart.size(); i < s.size() && i < 128; ++i) {
    if (s[i] == '\x07') return static_cast<int>(i + 1);
    if (s[i] == kEsc) {
      if (i + 1 >= s.size()) return 0;
      return s[i + 1] == '\\' ? static_cast<int>(i + 2) : -1;
    }
  }
  return s.size() < 128 ? 0 : -1;
}

}  // namespace

std::string ProbeQuery(const ProbeRequest& request) {
  std::string q;
  // Ended by ST rather than BEL: a terminal that does not take OSC at all
  // then shows a few characters (the screen is cleared next) but does not beep.
  if (request.Colours) q += "\x1b]4;255;?\x1b\\";
  if (request.Encoding) {
    q += "\x1b[" + std::to_string(kProbeRow) + ";1H";
    q += kTwoByteChar;
    q += "\x1b[6n";
  }
  if (request.Size || !request.Encoding) q += "\x1b[999;999H\x1b[6n";
  return q;
}

ProbeReader::ProbeReader(const ProbeRequest& request) : request_(request) {
  expected_ = (request.Encoding ? 1 : 0) + ((request.Size || !request.Encoding) ? 1 : 0);
}

void ProbeReader::Report(int row, int col) {
  result_.Answered = true;
  const bool encodingReport = request_.Encoding && reports_ == 0;
  ++reports_;
  if (encodingReport) {
    if (row == kProbeRow && col == 2) result_.Utf8 = 1;
    if (row == kProbeRow && col == 3) result_.Utf8 = 0;
    return;
  }
  if (request_.Size && row > 0 && col > 0) {
    result_.Rows = row;
    result_.Cols = col;
  }
}

void ProbeReader::Feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t i = 0;
  while (i < pending_.size()) {
    const std::string_view rest(pending_.data() + i, pending_.size() - i);
    if (rest[0] != kEsc || Done()) {
      result_.Other += rest[0];
      ++i;
      continue;
    }
    int row = 0, col = 0;
    const int cpr = CursorReport(rest, row, col);
    const int palette = request_.Colours ? PaletteAnswer(rest) : -1;
    if (cpr > 0) {
      Report(row, col);
      i += static_cast<std::size_t>(cpr);
    } else if (palette > 0) {
      result_.Colours256 = true;
      i += static_cast<std::size_t>(palette);
    } else if (cpr == 0 || palette == 0) {
      break;  // wait for the rest
    } else {
      result_.Other += rest[0];
      ++i;
    }
  }
  pending_.erase(0, i);
}

ProbeResult ProbeReader::Result() const {
  ProbeResult r = result_;
  r.Other += pending_;
  return r;
}

ProbeResult ProbeTerminal(int inFd, int outFd, const ProbeRequest& request, int timeoutMs,
                          TelnetFilter* telnet) {
  ProbeReader reader(request);
  const std::string query = ProbeQuery(request);
  std::size_t sent = 0;
  while (sent < query.size()) {
    const ssize_t n = write(outFd, query.data() + sent, query.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return reader.Result();
    sent += static_cast<std::size_t>(n);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!reader.Done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{inFd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[256];
    const ssize_t n = read(inFd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // end of input: the caller finds out on its next read
    if (telnet == nullptr) {
      reader.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    std::string data;
    telnet->Feed(reinterpret_cast<const uint8_t*>(buf), static_cast<std::size_t>(n), data);
    const std::string replies = telnet->TakeReplies();
    for (std::size_t done = 0; done < replies.size();) {
      const ssize_t w = write(outFd, replies.data() + done, replies.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    reader.Feed(data);
  }
  return reader.Result();
}

}  // namespace vora
