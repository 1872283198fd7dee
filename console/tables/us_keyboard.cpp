#include "console/tables/us_keyboard.h"

namespace vora {

const uint8_t kUsLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

UsKey LookUpUsKey(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') {
    return {static_cast<uint16_t>(ch - 'a' + 'A'), kUsLetterScan[ch - 'a'], false};
  }
  if (ch >= 'A' && ch <= 'Z') return {ch, kUsLetterScan[ch - 'A'], true};
  if (ch >= '1' && ch <= '9') return {ch, static_cast<uint16_t>(ch - '1' + 2), false};
  if (ch == '0') return {'0', 11, false};
  static constexpr char kShiftedDigits[] = ")!@#$%^&*(";  // over 0 to 9
  for (int d = 0; d < 10; ++d) {
    if (ch == static_cast<uint8_t>(kShiftedDigits[d])) {
      return {static_cast<uint16_t>('0' + d), static_cast<uint16_t>(d == 0 ? 11 : d + 1), true};
    }
  }
  struct Punct {
    char Plain, Shifted;
    uint16_t Vk, Scan;
  };
  static constexpr Punct kPunct[] = {
      {'-', '_', 0xBD, 12}, {'=', '+', 0xBB, 13},  {'[', '{', 0xDB, 26}, {']', '}', 0xDD, 27},
      {';', ':', 0xBA, 39}, {'\'', '"', 0xDE, 40}, {'`', '~', 0xC0, 41}, {'\\', '|', 0xDC, 43},
      {',', '<', 0xBC, 51}, {'.', '>', 0xBE, 52},  {'/', '?', 0xBF, 53},
  };
  for (const Punct& p : kPunct) {
    if (ch == static_cast<uint8_t>(p.Plain)) return {p.Vk, p.Scan, false};
    if (ch == static_cast<uint8_t>(p.Shifted)) return {p.Vk, p.Scan, true};
  }
  if (ch == ' ') return {0x20, 57, false};
  return {};
}

}  // namespace vora
