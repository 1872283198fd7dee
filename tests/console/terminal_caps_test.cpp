// What TERM and COLORTERM say of a terminal's colours.
#include "console/terminal/terminal_caps.h"

#include <gtest/gtest.h>

using namespace vora;

namespace {

TEST(TerminalCaps, ColoursFromTermAndColorterm) {
  struct Row {
    const char* Term;
    const char* Colorterm;
    ColourDepth Expected;
  };
  const Row rows[] = {
      {"xterm-256color", nullptr, ColourDepth::Indexed256},
      {"tmux-256color", "", ColourDepth::Indexed256},
      {"screen-256color", nullptr, ColourDepth::Indexed256},
      {"rxvt-unicode-256color", nullptr, ColourDepth::Indexed256},
      {"XTERM-256COLOR", nullptr, ColourDepth::Indexed256},
      {"xterm-256color", "truecolor", ColourDepth::Direct},
      {"xterm", "24bit", ColourDepth::Direct},
      {nullptr, "TrueColor", ColourDepth::Direct},
      {"xterm-256color", "yes", ColourDepth::Indexed256},  // not a depth
      {"xterm", nullptr, ColourDepth::Ansi16},
      {"xterm-color", nullptr, ColourDepth::Ansi16},
      {"vt100", nullptr, ColourDepth::Ansi16},
      {"linux", nullptr, ColourDepth::Ansi16},
      {"ansi", nullptr, ColourDepth::Ansi16},
      {"", "", ColourDepth::Ansi16},
      {nullptr, nullptr, ColourDepth::Ansi16},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ColoursFromEnvironment(r.Term, r.Colorterm), r.Expected)
        << (r.Term ? r.Term : "(none)") << " / " << (r.Colorterm ? r.Colorterm : "(none)");
  }
}

}  // namespace
