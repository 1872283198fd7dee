// The command line: the switches the magazine knows, read in order.
//
// Switch words are matched whole after folding A to Z to lower case; a word
// that matches none is ignored. A help word stops the reading (the usage text
// follows). The door, idle and character-set switches take their value from
// the next argument or after "=" (--door=PATH, --idle=5), and so do the issue
// switches (--issue DIR, --check-issue DIR).
#pragma once

#include <string>
#include <vector>

namespace vora {

enum class Charset { Detect, Cp437, Utf8 };

struct CommandLine {
  bool Ascii = false;    // --ascii
  bool Silent = false;   // --silent
  bool Music = false;    // --music: music even where the magazine would start silent
  bool Help = false;     // --help, /h, -h, help
  bool Version = false;  // --version, anywhere on the line
  bool Door = false;     // --door PATH
  // The drop file; "-" for a door on standard input and output with no drop file.
  std::string DoorPath;
  // Minutes without a key before the magazine ends; 0 never. -1 until given:
  // the default then depends on the mode (IdleMinutesFor).
  int IdleMinutes = -1;
  Charset Output = Charset::Detect;  // --cp437, --utf8
  std::string IssueDir;              // --issue DIR: the issue is read from that folder
  std::string CheckIssueDir;         // --check-issue DIR: check that issue and end
  // --telnet: the connection speaks telnet (a raw socket handed over by
  // other means than a DOOR32.SYS of comm type 2, which says so itself).
  bool Telnet = false;
  // --log FILE: the call's log line goes to FILE instead of standard error or syslog.
  std::string LogPath;
  std::string Error;  // a switch without its value, or a bad value
};

// The idle limit a door uses unless told otherwise.
constexpr int kDoorIdleMinutes = 10;
// The longest idle limit taken (a week); more is refused as a typing error.
constexpr int kMaxIdleMinutes = 7 * 24 * 60;

// Reads the arguments (without the program's own path).
CommandLine ReadCommandLine(const std::vector<std::string>& args);

// The idle limit in effect: the one given, else the door's default in door
// mode, else none (0).
int IdleMinutesFor(const CommandLine& cl);

// Whether the magazine starts without music: asked for with --silent, or a
// door or a remote (SSH) session where the music would play on the server,
// unless --music asks for it.
bool StartsSilent(const CommandLine& cl, bool sshSession);

// The lines the usage text adds after its own for the switches above.
extern const char* const kMoreUsageLines[8];

}  // namespace vora
