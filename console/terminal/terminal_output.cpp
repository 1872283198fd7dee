// The terminal device's output side: from the grid of what the console shows to
// the bytes the terminal needs, sending only what changed since the last send.
#include <poll.h>
#include <sys/ioctl.h>

#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <array>

#include "console/terminal/terminal_device.h"

namespace vora {

namespace {

ScreenCell Shown(const ScreenCell& c) {
  return ScreenCell{static_cast<uint16_t>(c.Char & 0xFF), static_cast<uint16_t>(c.Attr & 0xFF)};
}

constexpr ScreenCell kUnknownCell{0xFFFF, 0xFFFF};
constexpr ScreenCell kClearedCell{' ', 0x07};  // what the start-up clear leaves
// A band of at least this many rows moved by one is sent as a terminal scroll.
constexpr int kMinShiftRows = 3;
constexpr uint16_t kNoticeAttr = 0x4F;  // white on red
constexpr std::size_t kFlushThreshold = 32 * 1024;

}  // namespace

void TerminalDevice::NoteScroll(int top, int bottom, int count) {
  if (scrollCount_ < 0) return;
  if (scrollCount_ == 0) {
    scrollTop_ = top;
    scrollBottom_ = bottom;
    scrollCount_ = count;
  } else if (top == scrollTop_ && bottom == scrollBottom_) {
    scrollCount_ += count;
  } else {
    scrollCount_ = -1;
  }
  if (scrollCount_ > bottom - top) scrollCount_ = -1;  // nothing of the old rows survives
}

void TerminalDevice::SendScroll() {
  const int count = scrollCount_;
  scrollCount_ = 0;
  // Only where the terminal holds the whole range and shows nothing else in it.
  if (count <= 0 || clearPending_ || noticeActive_ || scrollBottom_ >= termRows_) return;
  const bool exact = ExactSize();
  encoder_.ScrollUp(scrollTop_, scrollBottom_, count, exact);
  // The terminal's rows moved as the grid's did; the uncovered ones are blank
  // in a terminal of the console's size, else unknown.
  for (int y = scrollTop_; y <= scrollBottom_; ++y) {
    auto row = sent_.begin() + y * kCols;
    if (y + count <= scrollBottom_) {
      std::copy_n(row + count * kCols, kCols, row);
    } else {
      std::fill_n(row, kCols, exact ? kClearedCell : kUnknownCell);
      MarkDirty(y, 0, kCols - 1);
    }
  }
}

bool TerminalDevice::RowShownAs(int y, int sentRow) const {
  const ScreenCell* row = grid_.Row(y);
  const ScreenCell* sent = sent_.data() + sentRow * kCols;
  for (int x = 0; x < kCols; ++x) {
    if (!LooksSame(Shown(row[x]), sent[x])) return false;
  }
  return true;
}

void TerminalDevice::SendShifts() {
  // Text moved by one row (the viewer's line up and down) goes out as the
  // terminal's own scroll of that band, so that only the row it uncovers is
  // painted: the band is the longest run of changed rows that each show what
  // the terminal has one row below (a move up) or above (a move down).
  if (noticeActive_ || scrollCount_ != 0) return;
  const int rows = std::min(Rows(), termRows_);
  // Which rows differ from what the terminal has. Where every column is sent,
  // a row untouched since the last send shows what the terminal has, so only
  // touched rows are compared, and a send with fewer touched rows in a run
  // than a band needs (one changed cell, a few keys typed) looks no further.
  std::array<bool, kMaxRows> differs{};
  const bool allColumns = termCols_ >= kCols;
  int touchedRun = 0, longestTouched = 0;
  for (int y = 0; y < rows; ++y) {
    const Span& span = dirty_.Rows[static_cast<std::size_t>(y)];
    const bool touched = !allColumns || span.Lo <= span.Hi;
    touchedRun = touched ? touchedRun + 1 : 0;
    longestTouched = std::max(longestTouched, touchedRun);
    differs[static_cast<std::size_t>(y)] = touched;
  }
  if (longestTouched < kMinShiftRows) return;
  for (int y = 0; y < rows; ++y) {
    bool& d = differs[static_cast<std::size_t>(y)];
    d = d && !RowShownAs(y, y);
  }
  int bestTop = -1, bestLen = 0, bestDir = 0;
  for (const int dir : {1, -1}) {
    int runTop = -1, runLen = 0;
    for (int y = 0; y < rows; ++y) {
      const int from = y + dir;
      const bool moved =
          from >= 0 && from < rows && differs[static_cast<std::size_t>(y)] && RowShownAs(y, from);
      if (moved) {
        if (runLen == 0) runTop = y;
        ++runLen;
        if (runLen > bestLen) bestTop = runTop, bestLen = runLen, bestDir = dir;
      } else {
        runLen = 0;
      }
    }
  }
  if (bestLen < kMinShiftRows) return;
  // The band with the row that comes in: rows bestTop..bestTop+bestLen for a
  // move up, bestTop-1..bestTop+bestLen-1 for a move down.
  const int top = bestDir > 0 ? bestTop : bestTop - 1;
  const int bottom = top + bestLen;
  const bool exact = ExactSize();
  const ScreenCell uncovered = exact ? kClearedCell : kUnknownCell;
  if (bestDir > 0) {
    encoder_.ScrollUp(top, bottom, 1, exact);
    for (int y = top; y < bottom; ++y) {
      std::copy_n(sent_.begin() + (y + 1) * kCols, kCols, sent_.begin() + y * kCols);
    }
    std::fill_n(sent_.begin() + bottom * kCols, kCols, uncovered);
    MarkDirty(bottom, 0, kCols - 1);
  } else {
    encoder_.ScrollDown(top, bottom, 1, exact);
    for (int y = bottom; y > top; --y) {
      std::copy_n(sent_.begin() + (y - 1) * kCols, kCols, sent_.begin() + y * kCols);
    }
    std::fill_n(sent_.begin() + top * kCols, kCols, uncovered);
    MarkDirty(top, 0, kCols - 1);
  }
}

// --- output: sending what changed ---

void TerminalDevice::ReadWindowSize() {
  winsize ws{};
  for (int fd : {config_.OutFd, config_.InFd}) {
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      termCols_ = ws.ws_col;
      termRows_ = ws.ws_row;
      return;
    }
  }
  termCols_ = std::max(config_.Cols, 1);
  termRows_ = std::max(config_.Rows, 1);
}

void TerminalDevice::UpdateNotice() {
  const bool small = termCols_ < kCols || termRows_ < Rows();
  const bool wasActive = noticeActive_;
  if (!small) {
    noticeActive_ = false;
    noticeDismissed_ = false;
  } else if (!noticeDismissed_) {
    noticeActive_ = true;
    noticeText_ = "Needs " + std::to_string(kCols) + "x" + std::to_string(Rows()) +
                  ", terminal is " + std::to_string(termCols_) + "x" + std::to_string(termRows_) +
                  ": enlarge it, or press a key to go on";
  }
  if (noticeActive_ || wasActive) MarkDirty(0, 0, kCols - 1);
}

void TerminalDevice::InvalidateAll() {
  MarkAllUnsent();
  scrollCount_ = 0;
  clearPending_ = true;
}

void TerminalDevice::MarkAllUnsent() {
  sent_.fill(kUnknownCell);
  for (int y = 0; y < Rows(); ++y) MarkDirty(y, 0, kCols - 1);
}

void TerminalDevice::HandleResize() {
  const int oldCols = termCols_, oldRows = termRows_;
  ReadWindowSize();
  if (termCols_ != oldCols || termRows_ != oldRows) noticeDismissed_ = false;
  UpdateNotice();
  // A terminal may reflow or drop its contents on a resize, move the cursor
  // and reset its scroll margins (xterm does): paint everything, assume nothing.
  encoder_.Forget();
  InvalidateAll();
}

void TerminalDevice::ComposeRow(int y, Span span) {
  const int last = std::min(span.Hi, termCols_ - 1);
  if (span.Lo > last) return;
  // The row as the terminal should show it: the grid's cells, or the notice
  // on the first row.
  ScreenCell frame[kCols];
  const ScreenCell* row = grid_.Row(y);
  const bool shortNotice = shortNoticeEndMs_ != 0;
  if (y == 0 && (noticeActive_ || shortNotice)) {
    const std::string& text = noticeActive_ ? noticeText_ : shortNotice_;
    for (int x = 0; x < kCols; ++x) {
      const auto i = static_cast<std::size_t>(x);
      frame[x] =
          ScreenCell{static_cast<uint16_t>(static_cast<uint8_t>(i < text.size() ? text[i] : ' ')),
                     kNoticeAttr};
    }
  } else {
    for (int x = 0; x < kCols; ++x) frame[x] = Shown(row[x]);
  }
  encoder_.ComposeRow(y, frame, sent_.data() + y * kCols, span.Lo, span.Hi, termCols_);
  if (encoder_.Out().size() >= kFlushThreshold) FlushOut();
}

void TerminalDevice::Sync() {
  SendAll(false);
}

void TerminalDevice::ShowNotice(const std::string& text, uint32_t ms) {
  shortNotice_ = text;
  shortNoticeEndMs_ = TickCount() + std::max<uint32_t>(ms, 1);
  MarkDirty(0, 0, kCols - 1);
}

void TerminalDevice::SendAll(bool leaving) {
  ProcessSignals();
  if (shortNoticeEndMs_ != 0 && (leaving || TickCount() >= shortNoticeEndMs_)) {
    shortNoticeEndMs_ = 0;  // the row shows the grid's cells again
    MarkDirty(0, 0, kCols - 1);
  }
  SendScroll();
  if (clearPending_) {
    // A terminal of exactly the console's size is cleared to the console's
    // blanks, so only what is not blank goes out; a larger one keeps its own
    // colours outside the console's cells.
    const bool exact = ExactSize();
    encoder_.ClearScreen(exact);
    clearPending_ = false;
    if (exact) std::fill_n(sent_.begin(), Rows() * kCols, kClearedCell);
  } else {
    SendShifts();
  }
  if (!cursorVisible_) encoder_.ShowCursor(false);
  const int visibleRows = std::min(Rows(), termRows_);
  for (int y = 0; y < kMaxRows; ++y) {
    Span& span = dirty_.Rows[static_cast<std::size_t>(y)];
    if (span.Lo > span.Hi) continue;
    // Taken before the row is composed: a write that comes up short while it
    // goes out marks the row dirty again.
    const Span taken = span;
    span = Span{};
    // Rows and columns outside the terminal are clipped; a resize paints everything again.
    if (y < visibleRows) ComposeRow(y, taken);
  }
  // A hidden cursor may stand anywhere; on the way out it goes where the
  // program left it, for whatever the shell writes next, and the scroll
  // margins go back to the whole screen.
  if (leaving) encoder_.ResetMargins();
  if (cursorVisible_ || leaving) {
    encoder_.MoveTo(std::clamp(cursorX_, 0, termCols_ - 1),
                    std::clamp(cursorY_, 0, visibleRows - 1));
  }
  if (cursorVisible_) encoder_.ShowCursor(true);
  FlushOut();
  changedSinceCheck_ = 0;
  lastSendMs_ = TickCount();
}

void TerminalDevice::FlushOut() {
  std::string& out = encoder_.Out();
  if (out.empty()) return;
  bool complete = true;
  if (config_.Sink) {
    const std::string escaped = config_.Telnet ? TelnetFilter::Escape(out) : std::string();
    config_.Sink(config_.Telnet ? escaped : out);
    bytesWritten_ += config_.Telnet ? escaped.size() : out.size();
  } else if (!outputBroken_) {
    // On telnet the byte 255 is the command escape: a cell that sends it
    // (code page 437's no-break space) goes out doubled.
    std::string escaped;
    std::string_view send = out;
    if (config_.Telnet && out.find('\xff') != std::string::npos) {
      escaped = TelnetFilter::Escape(out);
      send = escaped;
    }
    uint64_t written = 0;
    complete = WriteOut(send.data(), send.size(), 1000, written) || outputBroken_;
    bytesWritten_ += written;
  }
  out.clear();
  if (!complete) {
    // The terminal has some unknown part of what was meant for it: nothing
    // counts as sent, and its position, colours and cursor are unknown.
    MarkAllUnsent();
    encoder_.Forget();
  }
}

void TerminalDevice::ProcessSignals() {
  if (!session_) return;
  const TerminalSession::Wakeups w = session_->TakeWakeups();
  if (w.Continued) {
    // Raw mode is back (the handler did that); the start-up modes showed the
    // cursor, and what was sent meanwhile by others is not known.
    encoder_.Forget();
    encoder_.CursorIsVisible();
  }
  if (w.Resized || w.Continued) HandleResize();
}

// Writes all of p, waiting up to waitMs for room each time the connection is
// full; false when it stays full or is gone.
bool TerminalDevice::WriteOut(const char* p, std::size_t left, int waitMs, uint64_t& written) {
  while (left > 0) {
    const ssize_t n = write(config_.OutFd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
      written += static_cast<uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pfd{config_.OutFd, POLLOUT, 0};
      if (poll(&pfd, 1, waitMs) <= 0) return false;
    } else {
      outputBroken_ = true;  // the caller is gone; input notices and ends the program
      return false;
    }
  }
  return true;
}

}  // namespace vora
