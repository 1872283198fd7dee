// Texts between the program's UTF-8 paths and the Windows wide-character calls,
// and the system's message text for an error code.
#pragma once

#include <string>

namespace vora {

// A path of the program (UTF-8, as every path is held on Windows) as UTF-16 for
// the wide-character calls, and back.
std::wstring WidePath(const std::string& path);
std::string NarrowPath(const std::wstring& path);
// The system's message text for error (FormatMessage, language neutral) in
// UTF-8, at most 255 bytes, without the line end it comes with.
std::string SystemMessage(unsigned long error);

}  // namespace vora
