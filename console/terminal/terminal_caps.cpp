#include "console/terminal/terminal_caps.h"

#include <langinfo.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef __linux__
#include <linux/tiocl.h>
#endif

namespace vora {

namespace {

bool EnvSaysUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    return strcasestr(v, "UTF-8") != nullptr || strcasestr(v, "utf8") != nullptr;
  }
  return false;
}

}  // namespace

ColourDepth ColoursFromEnvironment(const char* term, const char* colorterm) {
  if (colorterm != nullptr &&
      (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0)) {
    return ColourDepth::Direct;
  }
  // The terminfo names of the family end in "-256color" (rxvt-unicode-256color,
  // putty-256color, ...); some terminals give "256colour" or a plain "256color".
  if (term != nullptr && strcasestr(term, "256col") != nullptr) return ColourDepth::Indexed256;
  return ColourDepth::Ansi16;
}

bool IsTerminalFd(int fd) {
  return isatty(fd) == 1;
}

bool StdioIsTerminal() {
  return IsTerminalFd(STDIN_FILENO) && IsTerminalFd(STDOUT_FILENO);
}

int LocaleCodesetIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  int utf8 = -1;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr &&
                   (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0)
               ? 1
               : 0;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

TerminalCaps DetectTerminalCaps(int outFd) {
  TerminalCaps c;
  const int codeset = LocaleCodesetIsUtf8();
  // A locale named but not installed: go by its name.
  c.Utf8 = codeset < 0 ? EnvSaysUtf8() : codeset == 1;

  const ColourDepth depth = ColoursFromEnvironment(std::getenv("TERM"), std::getenv("COLORTERM"));
  c.TrueColor = depth == ColourDepth::Direct;
  c.Colours256 = depth == ColourDepth::Indexed256;

#ifdef __linux__
  char arg = TIOCL_GETSHIFTSTATE;
  c.LinuxConsole = ioctl(outFd, TIOCLINUX, &arg) == 0;
#else
  (void)outFd;
#endif
  return c;
}

}  // namespace vora
