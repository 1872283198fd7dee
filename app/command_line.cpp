#include "app/command_line.h"

#include "text/strings.h"

namespace vora {

const char* const kMoreUsageLines[8] = {
    "  --door FILE     : run as a bbs door (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF)",
    "                    or - : on stdin/out without a drop file",
    "  --telnet        : the door's connection speaks telnet",
    "  --log FILE      : the door's call log to FILE (else stderr or syslog)",
    "  --idle MINUTES  : leave after so long without a key (door: 10, 0 never)",
    "  --cp437, --utf8 : send code page 437 or utf-8 (else ask; a door: 437)",
    "  --music         : music even in a door or over ssh (it plays on the host)",
    "",
};

namespace {

// Splits "--word=value" into its word and value; has is false without "=".
void SplitValue(const std::string& arg, std::string& word, std::string& value, bool& has) {
  const std::size_t eq = arg.find('=');
  has = eq != std::string::npos && arg.rfind("--", 0) == 0;
  word = has ? arg.substr(0, eq) : arg;
  value = has ? arg.substr(eq + 1) : std::string();
}

bool ReadMinutes(const std::string& text, int& minutes) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxIdleMinutes) return false;
  minutes = v;
  return true;
}

}  // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (const std::string& arg : args) {
    if (LowerStr(ShortStr(arg)) == "--version") cl.Version = true;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string word, value;
    bool hasValue = false;
    SplitValue(args[i], word, value, hasValue);
    word = LowerStr(ShortStr(word));
    // The value of a switch that takes one: after "=", else the next argument.
    auto take = [&](const char* name) -> bool {
      if (hasValue) return true;
      if (i + 1 < args.size()) {
        value = args[++i];
        return true;
      }
      cl.Error = std::string(name) + " needs a value";
      return false;
    };
    if (hasValue && word != "--door" && word != "--idle" && word != "--log" && word != "--issue" &&
        word != "--check-issue") {
      continue;  // "--ascii=x" is no switch
    }
    if (word == "--ascii") {
      cl.Ascii = true;
    } else if (word == "--silent") {
      cl.Silent = true;
    } else if (word == "--music") {
      cl.Music = true;
    } else if (word == "--cp437") {
      cl.Output = Charset::Cp437;
    } else if (word == "--utf8" || word == "--utf-8") {
      cl.Output = Charset::Utf8;
    } else if (word == "--help" || word == "/h" || word == "-h" || word == "help") {
      cl.Help = true;
      return cl;
    } else if (word == "--door") {
      if (!take("--door")) return cl;
      if (value.empty()) {
        cl.Error = "--door needs the path of a drop file, or -";
        return cl;
      }
      cl.Door = true;
      cl.DoorPath = value;
    } else if (word == "--telnet") {
      cl.Telnet = true;
    } else if (word == "--log") {
      if (!take("--log")) return cl;
      if (value.empty()) {
        cl.Error = "--log needs the path of a file";
        return cl;
      }
      cl.LogPath = value;
    } else if (word == "--issue" || word == "--check-issue") {
      if (!take(word == "--issue" ? "--issue" : "--check-issue")) return cl;
      if (value.empty()) {
        cl.Error = word + " needs the folder of an issue (the one holding issue.toml)";
        return cl;
      }
      (word == "--issue" ? cl.IssueDir : cl.CheckIssueDir) = value;
    } else if (word == "--idle") {
      if (!take("--idle")) return cl;
      if (!ReadMinutes(value, cl.IdleMinutes)) {
        cl.Error = "--idle takes a number of minutes from 0 to " + std::to_string(kMaxIdleMinutes);
        return cl;
      }
    }
  }
  return cl;
}

int IdleMinutesFor(const CommandLine& cl) {
  if (cl.IdleMinutes >= 0) return cl.IdleMinutes;
  return cl.Door ? kDoorIdleMinutes : 0;
}

bool StartsSilent(const CommandLine& cl, bool sshSession) {
  if (cl.Silent) return true;
  return (cl.Door || sshSession) && !cl.Music;
}

}  // namespace vora
