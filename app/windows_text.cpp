#include "app/windows_text.h"

#include <windows.h>

#include "base/wide_path.h"

namespace vora {

std::wstring WidePath(const std::string& path) {
  return Utf8ToWide(path);
}

std::string NarrowPath(const std::wstring& path) {
  return WideToUtf8(path);
}

std::string SystemMessage(unsigned long error) {
  // The wide call: the narrow one answers in the process's code page, UTF-8 here.
  wchar_t buffer[512] = {};
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 512, nullptr);
  std::string text = WideToUtf8(std::wstring(buffer, n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(error);
  // At most 255 bytes, never cutting a character in two.
  if (text.size() > 255) {
    std::size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

}  // namespace vora
