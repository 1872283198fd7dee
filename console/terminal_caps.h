// What a terminal can show, found out before it is taken over: the encoding
// from the locale's codeset, 24-bit colour from COLORTERM, and whether it is
// the Linux console.
#pragma once

namespace vora {

struct TerminalCaps {
  // Cells go out as UTF-8 through the cp437 glyph table; otherwise as cp437 bytes.
  bool Utf8 = true;
  // Colours as 24-bit VGA values; otherwise the 16 ANSI colours.
  bool TrueColor = false;
  // The Linux console: no bright backgrounds (SGR 5 gives them), shift state by ioctl.
  bool LinuxConsole = false;
};

// The capabilities of the terminal on outFd, from the environment (LC_ALL,
// LC_CTYPE, LANG, COLORTERM) and one ioctl. The program's own locale is left as it was.
TerminalCaps DetectTerminalCaps(int outFd);

// The codeset of the environment's LC_CTYPE: 1 UTF-8, 0 another, -1 when the
// locale it names is not installed. The program's own locale is put back.
int LocaleCodesetIsUtf8();

// Whether fd is a terminal; with no argument, standard input and output both.
bool IsTerminalFd(int fd);
bool StdioIsTerminal();

}  // namespace vora
