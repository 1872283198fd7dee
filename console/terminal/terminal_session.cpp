#include "console/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "base/fd_io.h"

namespace vora {

namespace {

// --- the state signal handlers need, prepared before any handler is installed ---

// Handlers may run in any thread, so the flags they test and change are atomic.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<void (*)()>::is_always_lock_free);

struct TakeOverState {
  std::atomic<int> RawActive{0};  // raw mode is on and must be undone
  std::atomic<int> Wanted{0};     // a session holds the terminal (SIGCONT re-enters raw mode)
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
  std::atomic<int> PipeWrite{-1};
};

TakeOverState g_state;
std::atomic<void (*)()> g_cleanupHook{nullptr};
std::atomic<void (*)()> g_hangupHandler{nullptr};
std::atomic<bool> g_inHangupHandler{false};
std::terminate_handler g_previousTerminate = nullptr;
bool g_atExitRegistered = false;
void (*g_exitFlush)(void*) = nullptr;
void* g_exitFlushContext = nullptr;

// Mouse reporting off in every form a previous program may have left on, cursor visible.
constexpr char kEnterModes[] = "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?25h";
// The scroll margins go back to the whole screen with the cursor kept where
// it is (DECSC, DECSTBM, DECRC: DECSTBM alone would put it home).
constexpr char kRestoreModes[] = "\0337\x1b[r\0338\x1b[0m\x1b[?25h";  // ESC 7 ... ESC 8
// How long the mode strings may wait for a terminal that is not reading.
constexpr int kModesWriteLimitMs = 250;

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct SavedAction {
  int Signal = 0;
  bool Installed = false;
  struct sigaction Old {};
};
SavedAction g_saved[16];
int g_savedCount = 0;

void WriteAllRaw(int fd, const char* data, std::size_t size) noexcept {
  if (fd >= 0) WriteAll(fd, data, size);
}

long long NowMs() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Writes what the terminal takes within limitMs and gives up on the rest: a
// terminal that stops reading must not hold a handler, or the program's end,
// for ever. The descriptor is non-blocking only for the length of the write
// (its flags are shared with whoever else has the terminal open), and waiting
// for room is a poll with the time left. Async-signal-safe.
void WriteBounded(int fd, const char* data, std::size_t size, int limitMs) noexcept {
  if (fd < 0 || size == 0) return;
  const int flags = fcntl(fd, F_GETFL);
  const bool switched =
      flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const long long deadline = NowMs() + limitMs;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    const long long left = deadline - NowMs();
    if (left <= 0) break;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) == 0) break;
  }
  if (switched) fcntl(fd, F_SETFL, flags);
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
  WriteBounded(g_state.OutFd, g_state.EnterBytes, g_state.EnterLength, kModesWriteLimitMs);
  g_state.RawActive.store(1);
}

void NotifyLoop(char what) noexcept {
  const int fd = g_state.PipeWrite.load();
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

std::atomic<int> g_caughtSignal{0};

void OnFatalSignal(int sig) {
  const int savedErrno = errno;
  g_caughtSignal.store(sig);
  // The files first: they must go even if the terminal cannot be given back.
  TerminalSession::RunSignalCleanup();
  TerminalSession::Restore();
  // Re-raised with the default action: it is delivered when this handler
  // returns, so the process ends (or dumps core) as the signal means.
  SetAction(sig, SIG_DFL, 0);
  raise(sig);
  errno = savedErrno;
}

void OnStopSignal(int) {
  const int savedErrno = errno;
  TerminalSession::Restore();
  SetAction(SIGTSTP, SIG_DFL, 0);
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &set, &old);
  raise(SIGTSTP);  // stops here until SIGCONT
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  SetAction(SIGTSTP, OnStopSignal, SA_RESTART);
  if (g_state.Wanted.load()) {
    EnterRaw();
    NotifyLoop('C');
  }
  errno = savedErrno;
}

void OnContinueSignal(int) {
  const int savedErrno = errno;
  // Also after a SIGSTOP, which cannot be caught: the shell may have reset the terminal.
  if (g_state.Wanted.load()) {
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
  if (g_exitFlush != nullptr && g_state.Wanted.load()) {
    try {
      g_exitFlush(g_exitFlushContext);
    } catch (...) {
    }
  }
  TerminalSession::Restore();
}

void OnTerminate() {
  TerminalSession::Restore();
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

}  // namespace

TerminalSession::TerminalSession(int inFd, int outFd) {
  if (g_state.Wanted.load()) throw std::logic_error("the terminal is already taken over");
  g_state.InFd = inFd;
  g_state.OutFd = outFd >= 0 ? outFd : inFd;
  g_state.HasTermios = tcgetattr(inFd, &g_state.Saved) == 0;
  if (g_state.HasTermios) {
    // Backspace is the erase character the terminal is set up with.
    const uint8_t erase = g_state.Saved.c_cc[VERASE];
    if (erase != 0 && erase != _POSIX_VDISABLE && (erase < 0x20 || erase == 0x7F)) erase_ = erase;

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
    g_state.PipeWrite.store(fds[1]);
  }

  g_state.Wanted.store(1);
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
}

TerminalSession::~TerminalSession() {
  // Not wanted any more before the terminal is restored: a SIGCONT arriving
  // during the release must not put raw mode back.
  g_state.Wanted.store(0);
  g_exitFlush = nullptr;
  g_exitFlushContext = nullptr;
  Restore();
  UninstallAll();
  std::set_terminate(g_previousTerminate);
  g_previousTerminate = nullptr;
  // The write end is retired before it is closed, so a late handler cannot
  // write into whatever file reuses the number.
  const int w = g_state.PipeWrite.exchange(-1);
  if (w >= 0) close(w);
  if (g_state.PipeRead >= 0) close(g_state.PipeRead);
  g_state.PipeRead = -1;
}

std::size_t TerminalSession::BytesWritten() const {
  return g_state.EnterLength;
}

int TerminalSession::WakeFd() const {
  return g_state.PipeRead;
}

TerminalSession::Wakeups TerminalSession::TakeWakeups() {
  Wakeups w;
  if (g_state.PipeRead < 0) return w;
  char buf[64];
  ssize_t n;
  while ((n = read(g_state.PipeRead, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'W') w.Resized = true;
      if (buf[i] == 'C') w.Continued = true;
    }
  }
  return w;
}

void TerminalSession::WaitForWakeup(int ms) {
  if (g_state.PipeRead < 0) return;
  pollfd p{g_state.PipeRead, POLLIN, 0};
  poll(&p, 1, ms);
  char drain[16];
  while (read(g_state.PipeRead, drain, sizeof drain) > 0) {
  }
}

void TerminalSession::AddModes(const char* enter, const char* restore) {
  const std::size_t e = std::strlen(enter), r = std::strlen(restore);
  if (g_state.EnterLength + e > sizeof g_state.EnterBytes ||
      g_state.RestoreLength + r > sizeof g_state.RestoreBytes) {
    return;
  }
  WriteAllRaw(g_state.OutFd, enter, e);
  std::memcpy(g_state.EnterBytes + g_state.EnterLength, enter, e);
  g_state.EnterLength += e;
  // A handler reads the length: it grows only after the bytes are in place.
  std::memcpy(g_state.RestoreBytes + g_state.RestoreLength, restore, r);
  g_state.RestoreLength += r;
}

void TerminalSession::WriteRaw(const char* data, std::size_t size) const {
  WriteAllRaw(g_state.OutFd, data, size);
}

void TerminalSession::SetExitFlush(void (*flush)(void*), void* context) {
  g_exitFlush = flush;
  g_exitFlushContext = context;
}

void TerminalSession::Restore() noexcept {
  // Taken and cleared in one step: of two threads (or a thread and a handler)
  // only one restores.
  if (g_state.RawActive.exchange(0) == 0) return;
  WriteBounded(g_state.OutFd, g_state.RestoreBytes, g_state.RestoreLength, kModesWriteLimitMs);
  SetTermios(g_state.Saved);
  // Keys typed after the program stopped reading belong to no one; the shell
  // must not receive them as a command line.
  if (g_state.HasTermios) tcflush(g_state.InFd, TCIFLUSH);
}

void TerminalSession::SetSignalCleanup(void (*hook)()) {
  g_cleanupHook.store(hook);
}

int TerminalSession::CaughtSignal() {
  return g_caughtSignal.load();
}

void TerminalSession::RunSignalCleanup() {
  if (void (*hook)() = g_cleanupHook.load()) hook();
}

void TerminalSession::SetHangupHandler(void (*handler)()) {
  g_hangupHandler.store(handler);
}

void TerminalSession::HangUp() {
  void (*handler)() = g_hangupHandler.load();
  if (handler != nullptr && !g_inHangupHandler.exchange(true)) handler();
  RunSignalCleanup();
  Restore();
  _exit(1);
}

}  // namespace vora
