#include "app/door32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vora {

namespace {

constexpr std::size_t kFieldCount = 11;
constexpr std::size_t kMaxFileSize = 64 * 1024;

const char* const kFieldNames[kFieldCount] = {
    "comm type", "comm handle", "baud rate", "BBS name",  "user record", "real name",
    "alias",     "security",    "time left", "emulation", "node",
};

// Splits text into lines at LF, each without its CR; a last line without a
// line end counts too.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < kFieldCount) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A whole non-negative decimal number no larger than max; blanks around it are allowed.
bool ReadNumber(std::string_view s, long max, long& value) {
  s = Trim(s);
  if (s.empty()) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > max) return false;
  }
  value = v;
  return true;
}

// Names keep their bytes (they may be code page 437) except control bytes,
// which a name never holds and which must not reach the screen as commands.
bool ReadName(std::string_view s, std::string& value) {
  s = Trim(s);
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  value.assign(s);
  return true;
}

DoorFileResult Refuse(std::size_t line, const std::string& why) {
  DoorFileResult r;
  r.Error = "line " + std::to_string(line + 1) + " (" + kFieldNames[line] + ") " + why;
  return r;
}

}  // namespace

DoorFileResult ParseDoor32(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < kFieldCount) {
    DoorFileResult r;
    r.Error = "has " + std::to_string(lines.size()) + " lines, a DOOR32.SYS has " +
              std::to_string(kFieldCount);
    return r;
  }
  DoorFileResult r;
  DoorInfo& d = r.Info;
  long n = 0;
  constexpr long kBig = 2147483647L;

  if (!ReadNumber(lines[0], 2, n)) return Refuse(0, "is not 0, 1 or 2");
  d.Comm = static_cast<DoorComm>(n);
  if (!ReadNumber(lines[1], kBig, n)) return Refuse(1, "is not a number");
  d.Handle = static_cast<int>(n);
  if (!ReadNumber(lines[2], kBig, d.Baud)) return Refuse(2, "is not a number");
  if (!ReadName(lines[3], d.BbsName)) return Refuse(3, "holds control characters");
  if (!ReadNumber(lines[4], kBig, d.UserRecord)) return Refuse(4, "is not a number");
  if (!ReadName(lines[5], d.RealName)) return Refuse(5, "holds control characters");
  if (!ReadName(lines[6], d.Alias)) return Refuse(6, "holds control characters");
  if (!ReadNumber(lines[7], kBig, d.Security)) return Refuse(7, "is not a number");
  if (!ReadNumber(lines[8], kBig, d.MinutesLeft)) return Refuse(8, "is not a number of minutes");
  if (!ReadNumber(lines[9], 4, n)) return Refuse(9, "is not 0 to 4");
  d.Emulation = static_cast<DoorEmulation>(n);
  if (!ReadNumber(lines[10], kBig, d.Node)) return Refuse(10, "is not a number");
  r.Ok = true;
  return r;
}

DoorFileResult ReadDoor32File(const std::string& path) {
  DoorFileResult r;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    r.Error = "cannot be read: " + std::string(std::strerror(errno));
    return r;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    r.Error = "is not a file";
    return r;
  }
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      r.Error = "cannot be read: " + std::string(std::strerror(errno));
      close(fd);
      return r;
    }
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
    if (text.size() > kMaxFileSize) {
      close(fd);
      r.Error = "is too large for a DOOR32.SYS";
      return r;
    }
  }
  close(fd);
  return ParseDoor32(text);
}

bool DoorHandleUsable(DoorComm comm, int handle, std::string& why) {
  struct stat st {};
  if (handle < 0 || fcntl(handle, F_GETFD) < 0 || fstat(handle, &st) != 0) {
    why = "handle " + std::to_string(handle) + " is not open";
    return false;
  }
  if (comm == DoorComm::Telnet && !S_ISSOCK(st.st_mode)) {
    why = "handle " + std::to_string(handle) + " is not a socket";
    return false;
  }
  if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
    why = "handle " + std::to_string(handle) + " is a file, not a connection";
    return false;
  }
  return true;
}

}  // namespace vora
