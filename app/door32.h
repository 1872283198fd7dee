// The DOOR32.SYS drop file a bulletin-board system writes before it starts a
// door: eleven lines of text, one field each, CR LF (or LF) between them.
//
//   1 comm type: 0 local, 1 serial, 2 telnet     7 the caller's alias (handle)
//   2 the comm or socket handle                   8 security level
//   3 baud rate                                   9 time left, in minutes
//   4 the BBS's name (and version)               10 emulation: 0 ASCII, 1 ANSI,
//   5 the caller's user record number                2 Avatar, 3 RIP, 4 MaxGraphics
//   6 the caller's real name                     11 node number
//
// Lines after the eleventh are ignored; a file with fewer, or with a field
// that does not read as its kind, is refused with the line and the reason.
//
// Beside it the two older drop files, read as strictly:
//
// DOOR.SYS, the 52-line form: 1 the comm port ("COM1:", "COM0:" local),
// 2 baud rate, 4 node, 10 the caller's full name, 15 security level, 19 minutes
// left, 20 graphics ("GR" ANSI, "NG" none, "RIP", "7E" seven-bit), 26 user
// record number, 36 the caller's alias; the other lines are not used but must
// be there and hold no control characters.
//
// DORINFO1.DEF (also DORINFOn.DEF), 13 lines: 1 BBS name, 2 and 3 the sysop's
// first and last name, 4 the comm port ("COM1", "COM0" local), 5 the line's
// settings ("115200 BAUD,N,8,1"), 6 reserved, 7 and 8 the caller's first and
// last name (the alias), 9 the caller's town, 10 graphics (0 none, 1 or 2
// ANSI), 11 security level, 12 minutes left, 13 the last (-1, 0 or 1).
//
// Neither names a handle: a door started from one runs on standard input and
// output, as BBSes on POSIX systems start such doors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vora {

enum class DoorComm : uint8_t { Local = 0, Serial = 1, Telnet = 2 };
enum class DoorEmulation : uint8_t { Ascii = 0, Ansi = 1, Avatar = 2, Rip = 3, MaxGraphics = 4 };
enum class DropKind : uint8_t { Door32, DoorSys, DorInfo };

struct DoorInfo {
  DropKind Kind = DropKind::Door32;
  DoorComm Comm = DoorComm::Local;
  // The caller is on standard input and output (every comm type of DOOR.SYS
  // and DORINFO1.DEF); otherwise on Handle where Comm is not Local.
  bool OnStandardStreams = false;
  int Handle = -1;  // the file descriptor of the caller's connection (not for Local)
  long Baud = 0;
  std::string BbsName;
  long UserRecord = 0;
  std::string RealName;
  std::string Alias;
  long Security = 0;
  long MinutesLeft = 0;
  DoorEmulation Emulation = DoorEmulation::Ansi;
  long Node = 0;

  // Every emulation but ASCII understands the ANSI screens (Avatar, RIP and
  // MaxGraphics terminals all take ANSI as well).
  bool WantsAscii() const { return Emulation == DoorEmulation::Ascii; }
};

struct DoorFileResult {
  bool Ok = false;
  DoorInfo Info;
  std::string Error;  // when not Ok: what is wrong, naming the line
};

// Reads the text of a drop file of each kind.
DoorFileResult ParseDoor32(std::string_view text);
DoorFileResult ParseDoorSys(std::string_view text);
DoorFileResult ParseDorInfo(std::string_view text);

// The kind of drop file at path: by its name (DOOR32.SYS, DOOR.SYS,
// DORINFOn.DEF, any case), else by what the text looks like. False when
// neither tells.
bool DropKindOf(const std::string& path, std::string_view text, DropKind& kind);

// Reads the drop file at path, of the kind its name or its contents say; a
// file that cannot be read, is not a regular file or is larger than any drop
// file (64 KiB) is refused.
DoorFileResult ReadDropFile(const std::string& path);
// Reads the file at path as a DOOR32.SYS, whatever its name.
DoorFileResult ReadDoor32File(const std::string& path);

// For the connection named by a drop file that is not Local: whether handle is
// an open descriptor of this process fit for the comm type: a connected
// stream socket for telnet (not a listening socket, not a datagram socket,
// not a pipe), a terminal line for serial. why says what is wrong when it is not.
bool DoorHandleUsable(DoorComm comm, int handle, std::string& why);

}  // namespace vora
