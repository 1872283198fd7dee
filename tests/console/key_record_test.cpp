// A Windows console key record turned into the drivers' event.
#include <gtest/gtest.h>

#include "console/drivers/key_record.h"

using namespace vora;

namespace {

struct RecordCase {
  const char* Name;
  char16_t Ch;
  bool Translated;
  uint8_t Byte;
};

TEST(KeyRecord, CharactersBecomeCodePage437Bytes) {
  const RecordCase cases[] = {
      {"letter", u'a', true, 'a'},
      {"none", 0, true, 0},
      {"enter", 13, true, 13},
      {"escape", 27, true, 27},
      {"ctrl_s", 19, true, 19},
      {"delete", 127, true, 127},
      {"e_acute", u'\u00e9', true, 0x82},
      {"full_block", u'\u2588', true, 0xDB},
      {"smiley", u'\u263a', true, 1},
      {"no_break_space", u'\u00a0', true, 0xFF},
      {"euro", u'\u20ac', false, 0},
      {"cjk", u'\u4e2d', false, 0},
  };
  for (const RecordCase& c : cases) {
    InputEvent e;
    EXPECT_EQ(TranslateKeyRecord(true, 0x41, 30, c.Ch, 0, e), c.Translated) << c.Name;
    if (c.Translated) {
      EXPECT_EQ(e.Char, c.Byte) << c.Name;
    }
  }
}

TEST(KeyRecord, KeepsTheOtherFields) {
  InputEvent e;
  ASSERT_TRUE(TranslateKeyRecord(false, 0x26, 72, 0, kEnhancedKey | kLeftCtrlPressed, e));
  EXPECT_EQ(e.Type, InputEventType::Key);
  EXPECT_FALSE(e.KeyDown);
  EXPECT_EQ(e.VirtualKeyCode, 0x26);
  EXPECT_EQ(e.VirtualScanCode, 72);
  EXPECT_EQ(e.ControlKeyState, kEnhancedKey | kLeftCtrlPressed);
}

}  // namespace
