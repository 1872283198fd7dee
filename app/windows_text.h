// Texts between the program's code-page bytes and the Windows wide-character
// calls, and the system's message text for an error code.
#pragma once

#include <string>

namespace vora {

// A path of the program (bytes in the system's ANSI code page, as the C runtime
// takes them) as UTF-16 for the wide-character calls, and back.
std::wstring WidePath(const std::string& path);
std::string NarrowPath(const std::wstring& path);
// The system's message text for error (FormatMessage, language neutral), at
// most 255 characters, without the line end it comes with.
std::string SystemMessage(unsigned long error);

}  // namespace vora
