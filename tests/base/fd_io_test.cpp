// The descriptor calls with their retries: interrupted calls are made again,
// short writes go on, errors come back as errors, and files are raw bytes.
#include "base/fd_io.h"

#include <fcntl.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/time.h>
#endif
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/colours.h"

using namespace vora;

namespace {

// Signals and pipes that interrupt calls are POSIX; the Windows C runtime has
// neither, so there only the files are tested.
#ifndef _WIN32
std::atomic<int> g_alarms{0};
void OnAlarm(int) {
  ++g_alarms;
}

// A signal that interrupts system calls (no SA_RESTART) every millisecond.
class Interruptions {
 public:
  Interruptions() {
    struct sigaction sa {};
    sa.sa_handler = OnAlarm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGALRM, &sa, &old_);
    itimerval every{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
};

TEST(FdIo, InterruptedReadsAndWritesGoOn) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string big(1 << 20, 'v');  // far more than the pipe holds: short writes
  std::string got;
  g_alarms = 0;
  {
    Interruptions alarms;
    std::thread reader([&] {
      char buf[4096];
      ssize_t n;
      while ((n = ReadRetrying(fds[0], buf, sizeof buf)) > 0) {
        got.append(buf, static_cast<std::size_t>(n));
        if (got.size() % (64 * 1024) == 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    EXPECT_TRUE(WriteAll(fds[1], big.data(), big.size()));
    close(fds[1]);
    reader.join();
  }
  close(fds[0]);
  EXPECT_EQ(got, big);
  EXPECT_GT(g_alarms.load(), 0) << "the calls were interrupted along the way";
}

TEST(FdIo, ErrorsComeBackAsErrors) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  const std::string big(1 << 20, 'x');
  EXPECT_FALSE(WriteAll(fds[1], big.data(), big.size())) << "a full non-blocking pipe";
  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(WriteAll(fds[1], "y", 1)) << "nobody reads";
  EXPECT_EQ(errno, EPIPE);
  signal(SIGPIPE, SIG_DFL);
  close(fds[1]);
  EXPECT_EQ(OpenRetrying("/nonexistent/file", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  char b;
  EXPECT_EQ(ReadRetrying(-1, &b, 1), -1);
}
#endif

// A Ctrl-Z, lone LFs and a NUL: a file opened in text mode would end the read
// at the Ctrl-Z and write each LF as CR LF.
TEST(FdIo, FilesOpenedRawKeepEveryByte) {
  const std::string bytes(
      "a\nb\x1a"
      "c\r\n\0d\n",
      10);
  const std::string path = ::testing::TempDir() + "vora_fd_io_raw.bin";
  int fd = OpenRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenRaw, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(WriteAll(fd, bytes.data(), bytes.size()));
  close(fd);

  fd = OpenRetrying(path.c_str(), O_RDONLY | kOpenRaw);
  ASSERT_GE(fd, 0);
  std::string got;
  char buf[4];
  ssize_t n;
  while ((n = ReadRetrying(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(n, 0);
  close(fd);
  unlink(path.c_str());
  EXPECT_EQ(got, bytes);

  EXPECT_EQ(OpenRetrying((::testing::TempDir() + "vora-no-such-folder/file").c_str(),
                         O_RDONLY | kOpenRaw),
            -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(Colours, PcAndAnsiOrderAndTheVgaBrown) {
  for (uint8_t c = 0; c < 8; ++c) EXPECT_EQ(AnsiToPc(PcToAnsi(c)), c);
  EXPECT_EQ(PcToAnsi(1), 4) << "PC blue is ANSI 4";
  EXPECT_EQ(PcToAnsi(6), 3) << "PC brown is ANSI yellow";
  EXPECT_EQ(kVgaPalette[6].G, 0x55) << "brown, not dark yellow";
}

}  // namespace
