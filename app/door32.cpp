#include "app/door32.h"

#include <fcntl.h>
#include <sys/socket.h>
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

constexpr std::size_t kDoorSysLines = 52;
constexpr std::size_t kDorInfoLines = 13;

// Splits text into lines at LF, each without its CR; a last line without a
// line end counts too. At most max lines are taken.
std::vector<std::string_view> Lines(std::string_view text, std::size_t max = kFieldCount) {
  std::vector<std::string_view> lines;
  while (!text.empty() && lines.size() < max) {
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

DoorFileResult RefuseLine(std::size_t line, const char* field, const std::string& why) {
  DoorFileResult r;
  r.Error = "line " + std::to_string(line + 1) + " (" + field + ") " + why;
  return r;
}

DoorFileResult TooShort(std::size_t have, std::size_t need, const char* kind) {
  DoorFileResult r;
  r.Error = "has " + std::to_string(have) + " lines, a " + kind + " has " + std::to_string(need);
  return r;
}

// "COM1:" (DOOR.SYS) or "COM1" (DORINFO1.DEF), any case: the port's number.
bool ReadComPort(std::string_view s, bool colon, long& port) {
  s = Trim(s);
  if (colon) {
    if (s.empty() || s.back() != ':') return false;
    s.remove_suffix(1);
  }
  if (s.size() < 4 || (s[0] != 'C' && s[0] != 'c') || (s[1] != 'O' && s[1] != 'o') ||
      (s[2] != 'M' && s[2] != 'm')) {
    return false;
  }
  return ReadNumber(s.substr(3), 255, port);
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// A door started on a COM port of these files runs on standard streams; a
// port of 0 is the sysop at the BBS's own screen.
void SetPort(DoorInfo& d, long port) {
  d.Comm = port == 0 ? DoorComm::Local : DoorComm::Serial;
  d.OnStandardStreams = true;
  d.Handle = -1;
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

DoorFileResult ParseDoorSys(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text, kDoorSysLines);
  if (lines.size() < kDoorSysLines) return TooShort(lines.size(), kDoorSysLines, "DOOR.SYS");
  DoorFileResult r;
  DoorInfo& d = r.Info;
  d.Kind = DropKind::DoorSys;
  constexpr long kBig = 2147483647L;
  std::string ignored;
  for (std::size_t i = 0; i < kDoorSysLines; ++i) {
    if (!ReadName(lines[i], ignored)) return RefuseLine(i, "text", "holds control characters");
  }
  long port = 0;
  if (!ReadComPort(lines[0], true, port)) return RefuseLine(0, "comm port", "is not COMn:");
  SetPort(d, port);
  if (!ReadNumber(lines[1], kBig, d.Baud)) return RefuseLine(1, "baud rate", "is not a number");
  if (!ReadNumber(lines[3], kBig, d.Node)) return RefuseLine(3, "node", "is not a number");
  ReadName(lines[9], d.RealName);
  if (!ReadNumber(lines[14], kBig, d.Security)) {
    return RefuseLine(14, "security", "is not a number");
  }
  if (!ReadNumber(lines[18], kBig, d.MinutesLeft)) {
    return RefuseLine(18, "minutes left", "is not a number of minutes");
  }
  const std::string_view graphics = Trim(lines[19]);
  if (EqualsFolded(graphics, "GR") || EqualsFolded(graphics, "RIP")) {
    d.Emulation = EqualsFolded(graphics, "RIP") ? DoorEmulation::Rip : DoorEmulation::Ansi;
  } else if (EqualsFolded(graphics, "NG") || EqualsFolded(graphics, "7E")) {
    d.Emulation = DoorEmulation::Ascii;
  } else {
    return RefuseLine(19, "graphics", "is not GR, NG, RIP or 7E");
  }
  if (!ReadNumber(lines[25], kBig, d.UserRecord)) {
    return RefuseLine(25, "user record", "is not a number");
  }
  ReadName(lines[35], d.Alias);
  if (d.Alias.empty()) d.Alias = d.RealName;  // a BBS without aliases leaves it empty
  r.Ok = true;
  return r;
}

DoorFileResult ParseDorInfo(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text, kDorInfoLines);
  if (lines.size() < kDorInfoLines) return TooShort(lines.size(), kDorInfoLines, "DORINFO1.DEF");
  DoorFileResult r;
  DoorInfo& d = r.Info;
  d.Kind = DropKind::DorInfo;
  constexpr long kBig = 2147483647L;
  std::string ignored;
  for (std::size_t i = 0; i < kDorInfoLines; ++i) {
    if (!ReadName(lines[i], ignored)) return RefuseLine(i, "text", "holds control characters");
  }
  ReadName(lines[0], d.BbsName);
  long port = 0;
  if (!ReadComPort(lines[3], false, port)) return RefuseLine(3, "comm port", "is not COMn");
  SetPort(d, port);
  // "115200 BAUD,N,8,1": the number before the first blank.
  const std::string_view settings = Trim(lines[4]);
  if (!ReadNumber(settings.substr(0, settings.find(' ')), kBig, d.Baud)) {
    return RefuseLine(4, "baud rate", "does not start with a number");
  }
  std::string first, last;
  ReadName(lines[6], first);
  ReadName(lines[7], last);
  d.Alias = first.empty() || last.empty() ? first + last : first + " " + last;
  d.RealName = d.Alias;
  long graphics = 0;
  if (!ReadNumber(lines[9], 2, graphics)) return RefuseLine(9, "graphics", "is not 0, 1 or 2");
  d.Emulation = graphics == 0 ? DoorEmulation::Ascii : DoorEmulation::Ansi;
  if (!ReadNumber(lines[10], kBig, d.Security)) {
    return RefuseLine(10, "security", "is not a number");
  }
  if (!ReadNumber(lines[11], kBig, d.MinutesLeft)) {
    return RefuseLine(11, "minutes left", "is not a number of minutes");
  }
  const std::string_view end = Trim(lines[12]);
  if (end != "-1" && end != "0" && end != "1") return RefuseLine(12, "last", "is not -1, 0 or 1");
  r.Ok = true;
  return r;
}

bool DropKindOf(const std::string& path, std::string_view text, DropKind& kind) {
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  if (EqualsFolded(name, "DOOR32.SYS")) {
    kind = DropKind::Door32;
    return true;
  }
  if (EqualsFolded(name, "DOOR.SYS")) {
    kind = DropKind::DoorSys;
    return true;
  }
  if (name.size() == 12 && EqualsFolded(name.substr(0, 7), "DORINFO") &&
      EqualsFolded(name.substr(8), ".DEF")) {
    kind = DropKind::DorInfo;
    return true;
  }
  // By the contents: DOOR.SYS opens with its port, DORINFO1.DEF has it on
  // line 4, DOOR32.SYS opens with a comm type of one digit.
  const std::vector<std::string_view> lines = Lines(text, 4);
  long port = 0;
  if (!lines.empty() && ReadComPort(lines[0], true, port)) {
    kind = DropKind::DoorSys;
    return true;
  }
  if (lines.size() >= 4 && ReadComPort(lines[3], false, port)) {
    kind = DropKind::DorInfo;
    return true;
  }
  long comm = 0;
  if (!lines.empty() && ReadNumber(lines[0], 2, comm)) {
    kind = DropKind::Door32;
    return true;
  }
  return false;
}

namespace {

// The whole text of a drop file; "" and the reason in error when it cannot be had.
bool ReadSmallFile(const std::string& path, std::string& text, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot be read: " + std::string(std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "is not a file";
    return false;
  }
  char buf[4096];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot be read: " + std::string(std::strerror(errno));
      close(fd);
      return false;
    }
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
    if (text.size() > kMaxFileSize) {
      close(fd);
      error = "is too large for a drop file";
      return false;
    }
  }
  close(fd);
  return true;
}

}  // namespace

DoorFileResult ReadDoor32File(const std::string& path) {
  DoorFileResult r;
  std::string text;
  if (!ReadSmallFile(path, text, r.Error)) return r;
  return ParseDoor32(text);
}

DoorFileResult ReadDropFile(const std::string& path) {
  DoorFileResult r;
  std::string text;
  if (!ReadSmallFile(path, text, r.Error)) return r;
  DropKind kind = DropKind::Door32;
  if (!DropKindOf(path, text, kind)) {
    r.Error = "is not a DOOR32.SYS, DOOR.SYS or DORINFO1.DEF";
    return r;
  }
  switch (kind) {
    case DropKind::DoorSys:
      return ParseDoorSys(text);
    case DropKind::DorInfo:
      return ParseDorInfo(text);
    case DropKind::Door32:
      break;
  }
  return ParseDoor32(text);
}

bool DoorHandleUsable(DoorComm comm, int handle, std::string& why) {
  struct stat st {};
  const std::string name = "handle " + std::to_string(handle);
  if (handle < 0 || fcntl(handle, F_GETFD) < 0 || fstat(handle, &st) != 0) {
    why = name + " is not open";
    return false;
  }
  if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
    why = name + " is a file, not a connection";
    return false;
  }
  if (comm == DoorComm::Serial) {
    if (isatty(handle) != 1) {
      why = name + " is not a serial line (a terminal device)";
      return false;
    }
    return true;
  }
  if (!S_ISSOCK(st.st_mode)) {
    why = name + (S_ISFIFO(st.st_mode) ? " is a pipe, not a socket" : " is not a socket");
    return false;
  }
  int type = 0, listening = 0;
  socklen_t len = sizeof type;
  if (getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) {
    why = name + " is not a stream socket (a datagram socket carries no caller)";
    return false;
  }
  len = sizeof listening;
  if (getsockopt(handle, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) == 0 && listening != 0) {
    why = name + " is a listening socket, not a caller's connection";
    return false;
  }
  sockaddr_storage peer{};
  len = sizeof peer;
  if (getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
    why = name + " is a socket with no caller connected";
    return false;
  }
  return true;
}

}  // namespace vora
