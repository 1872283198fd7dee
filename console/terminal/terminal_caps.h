// What a terminal can show, found out before it is taken over: the encoding
// from the locale's codeset, the colours from COLORTERM and TERM, and whether
// it is the Linux console.
#pragma once

namespace vora {

struct TerminalCaps {
  // Cells go out as UTF-8 through the cp437 glyph table; otherwise as cp437 bytes.
  bool Utf8 = true;
  // Colours as 24-bit VGA values.
  bool TrueColor = false;
  // The terminal has the 256 indexed colours (below TrueColor, above the 16).
  bool Colours256 = false;
  // The Linux console: no bright backgrounds (SGR 5 gives them), shift state by ioctl.
  bool LinuxConsole = false;
};

enum class ColourDepth { Ansi16, Indexed256, Direct };

// What TERM and COLORTERM (either may be null) say of the colours: 24-bit for
// COLORTERM truecolor or 24bit, 256 for a TERM of the 256-colour family
// (xterm-256color, tmux-256color, screen-256color, ...), else the 16.
ColourDepth ColoursFromEnvironment(const char* term, const char* colorterm);

// The capabilities of the terminal on outFd, from the environment (LC_ALL,
// LC_CTYPE, LANG, TERM, COLORTERM) and one ioctl. The program's own locale is left as it was.
TerminalCaps DetectTerminalCaps(int outFd);

// The codeset of the environment's LC_CTYPE: 1 UTF-8, 0 another, -1 when the
// locale it names is not installed. The program's own locale is put back.
int LocaleCodesetIsUtf8();

// Whether fd is a terminal; with no argument, standard input and output both.
bool IsTerminalFd(int fd);
bool StdioIsTerminal();

}  // namespace vora
