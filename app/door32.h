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
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vora {

enum class DoorComm : uint8_t { Local = 0, Serial = 1, Telnet = 2 };
enum class DoorEmulation : uint8_t { Ascii = 0, Ansi = 1, Avatar = 2, Rip = 3, MaxGraphics = 4 };

struct DoorInfo {
  DoorComm Comm = DoorComm::Local;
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

// Reads the text of a drop file.
DoorFileResult ParseDoor32(std::string_view text);

// Reads the drop file at path; a file that cannot be read, is not a regular
// file or is larger than any drop file (64 KiB) is refused.
DoorFileResult ReadDoor32File(const std::string& path);

// For the connection named by a drop file that is not Local: whether handle is
// an open descriptor of this process fit for the comm type (a socket for
// telnet; for serial anything open that is not a directory). why says what is
// wrong when it is not.
bool DoorHandleUsable(DoorComm comm, int handle, std::string& why);

}  // namespace vora
