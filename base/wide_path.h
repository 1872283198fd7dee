// Paths on Windows: the program keeps every path and file name as UTF-8 and
// hands it to the wide-character (UTF-16) calls of the system, converted here
// and nowhere else. The ANSI calls would pass through the reader's code page,
// which cannot hold every name (a Cyrillic user folder on a Western system).
#pragma once

#ifdef _WIN32
#include <cstddef>
#include <string>

namespace vora {

// UTF-8 to UTF-16 and back; invalid bytes become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// The same into a caller's buffer of size characters, for the ways out that must
// not allocate (a control event, an exception filter); false when it does not fit.
bool Utf8ToWideInto(const char* text, wchar_t* out, std::size_t size) noexcept;

}  // namespace vora
#endif
