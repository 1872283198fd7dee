// The terminal device's constructor failing after it took the terminal over
// (here: an allocation that fails) leaves the terminal as it was found, no
// handler installed, and nothing for the exit handler to call. A program of its
// own, because it replaces the global allocation functions.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "console/terminal/terminal_device.h"

using namespace vora;

// The replacements below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Allocations left before one fails; negative: none fails.
std::atomic<long> g_allocationsLeft{-1};
}  // namespace

void* operator new(std::size_t size) {
  if (g_allocationsLeft.load() >= 0 && g_allocationsLeft.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

std::string ReadAvailable(int fd) {
  std::string got;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Fails the k-th allocation of the constructor for every k until it succeeds;
// after each failure the terminal must be as before and the handlers gone.
// Exit status: 0 fine, 2 still raw, 3 a handler left, 4 the next take-over
// refused, 5 no failure came after the take-over.
int Child() {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = 60;  // too small: the constructor asks it to grow and words a notice
  ws.ws_row = 20;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return 90;
  termios before{};
  tcgetattr(slave, &before);
  TerminalDevice::Config c;
  c.InFd = slave;
  c.OutFd = slave;
  c.TakeOver = true;
  int failuresAfterTakeOver = 0;
  for (long k = 0; k < 1000; ++k) {
    ReadAvailable(master);
    bool threw = false;
    g_allocationsLeft = k;
    try {
      TerminalDevice dev(c);
      g_allocationsLeft = -1;
    } catch (const std::bad_alloc&) {
      g_allocationsLeft = -1;
      threw = true;
    } catch (const std::logic_error&) {
      g_allocationsLeft = -1;
      return 4;
    }
    if (!threw) break;
    if (ReadAvailable(master).find("\x1b[?1000l") != std::string::npos) ++failuresAfterTakeOver;
    termios now{};
    tcgetattr(slave, &now);
    if (!SameSettings(now, before)) return 2;
    struct sigaction sa {};
    sigaction(SIGTERM, nullptr, &sa);
    if (sa.sa_handler != SIG_DFL) return 3;
  }
  if (failuresAfterTakeOver == 0) return 5;
  // The exit handler runs now, with no device left for it to flush.
  std::exit(0);
}

TEST(TerminalDeviceConstruction, AThrowAfterTheTakeOverGivesTheTerminalBack) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(Child());
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
