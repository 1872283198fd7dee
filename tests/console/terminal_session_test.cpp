// The terminal session on a pty: released while continue signals keep
// arriving, it stays released.
#include "console/terminal/terminal_session.h"

#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace vora;

namespace {

bool IsRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  return (t.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

// Runs body in a child with a fresh pty (its output read away by a thread) and
// returns the child's exit status.
template <typename Body>
int InChildWithPty(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) _exit(90);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      char buf[4096];
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) > 0 && read(master, buf, sizeof buf) <= 0) break;
      }
    });
    const int status = body(slave);
    stop = true;
    reader.join();
    _exit(status);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(TerminalSession, ReleaseHoldsWhileContinueSignalsArrive) {
  const int status = InChildWithPty([](int tty) {
    const pthread_t main = pthread_self();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    // A continue signal pending at every moment of the release: one lands
    // between any two of its steps.
    std::thread storm([&] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      while (!stop) {
        pthread_kill(main, SIGCONT);
        ++sent;
      }
    });
    while (sent < 100) std::this_thread::yield();
    int result = 0;
    for (int i = 0; i < 400 && result == 0; ++i) {
      {
        TerminalSession session(tty, tty);
        if (!IsRaw(tty)) result = 2;
      }
      if (IsRaw(tty)) result = 3;
    }
    stop = true;
    storm.join();
    return result;
  });
  EXPECT_EQ(status, 0) << "2: not raw while held, 3: raw again after a release";
}

TEST(TerminalSession, OneAtATime) {
  const int status = InChildWithPty([](int tty) {
    TerminalSession first(tty, tty);
    try {
      TerminalSession second(tty, tty);
      return 2;
    } catch (const std::logic_error&) {
    }
    return IsRaw(tty) ? 0 : 3;
  });
  EXPECT_EQ(status, 0) << "2: a second session was made, 3: the refused one released the first";
}

}  // namespace
