#include "base/windows_names.h"

#include <cstdint>
#include <cstring>

namespace vora {

namespace {

bool IsReservedDevice(std::string stem) {
  // The device name is what comes before the first dot, blanks at its end ignored.
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& ch : stem) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0)) {
    return stem[3] >= '1' && stem[3] <= '9';
  }
  return false;
}

}  // namespace

bool IsWindowsFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char ch : name) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 32 || b == 127 || std::strchr("\\/:*?\"<>|", ch) != nullptr) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsReservedDevice(name.substr(0, name.find('.')));
}

}  // namespace vora
