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
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$") {
    return true;
  }
  if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  // A port's number: a digit 0 to 9, or a superscript one, two or three, as the
  // reader typed it (code page 437 has only the two: 0xFD) or in UTF-8.
  const std::string number = stem.substr(3);
  if (number.size() == 1) {
    return (number[0] >= '0' && number[0] <= '9') || static_cast<uint8_t>(number[0]) == 0xFD;
  }
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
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
