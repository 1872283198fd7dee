#include "app/call_log.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace vora {

namespace {

// The line's fixed start, made when the call starts, and the buffer it is
// finished in: a signal handler may not allocate.
constexpr std::size_t kLineMax = 1024;
char g_prefix[kLineMax];
std::size_t g_prefixLength = 0;
char g_line[kLineMax + 128];
int g_fd = -1;
bool g_syslog = false;
timespec g_start{};
const uint64_t* g_bytes = nullptr;
std::atomic<bool> g_began{false};
std::atomic<bool> g_ended{false};

// Appends text to buf at *n, never past max.
void Put(char* buf, std::size_t& n, std::size_t max, const char* text) {
  while (*text != '\0' && n < max) buf[n++] = *text++;
}

void PutNumber(char* buf, std::size_t& n, std::size_t max, uint64_t v) {
  char digits[24];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (d > 0 && n < max) buf[n++] = digits[--d];
}

const char* Reason(CallEnd why) {
  switch (why) {
    case CallEnd::ExitKey:
      return "exit key";
    case CallEnd::TimeUp:
      return "time up";
    case CallEnd::Idle:
      return "idle";
    case CallEnd::Dropped:
      return "dropped";
    case CallEnd::Signal:
      return "signal";
  }
  return "?";
}

std::size_t MakePrefix(char* buf, std::size_t max, long node, const std::string& alias,
                       int64_t startEpoch) {
  std::size_t n = 0;
  Put(buf, n, max, "vora: call node=");
  PutNumber(buf, n, max, static_cast<uint64_t>(node < 0 ? 0 : node));
  Put(buf, n, max, " alias=\"");
  // The alias holds no control characters (the drop file's reader refuses
  // them); a quote in it would end the field early.
  for (const char c : alias.substr(0, 200)) {
    if (n < max) buf[n++] = c == '"' ? '\'' : c;
  }
  Put(buf, n, max, "\" start=");
  const time_t t = static_cast<time_t>(startEpoch);
  tm utc{};
  gmtime_r(&t, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  Put(buf, n, max, when);
  return n;
}

std::size_t Finish(char* buf, std::size_t n, std::size_t max, uint64_t seconds, uint64_t bytes,
                   CallEnd why, int signal) {
  Put(buf, n, max, " duration=");
  PutNumber(buf, n, max, seconds);
  Put(buf, n, max, "s sent=");
  PutNumber(buf, n, max, bytes);
  Put(buf, n, max, " end=");
  Put(buf, n, max, Reason(why));
  if (why == CallEnd::Signal) {
    Put(buf, n, max, " ");
    PutNumber(buf, n, max, static_cast<uint64_t>(signal));
  }
  return n;
}

// A datagram socket to the system log, connected now: sending on it later
// is one async-signal-safe call.
int OpenSyslog() {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, "/dev/log", sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string OpenCallLog(const std::string& path, bool stderrIsCaller) {
  if (!path.empty()) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) return path + ": " + std::strerror(errno);
    g_fd = fd;
    g_syslog = false;
    return "";
  }
  if (!stderrIsCaller) {
    g_fd = STDERR_FILENO;
    g_syslog = false;
    return "";
  }
  g_fd = OpenSyslog();
  g_syslog = g_fd >= 0;
  return "";
}

void BeginCall(long node, const std::string& alias, const uint64_t* bytesSent) {
  clock_gettime(CLOCK_MONOTONIC, &g_start);
  std::size_t n = 0;
  if (g_syslog) {
    // The user facility at the info level, the tag and the process.
    Put(g_prefix, n, sizeof g_prefix, "<14>vora[");
    PutNumber(g_prefix, n, sizeof g_prefix, static_cast<uint64_t>(getpid()));
    Put(g_prefix, n, sizeof g_prefix, "]: ");
  }
  g_prefixLength = n + MakePrefix(g_prefix + n, sizeof g_prefix - n, node, alias,
                                  static_cast<int64_t>(time(nullptr)));
  g_bytes = bytesSent;
  g_began.store(true);
}

void EndCall(CallEnd why, int signal) {
  if (!g_began.load() || g_ended.exchange(true) || g_fd < 0) return;
  if (why == CallEnd::Signal && (signal == SIGHUP || signal == SIGPIPE)) {
    why = CallEnd::Dropped;  // the terminal's line went away
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t seconds = static_cast<uint64_t>(now.tv_sec - g_start.tv_sec);
  std::memcpy(g_line, g_prefix, g_prefixLength);
  std::size_t n = Finish(g_line, g_prefixLength, sizeof g_line - 1, seconds,
                         g_bytes != nullptr ? *g_bytes : 0, why, signal);
  if (!g_syslog) g_line[n++] = '\n';
  const int saved = errno;
  if (g_syslog) {
    send(g_fd, g_line, n, MSG_NOSIGNAL);
  } else {
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = write(g_fd, g_line + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
  }
  errno = saved;
}

std::string FormatCallLine(long node, const std::string& alias, int64_t startEpochSeconds,
                           uint64_t durationSeconds, uint64_t bytes, CallEnd why, int signal) {
  char buf[kLineMax + 128];
  std::size_t n = MakePrefix(buf, kLineMax, node, alias, startEpochSeconds);
  n = Finish(buf, n, sizeof buf, durationSeconds, bytes, why, signal);
  return std::string(buf, n);
}

}  // namespace vora
