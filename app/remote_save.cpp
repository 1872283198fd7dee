#include "app/remote_save.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/temp_files.h"
#include "console/terminal/terminal_device.h"
#include "process/program_env.h"

namespace vora {

namespace {

TerminalDevice* g_caller = nullptr;

// The folder inside the run's folder that holds a file while it is sent.
constexpr const char* kSendFolder = "send";
// A transfer that has begun and then carries nothing either way this long is given up.
constexpr uint64_t kStallMs = 30000;

uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

// Whether the caller's bytes hold a ZMODEM header: ZPAD, ZDLE and the hex
// ('B') or binary ('A', 'C') form. The receiver's first answer (ZRINIT) is one;
// nothing a reader types starts with Ctrl+X and such a letter.
bool HoldsZmodemHeader(const std::string& bytes) {
  for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
    if (bytes[i] == '*' && bytes[i + 1] == '\x18' &&
        (bytes[i + 2] == 'B' || bytes[i + 2] == 'A' || bytes[i + 2] == 'C')) {
      return true;
    }
  }
  return false;
}

// Eight CAN bytes end a ZMODEM session on either side; as many backspaces
// take them off a screen that showed them.
void SendCancel(TerminalDevice& device, uint64_t& bytes) {
  const std::string cancel = std::string(8, '\x18') + std::string(8, '\b');
  if (device.WriteConnection(cancel, 2000)) bytes += cancel.size();
}

// Reads and drops what the caller's side still sends (the end of a
// transfer, a receiver's retries) until it has been quiet for quietMs, at
// most maxMs in all: none of it is a key.
void DrainCaller(TerminalDevice& device, int quietMs, int maxMs) {
  const uint64_t end = NowMs() + static_cast<uint64_t>(maxMs);
  std::string dropped;
  while (NowMs() < end) {
    pollfd p{device.InputFd(), POLLIN, 0};
    const int r = poll(&p, 1, quietMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !device.ReadConnection(dropped)) return;
    dropped.clear();
  }
}

void StopChild(pid_t pid, int& status) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 40; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    usleep(50000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// In the child between fork and exec: only async-signal-safe calls (the
// door may have other threads), with everything prepared beforehand.
[[noreturn]] void RunSz(int connection, int dirFd, int null, const char* szPath,
                        char* const* argv) {
  // The caller's connection, the program's terminal and the run folder's
  // handle stay with the door: sz sees its socket as standard input and
  // output, nothing as standard error (which may be the caller's screen).
  dup2(connection, STDIN_FILENO);
  dup2(connection, STDOUT_FILENO);
  if (null >= 0) dup2(null, STDERR_FILENO);
  if (fchdir(dirFd) != 0) _exit(126);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  execv(szPath, argv);
  _exit(127);
}

std::string SizeText(uint64_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

SaveResult SendSave(const std::string& source, const std::string& typed) {
  SaveResult result;
  result.Heading = "Not sent";
  if (!IsSafeSaveName(typed)) {
    result.Message = SaveNameRefusal(typed, false);
    return result;
  }
  const std::string sz = FindSz();
  if (sz.empty()) {
    result.Message = "Sending files is not available here: lrzsz (sz) is not installed.";
    return result;
  }
  const int runFd = RunFolderFd();
  TerminalDevice& device = *g_caller;
  const bool utf8 = device.SendsUtf8();
  // The name offered is the one typed, in the caller's own encoding.
  const std::string name = utf8 ? Cp437ToUtf8(typed) : typed;
  const std::string folderPath = RunDir + kSendFolder;
  const std::string filePath = folderPath + "/" + name;
  if (runFd < 0 || mkdirat(runFd, kSendFolder, 0700) != 0) {
    result.Message = std::string("The file could not be made: ") + std::strerror(errno);
    return result;
  }
  RegisterTemporaryFolder(folderPath);
  const int dirFd = openat(runFd, kSendFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  int error = 0;
  bool written = false;
  if (dirFd >= 0) {
    const int out =
        openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out >= 0) {
      RegisterTemporaryFile(filePath);
      written = SaveAsTextTo(source, out, utf8, &error);
    } else {
      error = errno;
    }
  } else {
    error = errno;
  }
  struct stat st {};
  if (written && fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) written = false;
  SendOutcome outcome = SendOutcome::Failed;
  uint64_t bytes = 0;
  if (written) outcome = SendFileToCaller(device, dirFd, name, sz, kAnswerMs, bytes);
  if (dirFd >= 0) {
    unlinkat(dirFd, name.c_str(), 0);
    close(dirFd);
  }
  ForgetTemporaryFile(filePath);
  unlinkat(runFd, kSendFolder, AT_REMOVEDIR);
  ForgetTemporaryFile(folderPath);
  if (!written) {
    result.Message = std::string("The file could not be made: ") + std::strerror(error);
    return result;
  }
  switch (outcome) {
    case SendOutcome::Sent:
      result.Saved = true;
      result.Heading = "Sent";
      result.Message = typed + ", " + SizeText(static_cast<uint64_t>(st.st_size));
      break;
    case SendOutcome::NotAccepted:
      result.Message = "Your terminal did not accept the file.";
      break;
    case SendOutcome::Cancelled:
      result.Message = "The transfer was cancelled before the end.";
      break;
    case SendOutcome::Dropped:
      result.Message = "The connection went away.";
      break;
    case SendOutcome::Failed:
      result.Message = "Sending files is not available here: sz could not be started.";
      break;
  }
  return result;
}

}  // namespace

void SendSavesToCaller(TerminalDevice* device) {
  g_caller = device;
  SetSaveDelivery(device != nullptr ? SendSave : nullptr);
}

std::string FindSz() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  for (const char* prog : {"sz", "lsz"}) {
    std::string dirs = path;
    std::size_t start = 0;
    while (start <= dirs.size()) {
      const std::size_t colon = dirs.find(':', start);
      const std::string dir =
          dirs.substr(start, colon == std::string::npos ? colon : colon - start);
      start = colon == std::string::npos ? dirs.size() + 1 : colon + 1;
      if (dir.empty() || dir[0] != '/') continue;  // only absolute folders: not the working one
      const std::string candidate = dir + "/" + prog;
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
  }
  return "";
}

SendOutcome SendFileToCaller(TerminalDevice& device, int dirFd, const std::string& name,
                             const std::string& szPath, uint32_t answerMs, uint64_t& bytes) {
  device.Flush();
  // An argument vector, never a shell; the name after "--" is a file name
  // whatever it starts with, and a plain name inside the working folder.
  std::string prog = "sz", quiet = "-q", binary = "-b", end = "--", file = name;
  char* const argv[] = {prog.data(), quiet.data(), binary.data(), end.data(), file.data(), nullptr};
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return SendOutcome::Failed;
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) RunSz(pair[1], dirFd, null, szPath.c_str(), argv);
  if (null >= 0) close(null);
  close(pair[1]);
  if (pid < 0) {
    close(pair[0]);
    return SendOutcome::Failed;
  }
  const int sz = pair[0];
  fcntl(sz, F_SETFL, fcntl(sz, F_GETFL) | O_NONBLOCK);

  // ZMODEM is a run of small exchanges: on a TCP connection each would wait
  // for Nagle's acknowledgement. The socket's own setting comes back afterwards.
  int noDelay = 0;
  socklen_t noDelayLength = sizeof noDelay;
  const int out = device.InputFd();
  const bool tcp = getsockopt(out, IPPROTO_TCP, TCP_NODELAY, &noDelay, &noDelayLength) == 0;
  if (tcp && noDelay == 0) {
    const int on = 1;
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }

  const uint64_t start = NowMs();
  uint64_t lastTraffic = start;
  bool accepted = false;
  bool dropped = false;
  bool szDone = false;
  std::string toSz;  // the caller's bytes sz has not taken yet
  std::string seen;  // the caller's bytes so far, while no header has come
  while (!szDone) {
    const uint64_t now = NowMs();
    if (!accepted && now - start >= answerMs) break;
    if (accepted && now - lastTraffic >= kStallMs) break;
    pollfd fds[2] = {{device.InputFd(), POLLIN, 0},
                     {sz, static_cast<short>(POLLIN | (toSz.empty() ? 0 : POLLOUT)), 0}};
    const int r = poll(fds, 2, 200);
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      std::string data;
      if (!device.ReadConnection(data)) {
        dropped = true;
        break;
      }
      if (!data.empty()) lastTraffic = NowMs();
      if (!accepted) {
        seen += data;
        accepted = HoldsZmodemHeader(seen);
        if (seen.size() > 4096) seen.erase(0, seen.size() - 16);
      }
      toSz += data;
    }
    if (fds[1].revents & POLLIN) {
      char buf[16384];
      const ssize_t n = read(sz, buf, sizeof buf);
      if (n > 0) {
        lastTraffic = NowMs();
        if (!device.WriteConnection(std::string_view(buf, static_cast<std::size_t>(n)))) {
          dropped = true;
          break;
        }
        bytes += static_cast<uint64_t>(n);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        szDone = true;
      }
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      szDone = true;
    }
    if (!toSz.empty() && !szDone) {
      const ssize_t n = send(sz, toSz.data(), toSz.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        toSz.erase(0, static_cast<std::size_t>(n));
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        toSz.clear();  // sz has gone; its end of file comes next
      }
    }
  }
  int status = 0;
  if (szDone) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    StopChild(pid, status);
  }
  close(sz);
  if (tcp && noDelay == 0) setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  SendOutcome outcome = SendOutcome::Sent;
  if (dropped) {
    outcome = SendOutcome::Dropped;
  } else if (szDone && WIFEXITED(status) &&
             (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)) {
    outcome = SendOutcome::Failed;  // sz could not be run
  } else if (!accepted) {
    outcome = SendOutcome::NotAccepted;
  } else if (!szDone || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    outcome = SendOutcome::Cancelled;
  }
  if (outcome != SendOutcome::Sent && outcome != SendOutcome::Dropped) SendCancel(device, bytes);
  if (outcome != SendOutcome::Dropped) DrainCaller(device, 300, 3000);
  device.Repaint();
  return outcome;
}

}  // namespace vora
