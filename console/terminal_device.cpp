#include "console/terminal_device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <utility>

#include "console/cp437.h"

#ifdef __linux__
#include <linux/keyboard.h>
#include <linux/tiocl.h>
#endif

namespace {

// --- the state signal handlers need, prepared before any handler is installed ---

struct TakeOverState {
  volatile sig_atomic_t RawActive = 0;  // raw mode is on and must be undone
  volatile sig_atomic_t Wanted = 0;     // a device has taken over (SIGCONT re-enters raw mode)
  int InFd = -1;
  int OutFd = -1;
  bool HasTermios = false;
  termios Saved{};
  termios Raw{};
  char EnterBytes[96] = {};
  std::size_t EnterLength = 0;
  char RestoreBytes[32] = {};
  std::size_t RestoreLength = 0;
  int PipeRead = -1;
  volatile int PipeWrite = -1;
};

TakeOverState g_state;
TerminalDevice* g_active = nullptr;
std::atomic<void (*)()> g_cleanupHook{nullptr};
std::atomic<void (*)()> g_hangupHandler{nullptr};
std::terminate_handler g_previousTerminate = nullptr;
bool g_atExitRegistered = false;

// Mouse reporting off in every form a previous program may have left on, cursor visible.
constexpr char kEnterModes[] = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?25h";
constexpr char kRestoreModes[] = "\x1b[0m\x1b[?25h";

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct SavedAction {
  int Signal = 0;
  bool Installed = false;
  struct sigaction Old {};
};
SavedAction g_saved[16];
int g_savedCount = 0;

static_assert(std::atomic<void (*)()>::is_always_lock_free);

void WriteAllRaw(int fd, const char* data, std::size_t size) noexcept {
  while (size > 0 && fd >= 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// tcsetattr from a background process raises SIGTTOU unless it is blocked.
void SetTermios(const termios& t) noexcept {
  if (!g_state.HasTermios) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  while (tcsetattr(g_state.InFd, TCSANOW, &t) != 0 && errno == EINTR) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void EnterRaw() noexcept {
  SetTermios(g_state.Raw);
  WriteAllRaw(g_state.OutFd, g_state.EnterBytes, g_state.EnterLength);
  g_state.RawActive = 1;
}

void NotifyLoop(char what) noexcept {
  const int fd = g_state.PipeWrite;
  if (fd >= 0) {
    const ssize_t ignored = write(fd, &what, 1);  // a full pipe already holds a wake-up
    (void)ignored;
  }
}

void SetAction(int sig, void (*handler)(int), int flags) noexcept {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void OnFatalSignal(int sig) {
  const int savedErrno = errno;
  TerminalDevice::RestoreTerminal();
  if (void (*hook)() = g_cleanupHook.load()) hook();
  // Re-raised with the default action: it is delivered when this handler
  // returns, so the process ends (or dumps core) as the signal means.
  SetAction(sig, SIG_DFL, 0);
  raise(sig);
  errno = savedErrno;
}

void OnStopSignal(int) {
  const int savedErrno = errno;
  TerminalDevice::RestoreTerminal();
  SetAction(SIGTSTP, SIG_DFL, 0);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here until SIGCONT
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  SetAction(SIGTSTP, OnStopSignal, SA_RESTART);
  if (g_state.Wanted) {
    EnterRaw();
    NotifyLoop('C');
  }
  errno = savedErrno;
}

void OnContinueSignal(int) {
  const int savedErrno = errno;
  // Also after a SIGSTOP, which cannot be caught: the shell may have reset the terminal.
  if (g_state.Wanted) {
    EnterRaw();
    NotifyLoop('C');
  }
  errno = savedErrno;
}

void OnWindowSignal(int) {
  const int savedErrno = errno;
  NotifyLoop('W');
  errno = savedErrno;
}

void OnExit() {
  if (g_active != nullptr && g_state.Wanted) {
    try {
      g_active->Sync();
    } catch (...) {
    }
  }
  TerminalDevice::RestoreTerminal();
}

void OnTerminate() {
  TerminalDevice::RestoreTerminal();
  if (g_previousTerminate != nullptr) g_previousTerminate();
  std::abort();
}

void Install(int sig, void (*handler)(int), int flags, bool keepIgnored) {
  SavedAction& s = g_saved[g_savedCount++];
  s.Signal = sig;
  sigaction(sig, nullptr, &s.Old);
  // A signal the program was started with ignored (nohup, a background job)
  // stays ignored.
  if (keepIgnored && s.Old.sa_handler == SIG_IGN) return;
  SetAction(sig, handler, flags);
  s.Installed = true;
}

void UninstallAll() {
  for (int i = 0; i < g_savedCount; ++i) {
    if (g_saved[i].Installed) sigaction(g_saved[i].Signal, &g_saved[i].Old, nullptr);
    g_saved[i] = SavedAction{};
  }
  g_savedCount = 0;
}

void AppendNumber(std::string& out, unsigned value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

int DecimalDigits(int value) {
  int n = 1;
  while (value >= 10) value /= 10, ++n;
  return n;
}

// PC colour order to ANSI colour order (blue and red, cyan and brown swap).
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  uint8_t R, G, B;
};
// The VGA text-mode palette.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// What a cp437 byte becomes when the terminal takes raw bytes: the byte
// itself, except where a terminal would read it as a control (C0, DEL, C1),
// which gets an ASCII look-alike instead of being sent.
char RawCp437(uint8_t ch) {
  static constexpr char kC0[33] = " oovd*s.#o#mfddo><|!PS_|^v><L-^v";
  static constexpr char kC1[33] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";
  if (ch < 32) return kC0[ch];
  if (ch == 127) return '^';
  if (ch >= 128 && ch < 160) return kC1[ch - 128];
  if (ch == 255) return ' ';
  return static_cast<char>(ch);
}

std::size_t GlyphLength(bool utf8, uint8_t ch) {
  return utf8 ? Cp437GlyphUtf8(ch).size() : 1;
}

ScreenCell Shown(const ScreenCell& c) {
  return ScreenCell{static_cast<uint16_t>(c.Char & 0xFF), static_cast<uint16_t>(c.Attr & 0xFF)};
}

constexpr ScreenCell kFreshCell{32, 7};
constexpr ScreenCell kUnknownCell{0xFFFF, 0xFFFF};
constexpr uint16_t kNoticeAttr = 0x4F;  // white on red
constexpr std::size_t kFlushThreshold = 32 * 1024;
// The clock is read after this many changed cells to see whether changes have
// been held too long.
constexpr int kCellsPerClockCheck = TerminalDevice::kCols * 25;

bool EnvSaysUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    return strcasestr(v, "UTF-8") != nullptr || strcasestr(v, "utf8") != nullptr;
  }
  return false;
}

}  // namespace

// --- start-up helpers ---

bool TerminalDevice::IsTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

bool TerminalDevice::IsTerminal(int fd) {
  return isatty(fd) == 1;
}

TerminalDevice::Config TerminalDevice::Detect(int inFd, int outFd) {
  Config c;
  c.InFd = inFd;
  c.OutFd = outFd;
  c.TakeOver = true;

  // The codeset of the environment's LC_CTYPE; the program's own locale is put back.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    c.Utf8 = codeset != nullptr &&
             (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
  } else {
    // The locale named is not installed: go by its name.
    c.Utf8 = EnvSaysUtf8();
  }
  std::setlocale(LC_CTYPE, previous.c_str());

  const char* colorterm = std::getenv("COLORTERM");
  c.TrueColor = colorterm != nullptr &&
                (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0);

#ifdef __linux__
  char arg = TIOCL_GETSHIFTSTATE;
  c.LinuxConsole = ioctl(outFd, TIOCLINUX, &arg) == 0;
#endif
  return c;
}

std::unique_ptr<TerminalDevice> TerminalDevice::Open() {
  int in = STDIN_FILENO, out = STDOUT_FILENO;
  bool owns = false;
  if (!IsTerminal()) {
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    in = out = fd;
    owns = true;
  }
  try {
    auto device = std::make_unique<TerminalDevice>(Detect(in, out));
    device->ownsFd_ = owns;
    return device;
  } catch (...) {
    if (owns) close(in);
    throw;
  }
}

// --- life cycle ---

TerminalDevice::TerminalDevice(Config config) : config_(std::move(config)) {
  if (config_.OutFd < 0 && !config_.Sink) config_.OutFd = config_.InFd;
  // The Linux console maps 24-bit colours to its 16 anyway; its own are exact.
  if (config_.LinuxConsole) config_.TrueColor = false;
  grid_.fill(kFreshCell);
  KeyDecoderOptions options;
  options.Utf8 = config_.Utf8;
  options.LinuxConsole = config_.LinuxConsole;
  decoder_.SetOptions(options);

  if (config_.TakeOver) TakeOverTerminal();
  ReadWindowSize();
  rows_ = termRows_ == 50 ? 50 : 25;

  if (tookOver_ && (termCols_ < kCols || termRows_ < rows_)) {
    // Ask the terminal to grow (never to shrink either way), and give it a
    // moment to answer with SIGWINCH before deciding it stays small.
    std::string request = "\x1b[8;";
    AppendNumber(request, static_cast<unsigned>(std::max(termRows_, rows_)));
    request += ';';
    AppendNumber(request, static_cast<unsigned>(std::max(termCols_, kCols)));
    request += 't';
    WriteAllRaw(g_state.OutFd, request.data(), request.size());
    bytesWritten_ += request.size();
    pollfd p{g_state.PipeRead, POLLIN, 0};
    poll(&p, 1, 200);
    char drain[16];
    while (read(g_state.PipeRead, drain, sizeof drain) > 0) {
    }
    ReadWindowSize();
  }
  UpdateNotice();
  InvalidateAll();
}

TerminalDevice::~TerminalDevice() {
  try {
    Sync();
  } catch (...) {
  }
  if (tookOver_) ReleaseTerminal();
  if (ownsFd_ && config_.InFd >= 0) close(config_.InFd);
}

void TerminalDevice::TakeOverTerminal() {
  if (g_state.Wanted) throw std::logic_error("the terminal is already taken over");
  g_state.InFd = config_.InFd;
  g_state.OutFd = config_.OutFd >= 0 ? config_.OutFd : config_.InFd;
  g_state.HasTermios = tcgetattr(config_.InFd, &g_state.Saved) == 0;
  if (g_state.HasTermios) {
    // Backspace is the erase character the terminal is set up with.
    const uint8_t erase = g_state.Saved.c_cc[VERASE];
    KeyDecoderOptions options = decoder_.Options();
    if (erase != 0 && erase != _POSIX_VDISABLE && (erase < 0x20 || erase == 0x7F)) {
      options.EraseChar = erase;
    }
    decoder_.SetOptions(options);

    termios raw = g_state.Saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | IMAXBEL | ISTRIP);
    raw.c_iflag |= IGNBRK;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL | ONLRET);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL |
                                          ECHOPRT | ECHOKE | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_state.Raw = raw;
  }
  std::memcpy(g_state.EnterBytes, kEnterModes, sizeof kEnterModes - 1);
  g_state.EnterLength = sizeof kEnterModes - 1;
  std::memcpy(g_state.RestoreBytes, kRestoreModes, sizeof kRestoreModes - 1);
  g_state.RestoreLength = sizeof kRestoreModes - 1;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_state.PipeRead = fds[0];
    g_state.PipeWrite = fds[1];
  }

  g_state.Wanted = 1;
  g_active = this;
  tookOver_ = true;
  // Every way out is covered before the terminal is changed.
  for (int sig : kTerminationSignals) Install(sig, OnFatalSignal, 0, true);
  for (int sig : kCrashSignals) Install(sig, OnFatalSignal, 0, false);
  Install(SIGTSTP, OnStopSignal, SA_RESTART, true);
  Install(SIGCONT, OnContinueSignal, SA_RESTART, false);
  Install(SIGWINCH, OnWindowSignal, SA_RESTART, false);
  g_previousTerminate = std::set_terminate(OnTerminate);
  if (!g_atExitRegistered) {
    std::atexit(OnExit);
    g_atExitRegistered = true;
  }
  EnterRaw();
  bytesWritten_ += g_state.EnterLength;
}

void TerminalDevice::ReleaseTerminal() {
  RestoreTerminal();
  g_state.Wanted = 0;
  UninstallAll();
  std::set_terminate(g_previousTerminate);
  g_previousTerminate = nullptr;
  // The write end is retired before it is closed, so a late handler cannot
  // write into whatever file reuses the number.
  const int w = g_state.PipeWrite;
  g_state.PipeWrite = -1;
  if (w >= 0) close(w);
  if (g_state.PipeRead >= 0) close(g_state.PipeRead);
  g_state.PipeRead = -1;
  g_active = nullptr;
  tookOver_ = false;
}

void TerminalDevice::RestoreTerminal() noexcept {
  if (!g_state.RawActive) return;
  g_state.RawActive = 0;
  WriteAllRaw(g_state.OutFd, g_state.RestoreBytes, g_state.RestoreLength);
  SetTermios(g_state.Saved);
  // Keys typed after the program stopped reading belong to no one; the shell
  // must not receive them as a command line.
  if (g_state.HasTermios) tcflush(g_state.InFd, TCIFLUSH);
}

void TerminalDevice::Restore() {
  Sync();
  RestoreTerminal();
}

void TerminalDevice::SetSignalCleanup(void (*hook)()) {
  g_cleanupHook.store(hook);
}

void TerminalDevice::SetHangupHandler(void (*handler)()) {
  g_hangupHandler.store(handler);
}

// --- output: the grid ---

int TerminalDevice::BufferHeight() {
  return rows_;
}

void TerminalDevice::SetBufferSize(int /*cols*/, int rows) {
  // The grid stays 80 columns wide.
  rows = std::clamp(rows, 1, kMaxRows);
  if (rows == rows_) return;
  for (int y = rows_; y < rows; ++y) {
    std::fill_n(grid_.begin() + y * kCols, kCols, kFreshCell);
  }
  rows_ = rows;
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
  if (x < 0 || x >= kCols || y < 0 || y >= rows_) return;
  cursorX_ = x;
  cursorY_ = y;
}

void TerminalDevice::MarkDirty(int y, int x0, int x1) {
  Span& s = dirty_[static_cast<std::size_t>(y)];
  s.Lo = std::min(s.Lo, x0);
  s.Hi = std::max(s.Hi, x1);
}

void TerminalDevice::NoteChanged(int cells) {
  changedSinceCheck_ += cells;
  if (changedSinceCheck_ < kCellsPerClockCheck) return;
  changedSinceCheck_ = 0;
  if (config_.MaxHoldMs != kInfinite && TickCount() - lastSendMs_ >= config_.MaxHoldMs) Sync();
}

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
  // The lines the terminal uncovers take the current background (and, right of
  // column 80, keep it), so the attributes are reset first.
  out_ += "\x1b[0m\x1b[";
  AppendNumber(out_, static_cast<unsigned>(scrollTop_ + 1));
  out_ += ';';
  AppendNumber(out_, static_cast<unsigned>(scrollBottom_ + 1));
  out_ += "r\x1b[";
  AppendNumber(out_, static_cast<unsigned>(scrollBottom_ + 1));
  out_ += 'H';
  out_.append(static_cast<std::size_t>(count), '\n');  // line feeds at the bottom margin scroll
  out_ += "\x1b[r";  // margins back to the whole screen; the cursor goes home
  attrKnown_ = false;
  termX_ = 0;
  termY_ = 0;
  // The terminal's rows moved as the grid's did; the uncovered ones are unknown.
  for (int y = scrollTop_; y <= scrollBottom_; ++y) {
    auto row = sent_.begin() + y * kCols;
    if (y + count <= scrollBottom_) {
      std::copy_n(row + count * kCols, kCols, row);
    } else {
      std::fill_n(row, kCols, kUnknownCell);
      MarkDirty(y, 0, kCols - 1);
    }
  }
}

void TerminalDevice::WriteCells(const ScreenCell* cells, int width, int height,
                                const ConsoleRect& target) {
  if (cells == nullptr || width <= 0 || height <= 0) return;
  const int x0 = std::max<int>(target.Left, 0);
  const int x1 = std::min({static_cast<int>(target.Right), kCols - 1, target.Left + width - 1});
  const int y0 = std::max<int>(target.Top, 0);
  const int y1 = std::min({static_cast<int>(target.Bottom), rows_ - 1, target.Top + height - 1});
  if (x0 > x1 || y0 > y1) return;
  for (int y = y0; y <= y1; ++y) {
    const ScreenCell* src = cells + (y - target.Top) * width + (x0 - target.Left);
    std::copy(src, src + (x1 - x0 + 1), grid_.begin() + y * kCols + x0);
    MarkDirty(y, x0, x1);
  }
  NoteChanged((x1 - x0 + 1) * (y1 - y0 + 1));
}

void TerminalDevice::FillAttribute(uint8_t attr, int count, int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_ || count <= 0) return;
  const int start = y * kCols + x;
  const int end = std::min(rows_ * kCols, start + count);
  // Unrolled: a clear fills every row of the screen this way, one half of each cell.
#pragma GCC unroll 8
  for (int i = start; i < end; ++i) grid_[static_cast<std::size_t>(i)].Attr = attr;
  for (int row = y; row * kCols < end; ++row) {
    MarkDirty(row, row == y ? x : 0, std::min(kCols - 1, end - 1 - row * kCols));
  }
  NoteChanged(end - start);
}

void TerminalDevice::FillCharacter(uint8_t ch, int count, int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_ || count <= 0) return;
  const int start = y * kCols + x;
  const int end = std::min(rows_ * kCols, start + count);
  // Unrolled: a clear fills every row of the screen this way, one half of each cell.
#pragma GCC unroll 8
  for (int i = start; i < end; ++i) grid_[static_cast<std::size_t>(i)].Char = ch;
  for (int row = y; row * kCols < end; ++row) {
    MarkDirty(row, row == y ? x : 0, std::min(kCols - 1, end - 1 - row * kCols));
  }
  NoteChanged(end - start);
}

void TerminalDevice::ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX,
                                int destY, ScreenCell fill) {
  // The source and the clip are first cut to the buffer, as the console does.
  const int sl = std::max<int>(scroll.Left, 0), st = std::max<int>(scroll.Top, 0);
  const int sr = std::min<int>(scroll.Right, kCols - 1);
  const int sb = std::min<int>(scroll.Bottom, rows_ - 1);
  if (sl > sr || st > sb) return;
  const int cl = std::max<int>(clip.Left, 0), ct = std::max<int>(clip.Top, 0);
  const int cr = std::min<int>(clip.Right, kCols - 1), cb = std::min<int>(clip.Bottom, rows_ - 1);
  if (cl > cr || ct > cb) return;  // only cells inside the clip change
  const int w = sr - sl + 1, h = sb - st + 1;
  // Where the source's (cut) top-left cell lands.
  const int dx = destX + (sl - scroll.Left), dy = destY + (st - scroll.Top);

  // Whole rows moving up inside a clip of the same rows is what a terminal's
  // own scroll does.
  const bool wholeRows = sl == 0 && sr == kCols - 1 && scroll.Left == 0 &&
                         scroll.Right == kCols - 1 && scroll.Top == st && scroll.Bottom == sb &&
                         cl == 0 && cr == kCols - 1 && ct == st && cb == sb && dx == 0;
  if (wholeRows && dy < st) {
    // What the general case below does for it, in one move of the rows that
    // stay (upwards, so a forward copy is safe) and one fill of those uncovered.
    const int count = st - dy;
    const int kept = std::max(h - count, 0);
    const auto top = grid_.begin() + st * kCols;
    std::copy(top + count * kCols, top + (count + kept) * kCols, top);
    std::fill(top + kept * kCols, top + h * kCols, fill);
    for (int y = st; y <= sb; ++y) MarkDirty(y, 0, kCols - 1);
    NoteScroll(st, sb, count);
    NoteChanged(w * h);
    return;
  }

  // The source rows as they were before anything moved.
  for (int y = st; y <= sb; ++y) {
    const auto from = grid_.begin() + y * kCols + sl;
    std::copy(from, from + w, scratch_.begin() + y * kCols + sl);
  }
  // Source cells inside the clip that the moved block does not cover take the fill.
  for (int y = std::max(st, ct); y <= std::min(sb, cb); ++y) {
    const int a = std::max(sl, cl), b = std::min(sr, cr);
    if (a > b) continue;
    auto row = grid_.begin() + y * kCols;
    if (y >= dy && y < dy + h) {
      const int leftEnd = std::min(b, dx - 1), rightStart = std::max(a, dx + w);
      if (a <= leftEnd) std::fill(row + a, row + leftEnd + 1, fill);
      if (rightStart <= b) std::fill(row + rightStart, row + b + 1, fill);
    } else {
      std::fill(row + a, row + b + 1, fill);
    }
    MarkDirty(y, a, b);
  }
  // The block itself, cut to the clip and the buffer.
  const int x0 = std::max({dx, cl, 0}), x1 = std::min({dx + w - 1, cr, kCols - 1});
  for (int y = 0; y < h && x0 <= x1; ++y) {
    const int ty = dy + y;
    if (ty < ct || ty > cb) continue;
    const auto from = scratch_.begin() + (st + y) * kCols + sl + (x0 - dx);
    std::copy(from, from + (x1 - x0 + 1), grid_.begin() + ty * kCols + x0);
    MarkDirty(ty, x0, x1);
  }

  scrollCount_ = -1;  // not a terminal's scroll
  NoteChanged(w * h);
}

uint8_t TerminalDevice::ReadAttribute(int x, int y) {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_) return 0;
  return static_cast<uint8_t>(grid_[static_cast<std::size_t>(y * kCols + x)].Attr & 0xFF);
}

const ScreenCell& TerminalDevice::Cell(int x, int y) const {
  if (x < 0 || x >= kCols || y < 0 || y >= rows_) throw std::out_of_range("cell outside the grid");
  return grid_[static_cast<std::size_t>(y * kCols + x)];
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
  const bool small = termCols_ < kCols || termRows_ < rows_;
  const bool wasActive = noticeActive_;
  if (!small) {
    noticeActive_ = false;
    noticeDismissed_ = false;
  } else if (!noticeDismissed_) {
    noticeActive_ = true;
    noticeText_ = "Needs " + std::to_string(kCols) + "x" + std::to_string(rows_) +
                  ", terminal is " + std::to_string(termCols_) + "x" + std::to_string(termRows_) +
                  ": enlarge it, or press a key to go on";
  }
  if (noticeActive_ || wasActive) MarkDirty(0, 0, kCols - 1);
}

void TerminalDevice::InvalidateAll() {
  sent_.fill(kUnknownCell);
  scrollCount_ = 0;
  for (int y = 0; y < rows_; ++y) MarkDirty(y, 0, kCols - 1);
  clearPending_ = true;
}

void TerminalDevice::HandleResize() {
  const int oldCols = termCols_, oldRows = termRows_;
  ReadWindowSize();
  if (termCols_ != oldCols || termRows_ != oldRows) noticeDismissed_ = false;
  UpdateNotice();
  // A terminal may reflow or drop its contents on a resize: paint everything.
  InvalidateAll();
}

ScreenCell TerminalDevice::FrameCell(int x, int y) const {
  if (y == 0 && noticeActive_) {
    const auto i = static_cast<std::size_t>(x);
    return ScreenCell{static_cast<uint16_t>(i < noticeText_.size() ? noticeText_[i] : ' '),
                      kNoticeAttr};
  }
  return Shown(grid_[static_cast<std::size_t>(y * kCols + x)]);
}

void TerminalDevice::MoveTo(int x, int y) {
  if (termY_ == y && termX_ == x) return;
  if (termY_ == y) {
    // Within the row: carriage return or an absolute column (both also leave
    // a pending wrap after the last column).
    if (x == 0) {
      out_ += '\r';
    } else {
      out_ += "\x1b[";
      AppendNumber(out_, static_cast<unsigned>(x + 1));
      out_ += 'G';
    }
  } else {
    out_ += "\x1b[";
    if (y != 0 || x != 0) AppendNumber(out_, static_cast<unsigned>(y + 1));
    if (x != 0) {
      out_ += ';';
      AppendNumber(out_, static_cast<unsigned>(x + 1));
    }
    out_ += 'H';
  }
  termX_ = x;
  termY_ = y;
}

void TerminalDevice::AppendSgr(uint8_t attr) {
  const auto fg = static_cast<uint8_t>(attr & 0x0F);
  const auto bg = static_cast<uint8_t>((attr >> 4) & 0x0F);  // bit 7: intense background
  if (attrKnown_ && fg == termFg_ && bg == termBg_) return;
  out_ += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out_ += ';';
    first = false;
  };
  if (!attrKnown_) {
    separate();
    out_ += '0';
  }
  if (!attrKnown_ || fg != termFg_) {
    separate();
    if (config_.TrueColor) {
      out_ += "38;2;";
      AppendNumber(out_, kVga[fg].R), out_ += ';';
      AppendNumber(out_, kVga[fg].G), out_ += ';';
      AppendNumber(out_, kVga[fg].B);
    } else {
      AppendNumber(out_, (fg < 8 ? 30u : 90u) + kPcToAnsi[fg & 7]);
    }
  }
  if (!attrKnown_ || bg != termBg_) {
    separate();
    if (config_.TrueColor) {
      out_ += "48;2;";
      AppendNumber(out_, kVga[bg].R), out_ += ';';
      AppendNumber(out_, kVga[bg].G), out_ += ';';
      AppendNumber(out_, kVga[bg].B);
    } else if (config_.LinuxConsole) {
      // No 100 to 107 here: blink (5) is what gives the bright background.
      AppendNumber(out_, 40u + kPcToAnsi[bg & 7]);
      const bool bright = bg >= 8, wasBright = attrKnown_ && termBg_ >= 8;
      if (bright && !wasBright) out_ += ";5";
      if (!bright && wasBright) out_ += ";25";
    } else {
      AppendNumber(out_, (bg < 8 ? 40u : 100u) + kPcToAnsi[bg & 7]);
    }
  }
  out_ += 'm';
  attrKnown_ = true;
  termFg_ = fg;
  termBg_ = bg;
}

void TerminalDevice::AppendGlyph(uint8_t ch) {
  if (config_.Utf8) {
    out_ += Cp437GlyphUtf8(ch);
  } else {
    out_ += RawCp437(ch);
  }
}

void TerminalDevice::ComposeRow(int y) {
  const Span span = dirty_[static_cast<std::size_t>(y)];
  const int last = std::min(span.Hi, termCols_ - 1);
  for (int x = span.Lo; x <= last; ++x) {
    const ScreenCell c = FrameCell(x, y);
    ScreenCell& sent = sent_[static_cast<std::size_t>(y * kCols + x)];
    if (c == sent) continue;
    // A short run of unchanged cells in the current colours costs less to
    // write again than a cursor move over it.
    if (termY_ == y && termX_ >= 0 && termX_ < x && attrKnown_) {
      std::size_t gapCost = 0;
      bool same = true;
      for (int g = termX_; g < x && same; ++g) {
        const ScreenCell gc = FrameCell(g, y);
        same = gc == sent_[static_cast<std::size_t>(y * kCols + g)] &&
               (gc.Attr & 0x0F) == termFg_ && ((gc.Attr >> 4) & 0x0F) == termBg_;
        gapCost += GlyphLength(config_.Utf8, static_cast<uint8_t>(gc.Char));
      }
      if (same && gapCost <= static_cast<std::size_t>(3 + DecimalDigits(x + 1))) {
        for (int g = termX_; g < x; ++g) AppendGlyph(static_cast<uint8_t>(FrameCell(g, y).Char));
        termX_ = x;
      }
    }
    MoveTo(x, y);
    AppendSgr(static_cast<uint8_t>(c.Attr));
    AppendGlyph(static_cast<uint8_t>(c.Char));
    sent = c;
    // After the last column the terminal waits to wrap; the column is not relied on.
    termX_ = x + 1 < termCols_ ? x + 1 : -1;
    if (out_.size() >= kFlushThreshold) FlushOut();
  }
}

void TerminalDevice::Sync() {
  ProcessSignals();
  SendScroll();
  if (clearPending_) {
    out_ += "\x1b[0m\x1b[2J";
    attrKnown_ = false;
    termX_ = termY_ = -1;
    clearPending_ = false;
  }
  if (!cursorVisible_ && termCursorVisible_) {
    out_ += "\x1b[?25l";
    termCursorVisible_ = false;
  }
  const int visibleRows = std::min(rows_, termRows_);
  for (int y = 0; y < kMaxRows; ++y) {
    Span& span = dirty_[static_cast<std::size_t>(y)];
    if (span.Lo > span.Hi) continue;
    // Rows and columns outside the terminal are clipped; a resize paints everything again.
    if (y < visibleRows) ComposeRow(y);
    span = Span{};
  }
  MoveTo(std::clamp(cursorX_, 0, termCols_ - 1), std::clamp(cursorY_, 0, visibleRows - 1));
  if (cursorVisible_ && !termCursorVisible_) {
    out_ += "\x1b[?25h";
    termCursorVisible_ = true;
  }
  FlushOut();
  changedSinceCheck_ = 0;
  lastSendMs_ = TickCount();
}

void TerminalDevice::FlushOut() {
  if (out_.empty()) return;
  if (config_.Sink) {
    config_.Sink(out_);
    bytesWritten_ += out_.size();
  } else if (!outputBroken_) {
    const char* p = out_.data();
    std::size_t left = out_.size();
    while (left > 0) {
      const ssize_t n = write(config_.OutFd, p, left);
      if (n > 0) {
        p += n;
        left -= static_cast<std::size_t>(n);
        bytesWritten_ += static_cast<uint64_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd pfd{config_.OutFd, POLLOUT, 0};
        if (poll(&pfd, 1, 1000) <= 0) break;
      } else {
        // The terminal is gone; input notices and ends the program.
        outputBroken_ = true;
        break;
      }
    }
  }
  out_.clear();
}

void TerminalDevice::ProcessSignals() {
  if (!tookOver_ || g_state.PipeRead < 0) return;
  char buf[64];
  bool resized = false, continued = false;
  ssize_t n;
  while ((n = read(g_state.PipeRead, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'W') resized = true;
      if (buf[i] == 'C') continued = true;
    }
  }
  if (continued) {
    // Raw mode is back (the handler did that); the start-up modes showed the cursor.
    termCursorVisible_ = true;
  }
  if (resized || continued) HandleResize();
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

void TerminalDevice::ReadInput() {
  uint8_t buf[4096];
  const ssize_t n = read(config_.InFd, buf, sizeof buf);
  if (n == 0) HangUp();
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
    HangUp();
  }
  if (noticeActive_) {
    // The key that answers the notice only takes it away.
    noticeActive_ = false;
    noticeDismissed_ = true;
    MarkDirty(0, 0, kCols - 1);
    return;
  }
  decoder_.Feed(buf, static_cast<std::size_t>(n), TickCount(), HeldState());
}

bool TerminalDevice::WaitInput(uint32_t timeoutMs) {
  Sync();
  if (decoder_.EventCount() > 0) return true;
  const uint64_t start = TickCount();
  for (;;) {
    const uint64_t now = TickCount();
    int wait = -1;
    if (timeoutMs != kInfinite) {
      const uint64_t elapsed = now - start;
      wait = elapsed >= timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed);
    }
    // An incomplete sequence bounds the wait: its escape timeout may run out first.
    const uint32_t expiry = decoder_.MsUntilExpiry(now);
    if (expiry != kInfinite && (wait < 0 || static_cast<int>(expiry) < wait)) {
      wait = static_cast<int>(expiry);
    }
    pollfd fds[2] = {{config_.InFd, POLLIN, 0}, {g_state.PipeRead, POLLIN, 0}};
    const nfds_t count = (tookOver_ && g_state.PipeRead >= 0) ? 2 : 1;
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
    // Bytes already waiting are read before an escape timeout is judged.
    decoder_.Expire(TickCount());
    if (decoder_.EventCount() > 0) return true;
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
  return static_cast<uint32_t>(decoder_.EventCount());
}

void TerminalDevice::HangUp() {
  static bool inHandler = false;
  void (*handler)() = g_hangupHandler.load();
  if (handler != nullptr && !inHandler) {
    inHandler = true;
    handler();
  }
  RestoreTerminal();
  if (void (*hook)() = g_cleanupHook.load()) hook();
  _exit(1);
}

// --- time ---

void TerminalDevice::Sleep(uint32_t ms) {
  Sync();
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

uint64_t TerminalDevice::TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}
