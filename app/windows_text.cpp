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
  char buffer[256] = {};
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof buffer, nullptr);
  std::string text(buffer, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "error " + std::to_string(error);
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace vora
