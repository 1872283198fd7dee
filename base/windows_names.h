// The rules Windows sets for a file name, checked on every platform so that a
// name a reader types means the same file wherever the magazine runs.
#pragma once

#include <string>

namespace vora {

// False for names Windows cannot give a file of their own: the reserved device
// names CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 and
// the ports with a superscript digit (COM¹, COM², COM³, LPT¹ ... in code page
// 437 or UTF-8) in any case, also with an extension ("nul.txt") or trailing
// blanks; names with one of \ / : * ? " < > |
// or a control character; names that end in a dot or a blank. The empty name
// too. "." and ".." are folders, not file names, so false as well.
bool IsWindowsFileName(const std::string& name);

}  // namespace vora
