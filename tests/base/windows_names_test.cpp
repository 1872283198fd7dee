// The Windows file-name rules, on every platform.
#include <gtest/gtest.h>

#include <string>

#include "base/windows_names.h"

using namespace vora;

namespace {

struct NameCase {
  std::string Name;
  bool Allowed;
};

TEST(WindowsFileName, Cases) {
  const NameCase cases[] = {
      {"notes.txt", true},
      {"my notes", true},
      {".notes", true},
      {"caf\x82", true},
      {"com10", true},
      {"console", true},
      {"nul_notes", true},
      {"", false},
      {".", false},
      {"..", false},
      {"CON", false},
      {"con", false},
      {"Con.txt", false},
      {"NUL", false},
      {"nul.tar.gz", false},
      {"PRN", false},
      {"AUX", false},
      {"COM1", false},
      {"com9.log", false},
      {"LPT1", false},
      {"lpt9", false},
      {"con .txt", false},
      {"a\\b", false},
      {"a/b", false},
      {"c:x", false},
      {"a*b", false},
      {"a?b", false},
      {"a\"b", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"trailing.", false},
      {"trailing ", false},
      // The console's own names, port 0, and the superscript ports (code page
      // 437 has only the superscript two; the others as UTF-8).
      {"CONIN$", false},
      {"conout$.txt", false},
      {"CONIN", true},
      {"conout$x", true},
      {"COM0", false},
      {"lpt0.txt", false},
      {"COM\xFD", false},
      {"lpt\xFD.log", false},
      {"COM\xC2\xB9", false},
      {"LPT\xC2\xB3", false},
      {"COM\xC2\xB4", true},
      {"COM00", true},
      {"LPT", true},
  };
  for (const NameCase& c : cases) EXPECT_EQ(IsWindowsFileName(c.Name), c.Allowed) << c.Name;
}

}  // namespace
