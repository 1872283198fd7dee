#include "base/wide_path.h"

#include <windows.h>

#include <cstring>

namespace vora {

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

bool Utf8ToWideInto(const char* text, wchar_t* out, std::size_t size) noexcept {
  if (size == 0) return false;
  const std::size_t length = std::strlen(text);
  if (length == 0) {
    out[0] = L'\0';
    return true;
  }
  if (length >= size) return false;  // UTF-16 never takes more units than UTF-8 bytes
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(length), out,
                                    static_cast<int>(size - 1));
  if (n <= 0) return false;
  out[n] = L'\0';
  return true;
}

}  // namespace vora
