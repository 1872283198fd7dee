#include "console/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <utility>

#include "console/terminal/terminal_caps.h"
#include "console/terminal/terminal_probe.h"

#ifdef __linux__
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#endif

namespace vora {

namespace {

// The clock is read after this many changed cells to see whether changes have
// been held too long.
constexpr int kCellsPerClockCheck = TerminalDevice::kCols * 25;
// Decoded keys a sleep takes in before it leaves the rest in the terminal.
constexpr std::size_t kMaxEventsHeld = 4096;

}  // namespace

// --- start-up helpers ---

bool TerminalDevice::IsTerminal() {
  return StdioIsTerminal();
}

bool TerminalDevice::IsTerminal(int fd) {
  return IsTerminalFd(fd);
}

TerminalDevice::Config TerminalDevice::Detect(int inFd, int outFd) {
  const TerminalCaps caps = DetectTerminalCaps(outFd);
  Config c;
  c.InFd = inFd;
  c.OutFd = outFd;
  c.TakeOver = true;
  c.Utf8 = caps.Utf8;
  c.TrueColor = caps.TrueColor;
  c.Colours256 = caps.Colours256;
  c.LinuxConsole = caps.LinuxConsole;
  return c;
}

std::unique_ptr<TerminalDevice> TerminalDevice::Open(const std::function<void(Config&)>& adjust) {
  int in = STDIN_FILENO, out = STDOUT_FILENO;
  bool owns = false;
  if (!IsTerminal()) {
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    in = out = fd;
    owns = true;
  }
  try {
    Config c = Detect(in, out);
    // A terminal of 0x0 (some serial lines and containers) is asked its size.
    winsize ws{};
    c.ProbeSize = ioctl(out, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0;
    // Where TERM does not say, a terminal that answers for palette entry 255
    // has the 256 colours (xterm under its plain name, say).
    c.ProbeColours = !c.TrueColor && !c.Colours256 && !c.LinuxConsole;
    if (adjust) adjust(c);
    auto device = std::make_unique<TerminalDevice>(c);
    device->ownsFd_ = owns;
    return device;
  } catch (...) {
    if (owns) close(in);
    throw;
  }
}

std::unique_ptr<TerminalDevice> TerminalDevice::OpenConnection(
    int inFd, int outFd, const std::function<void(Config&)>& adjust) {
  Config c = Detect(inFd, outFd);
  winsize ws{};
  c.ProbeSize = ioctl(outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0;
  // The locale and TERM are the server's, not the caller's: the terminal is
  // asked; a BBS terminal that does not answer keeps the 16 colours.
  c.ProbeEncoding = true;
  c.TrueColor = c.Colours256 = false;
  c.ProbeColours = !c.LinuxConsole;
  if (adjust) adjust(c);
  return std::make_unique<TerminalDevice>(c);
}

// --- life cycle ---

TerminalDevice::TerminalDevice(Config config) : config_(std::move(config)), encoder_(Encoding()) {
  if (config_.OutFd < 0 && !config_.Sink) config_.OutFd = config_.InFd;
  // The Linux console maps 24-bit and indexed colours to its 16 anyway; its
  // own are exact.
  if (config_.LinuxConsole) config_.TrueColor = config_.Colours256 = false;
  KeyDecoderOptions options;
  options.Utf8 = config_.Utf8;
  options.LinuxConsole = config_.LinuxConsole;

  if (config_.TakeOver) {
    session_ = std::make_unique<TerminalSession>(config_.InFd,
                                                 config_.OutFd >= 0 ? config_.OutFd : config_.InFd);
    if (session_->EraseChar() != 0) options.EraseChar = session_->EraseChar();
    bytesWritten_ += session_->BytesWritten();
  }
  // From here on a throw destroys session_, which gives the terminal back.
  if (config_.Telnet && !config_.Sink) {
    // Offered before the questions: the client's answers (its window size
    // among them) come ahead of the terminal's.
    const std::string greeting = telnet_.Greeting();
    uint64_t written = 0;
    WriteOut(greeting.data(), greeting.size(), 1000, written);
    bytesWritten_ += written;
  }
  Probe();
  int nawsCols = 0, nawsRows = 0;
  if (telnet_.TakeSize(nawsCols, nawsRows)) {
    config_.Cols = nawsCols;
    config_.Rows = nawsRows;
  }
  EncoderOptions encoding = Encoding();
  if (session_ && config_.BbsTerminal && !config_.Utf8 && !config_.TrueColor &&
      !config_.Colours256) {
    session_->AddModes("\x1b[?33h", "\x1b[?33l");
    bytesWritten_ += 6;
    encoding.BlinkIsBright = true;
  }
  encoder_ = ScreenEncoder(encoding);
  options.Utf8 = config_.Utf8;
  decoder_.SetOptions(options);
  lastInputMs_ = TickCount();
  if (!probeInput_.empty()) decoder_.Feed(probeInput_, lastInputMs_, 0);
  probeInput_.clear();
  ReadWindowSize();
  grid_.Resize(termRows_ == 50 ? 50 : 25);

  if (session_ && (termCols_ < kCols || termRows_ < Rows())) {
    // Ask the terminal to grow (never to shrink either way), and give it a
    // moment to answer with SIGWINCH before deciding it stays small.
    std::string request = "\x1b[8;";
    AppendDecimal(request, static_cast<unsigned>(std::max(termRows_, Rows())));
    request += ';';
    AppendDecimal(request, static_cast<unsigned>(std::max(termCols_, kCols)));
    request += 't';
    session_->WriteRaw(request.data(), request.size());
    bytesWritten_ += request.size();
    session_->WaitForWakeup(200);
    ReadWindowSize();
  }
  UpdateNotice();
  InvalidateAll();
  // Only a device that is fully made is flushed by the exit handler.
  if (session_) session_->SetExitFlush(&TerminalDevice::FlushAtExit, this);
}

EncoderOptions TerminalDevice::Encoding() const {
  EncoderOptions e;
  e.Utf8 = config_.Utf8;
  e.TrueColor = config_.TrueColor;
  e.Colours256 = config_.Colours256;
  e.LinuxConsole = config_.LinuxConsole;
  return e;
}

void TerminalDevice::Probe() {
  if (!session_ || (!config_.ProbeEncoding && !config_.ProbeSize && !config_.ProbeColours)) {
    return;
  }
  ProbeRequest request;
  request.Encoding = config_.ProbeEncoding;
  request.Colours = config_.ProbeColours;
  request.Size = config_.ProbeSize;
  const int out = config_.OutFd >= 0 ? config_.OutFd : config_.InFd;
  const ProbeResult r = ProbeTerminal(config_.InFd, out, request, config_.ProbeTimeoutMs,
                                      config_.Telnet ? &telnet_ : nullptr);
  bytesWritten_ += ProbeQuery(request).size();
  probedUtf8_ = r.Utf8;
  if (r.Utf8 >= 0) config_.Utf8 = r.Utf8 == 1;
  if (r.Colours256 && !config_.TrueColor && !config_.LinuxConsole) config_.Colours256 = true;
  if (r.Cols > 0 && r.Rows > 0) {
    config_.Cols = r.Cols;
    config_.Rows = r.Rows;
  }
  probeInput_ = r.Other;
}

TerminalDevice::~TerminalDevice() {
  if (session_) session_->SetExitFlush(nullptr, nullptr);
  try {
    SendAll(true);
  } catch (...) {
  }
  session_.reset();
  if (ownsFd_ && config_.InFd >= 0) close(config_.InFd);
}

void TerminalDevice::FlushAtExit(void* device) {
  static_cast<TerminalDevice*>(device)->SendAll(true);
}

void TerminalDevice::RestoreTerminal() noexcept {
  TerminalSession::Restore();
}

void TerminalDevice::Restore() {
  SendAll(true);
  RestoreTerminal();
}

void TerminalDevice::SetSignalCleanup(void (*hook)()) {
  TerminalSession::SetSignalCleanup(hook);
}

void TerminalDevice::SetHangupHandler(void (*handler)()) {
  TerminalSession::SetHangupHandler(handler);
}

namespace {
std::atomic<void (*)(LimitReached)> g_limitHandler{nullptr};
}  // namespace

void TerminalDevice::SetLimitHandler(void (*handler)(LimitReached)) {
  g_limitHandler.store(handler);
}

void TerminalDevice::SetTimeWarning(uint64_t atMs, const std::string& text) {
  warnAtMs_ = atMs;
  warnText_ = text;
}

void TerminalDevice::CheckLimits() {
  if (warnAtMs_ != 0 && TickCount() >= warnAtMs_) {
    warnAtMs_ = 0;
    ShowNotice(warnText_, 15000);
    Sync();
  }
  const LimitReached reached = vora::CheckLimits(config_.Limits, TickCount(), lastInputMs_);
  if (reached == LimitReached::None) return;
  config_.Limits = SessionLimits{};  // once: the handler's own waits must not come back here
  if (void (*handler)(LimitReached) = g_limitHandler.load()) handler(reached);
  Restore();
  TerminalSession::RunSignalCleanup();
  std::_Exit(0);
}

// --- output: the grid ---

int TerminalDevice::BufferHeight() {
  return Rows();
}

void TerminalDevice::SetBufferSize(int /*cols*/, int rows) {
  // The grid stays 80 columns wide.
  rows = std::clamp(rows, 1, kMaxRows);
  if (rows == Rows()) return;
  grid_.Resize(rows);
  // Rows the buffer lost must leave the terminal too: clear and paint again.
  InvalidateAll();
  UpdateNotice();
}

void TerminalDevice::SetWindow(const ConsoleRect& /*window*/) {
  // The screen is always drawn from the terminal's top-left cell.
}

void TerminalDevice::SetCursorInfo(int /*size*/, bool visible) {
  // The size is the console's; a terminal's cursor shape stays the reader's choice.
  cursorVisible_ = visible;
}

void TerminalDevice::SetCursorPosition(int x, int y) {
  if (!grid_.Contains(x, y)) return;
  cursorX_ = x;
  cursorY_ = y;
}

void TerminalDevice::NoteChanged(int cells) {
  changedSinceCheck_ += cells;
  if (changedSinceCheck_ < kCellsPerClockCheck) return;
  changedSinceCheck_ = 0;
  if (config_.MaxHoldMs != kInfinite && TickCount() - lastSendMs_ >= config_.MaxHoldMs) Sync();
}

void TerminalDevice::WriteCells(const ScreenCell* cells, int width, int height,
                                const ConsoleRect& target) {
  const int n = grid_.WriteCells(cells, width, height, target, &dirty_);
  if (n > 0) NoteChanged(n);
}

void TerminalDevice::FillAttribute(uint8_t attr, int count, int x, int y) {
  const int n = grid_.FillAttribute(attr, count, x, y, &dirty_);
  if (n > 0) NoteChanged(n);
}

void TerminalDevice::FillCharacter(uint8_t ch, int count, int x, int y) {
  const int n = grid_.FillCharacter(ch, count, x, y, &dirty_);
  if (n > 0) NoteChanged(n);
}

void TerminalDevice::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX,
                                int destY, ScreenCell fill) {
  const CellGrid::ScrollResult r = grid_.ScrollRect(scroll, clip, destX, destY, fill, &dirty_);
  if (r.Cells == 0) return;
  if (r.WholeRowsUp) {
    NoteScroll(r.Top, r.Bottom, r.Count);
  } else {
    scrollCount_ = -1;  // not a terminal's scroll
  }
  NoteChanged(r.Cells);
}

uint8_t TerminalDevice::ReadAttribute(int x, int y) {
  return grid_.ReadAttribute(x, y);
}

const ScreenCell& TerminalDevice::Cell(int x, int y) const {
  if (!grid_.Contains(x, y)) throw std::out_of_range("cell outside the grid");
  return grid_.At(x, y);
}

// --- input ---

void TerminalDevice::SetInputMode(uint32_t /*mode*/) {
  // Raw mode is the only mode the drivers use; the terminal is in it throughout.
}

uint32_t TerminalDevice::HeldState() const {
#ifdef __linux__
  if (!config_.LinuxConsole) return 0;
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(config_.InFd, TIOCLINUX, &arg) != 0) return 0;
  const auto s = static_cast<uint8_t>(arg);
  uint32_t state = 0;
  if (s & (1u << KG_SHIFT)) state |= kShiftPressed;
  if (s & (1u << KG_CTRL)) {
    const bool rightOnly = (s & (1u << KG_CTRLR)) && !(s & (1u << KG_CTRLL));
    state |= rightOnly ? kRightCtrlPressed : kLeftCtrlPressed;
  }
  if (s & (1u << KG_ALT)) state |= kLeftAltPressed;
  // AltGr, as the console reports it: right Alt with left Ctrl.
  if (s & (1u << KG_ALTGR)) state |= kRightAltPressed | kLeftCtrlPressed;
  return state;
#else
  return 0;
#endif
}

void TerminalDevice::FromConnection(const uint8_t* buf, std::size_t n, std::string& data) {
  if (!config_.Telnet) {
    data.append(reinterpret_cast<const char*>(buf), n);
    return;
  }
  telnet_.Feed(buf, n, data);
  const std::string replies = telnet_.TakeReplies();
  if (!replies.empty() && config_.Sink) {
    config_.Sink(replies);
    bytesWritten_ += replies.size();
  } else if (!replies.empty() && !outputBroken_) {
    uint64_t written = 0;
    WriteOut(replies.data(), replies.size(), 1000, written);
    bytesWritten_ += written;
  }
  int cols = 0, rows = 0;
  if (telnet_.TakeSize(cols, rows)) {
    // The caller's window changed size: as SIGWINCH is locally.
    config_.Cols = cols;
    config_.Rows = rows;
    HandleResize();
  }
}

void TerminalDevice::ReadInput() {
  uint8_t buf[4096];
  const ssize_t n = read(config_.InFd, buf, sizeof buf);
  if (n == 0) HangUp();
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
    HangUp();
  }
  std::string data;
  FromConnection(buf, static_cast<std::size_t>(n), data);
  if (data.empty()) return;  // only telnet's own talk: no key
  lastInputMs_ = TickCount();
  if (noticeActive_) {
    // The key that answers the notice only takes it away.
    noticeActive_ = false;
    noticeDismissed_ = true;
    MarkDirty(0, 0, kCols - 1);
    return;
  }
  decoder_.Feed(data, TickCount(), HeldState());
}

bool TerminalDevice::ReadConnection(std::string& data) {
  uint8_t buf[4096];
  for (;;) {
    const ssize_t n = read(config_.InFd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (n <= 0) return false;
    FromConnection(buf, static_cast<std::size_t>(n), data);
    return true;
  }
}

bool TerminalDevice::WriteConnection(std::string_view data, int ms) {
  if (config_.Sink) {
    config_.Sink(config_.Telnet ? TelnetFilter::Escape(data) : std::string(data));
    bytesWritten_ += data.size();
    return true;
  }
  if (outputBroken_) return false;
  uint64_t written = 0;
  bool ok = true;
  if (config_.Telnet && data.find('\xff') != std::string_view::npos) {
    const std::string escaped = TelnetFilter::Escape(data);
    ok = WriteOut(escaped.data(), escaped.size(), ms, written);
  } else {
    ok = WriteOut(data.data(), data.size(), ms, written);
  }
  bytesWritten_ += written;
  return ok;
}

void TerminalDevice::Repaint() {
  encoder_.Forget();
  InvalidateAll();
  lastInputMs_ = TickCount();
}

bool TerminalDevice::WaitInput(uint32_t timeoutMs) {
  Sync();
  if (decoder_.EventCount() > 0) return true;
  const uint64_t start = TickCount();
  const int wakeFd = session_ ? session_->WakeFd() : -1;
  for (;;) {
    const uint64_t now = TickCount();
    int wait = -1;
    if (timeoutMs != kInfinite) {
      const uint64_t elapsed = now - start;
      wait = elapsed >= timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed);
    }
    // An incomplete sequence bounds the wait: its escape timeout may run out
    // first; and so does the first limit of the session.
    const uint32_t warnBound =
        warnAtMs_ == 0
            ? kInfinite
            : static_cast<uint32_t>(
                  warnAtMs_ > now ? std::min<uint64_t>(warnAtMs_ - now, kInfinite - 1) : 0);
    const uint32_t noticeBound =
        shortNoticeEndMs_ == 0
            ? kInfinite
            : static_cast<uint32_t>(shortNoticeEndMs_ > now ? shortNoticeEndMs_ - now : 0);
    for (const uint32_t bound :
         {decoder_.MsUntilExpiry(now), MsUntilLimit(config_.Limits, now, lastInputMs_), noticeBound,
          warnBound}) {
      if (bound != kInfinite && (wait < 0 || static_cast<int>(bound) < wait)) {
        wait = static_cast<int>(bound);
      }
    }
    pollfd fds[2] = {{config_.InFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    const int r = poll(fds, count, wait);
    if (r < 0 && errno != EINTR) HangUp();
    if (r > 0) {
      if (count == 2 && (fds[1].revents & POLLIN)) Sync();  // a resize or a return from a stop
      if (fds[0].revents & POLLIN) {
        ReadInput();
        Sync();  // the notice may have gone
      } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
        HangUp();
      }
    }
    if (shortNoticeEndMs_ != 0 && TickCount() >= shortNoticeEndMs_) Sync();  // the notice goes
    // Bytes already waiting are read before an escape timeout is judged.
    decoder_.Expire(TickCount());
    if (decoder_.EventCount() > 0) return true;
    CheckLimits();
    if (timeoutMs != kInfinite && TickCount() - start >= timeoutMs) return false;
  }
}

bool TerminalDevice::ReadInputEvent(InputEvent& event) {
  return decoder_.Next(event);
}

uint32_t TerminalDevice::PendingEvents() {
  pollfd p{config_.InFd, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (p.revents & POLLIN) {
      ReadInput();
    } else if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      HangUp();
    }
  }
  decoder_.Expire(TickCount());
  if (decoder_.EventCount() == 0) CheckLimits();
  return static_cast<uint32_t>(decoder_.EventCount());
}

void TerminalDevice::HangUp() {
  TerminalSession::HangUp();
}

void TerminalDevice::Bell() {
  Sync();
  if (config_.Sink) {
    config_.Sink("\a");
    bytesWritten_ += 1;
    return;
  }
  if (outputBroken_ || config_.OutFd < 0 || !IsTerminalFd(config_.OutFd)) return;
  const char bel = 7;
  while (write(config_.OutFd, &bel, 1) < 0 && errno == EINTR) {
  }
  bytesWritten_ += 1;
}

// --- time ---

void TerminalDevice::Sleep(uint32_t ms) {
  Sync();
  // The terminal is read while the program sleeps, so every byte reaches the
  // key decoder with the time it came: an ESC and a key typed well apart stay
  // two keys however late the program asks for them. A flood beyond what any
  // reader types is left waiting in the terminal.
  const int wakeFd = session_ ? session_->WakeFd() : -1;
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  end.tv_sec += static_cast<time_t>(ms / 1000);
  end.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (end.tv_nsec >= 1000000000L) {
    ++end.tv_sec;
    end.tv_nsec -= 1000000000L;
  }
  for (;;) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t leftNs = (static_cast<int64_t>(end.tv_sec) - now.tv_sec) * 1000000000LL +
                           (end.tv_nsec - now.tv_nsec);
    if (leftNs <= 0) break;
    const bool takeIn = config_.InFd >= 0 && decoder_.EventCount() < kMaxEventsHeld;
    if (!takeIn && wakeFd < 0) {
      timespec rest{static_cast<time_t>(leftNs / 1000000000LL),
                    static_cast<long>(leftNs % 1000000000LL)};
      nanosleep(&rest, nullptr);
      continue;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (takeIn) fds[count++] = {config_.InFd, POLLIN, 0};
    if (wakeFd >= 0) fds[count++] = {wakeFd, POLLIN, 0};
    // Rounded up: a sleep is never cut short.
    const int waitMs = static_cast<int>((leftNs + 999999) / 1000000);
    const int r = poll(fds, count, waitMs);
    if (r < 0 && errno != EINTR) HangUp();
    if (r <= 0) continue;
    if (takeIn && (fds[0].revents & POLLIN)) {
      ReadInput();
    } else if (takeIn && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      HangUp();
    }
    if (wakeFd >= 0 && (fds[count - 1].revents & POLLIN))
      Sync();  // a resize or a return from a stop
  }
  CheckLimits();
}

uint64_t TerminalDevice::TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

}  // namespace vora
