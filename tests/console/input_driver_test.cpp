#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "console/drivers/m_Input.h"
#include "tests/support/screen_fixture.h"

using namespace vora;

namespace {

using MemoryConsoleTest = DeviceTest;

class InputTest : public MemoryConsoleTest {
 protected:
  InputTest() : kb(std::make_unique<TInput>()) {}

  // Every key byte the queued events give, until the script runs out.
  std::vector<uint8_t> Drain() {
    std::vector<uint8_t> out;
    while (kb->KeyPressed()) out.push_back(kb->ReadKey());
    return out;
  }

  void PushRelease(uint16_t vk, uint16_t scan = 0, uint32_t state = 0) {
    InputEvent ev;
    ev.KeyDown = false;
    ev.VirtualKeyCode = vk;
    ev.VirtualScanCode = scan;
    ev.ControlKeyState = state;
    dev.PushEvent(ev);
  }

  std::unique_ptr<TInput> kb;
};

struct ScanCase {
  uint16_t scan;
  uint32_t state;
  uint8_t want;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  *os << "scan " << c.scan << " state " << c.state;
}

class TranslateScanTest : public InputTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(TranslateScanTest, FirstModifierGroupWins) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(kb->TranslateScan(c.scan, c.state, 0), c.want)
      << "scan " << c.scan << " state " << c.state;
  EXPECT_FALSE(kb->AltNumActive);  // only keypad digits start an Alt code
}

constexpr uint32_t kShift = kShiftPressed, kCtrl = kLeftCtrlPressed, kAlt = kLeftAltPressed;

INSTANTIATE_TEST_SUITE_P(
    Table, TranslateScanTest,
    ::testing::Values(
        // Function keys in every group.
        ScanCase{59, 0, 59}, ScanCase{59, kShift, 84}, ScanCase{68, kCtrl, 103},
        ScanCase{68, kAlt, 113}, ScanCase{87, 0, 133}, ScanCase{88, 0, 134},
        ScanCase{87, kShift, 135}, ScanCase{88, kCtrl, 138}, ScanCase{88, kAlt, 140},
        // Digit row only changes with Alt.
        ScanCase{2, kAlt, 120}, ScanCase{13, kAlt, 131}, ScanCase{2, kCtrl, 2},
        // Special keys.
        ScanCase{15, kCtrl, 148}, ScanCase{15, kAlt, 15}, ScanCase{28, kAlt, 166},
        ScanCase{28, kCtrl, 28}, ScanCase{53, kCtrl, 149}, ScanCase{53, kAlt, 164},
        ScanCase{55, kCtrl, 150}, ScanCase{55, kAlt, 55},
        // Cursor block: the Ctrl table, Alt + 80 except keypad minus, 5 and plus.
        ScanCase{71, kCtrl, 119}, ScanCase{72, kCtrl, 141}, ScanCase{73, kCtrl, 132},
        ScanCase{74, kCtrl, 142}, ScanCase{76, kCtrl, 143}, ScanCase{83, kCtrl, 147},
        ScanCase{71, kAlt, 151}, ScanCase{74, kAlt, 74}, ScanCase{76, kAlt, 76},
        ScanCase{76, 0, 76}, ScanCase{76, kShift, 76}, ScanCase{78, 0, 78},
        ScanCase{78, kShift, 78}, ScanCase{78, kCtrl, 78}, ScanCase{78, kAlt, 78},
        ScanCase{81, kAlt, 161}, ScanCase{83, kAlt, 163},
        // Either Alt, either Ctrl; Alt before Ctrl before Shift.
        ScanCase{72, kRightAltPressed, 152}, ScanCase{72, kRightCtrlPressed, 141},
        ScanCase{59, kAlt | kCtrl | kShift, 104}, ScanCase{59, kCtrl | kShift, 94},
        // Other scan codes pass; the result is the low byte.
        ScanCase{45, kAlt, 45}, ScanCase{300, 0, 44}));

TEST_F(InputTest, CreateSetsRawModeAndEmptyRing) {
  EXPECT_EQ(dev.InputMode, 0u);
  EXPECT_EQ(kb->ReadPos, 0);
  EXPECT_EQ(kb->WritePos, 0);
  EXPECT_FALSE(kb->KeyPressed());
}

TEST_F(InputTest, CommonKeys) {
  dev.PushExtended(72, 38, kEnhancedKey);  // Up
  dev.PushExtended(59, 112);               // F1
  dev.PushExtended(59, 112, kShiftPressed);
  dev.PushExtended(87, 122);  // F11
  dev.PushChar('x', kLeftAltPressed);
  dev.PushChar(13, kLeftAltPressed);  // Alt+Enter is still Enter
  InputEvent kpEnter;
  kpEnter.Char = 13;
  kpEnter.VirtualKeyCode = 13;
  kpEnter.VirtualScanCode = 28;
  kpEnter.ControlKeyState = kEnhancedKey;
  dev.PushEvent(kpEnter);
  InputEvent kpSlash;  // an enhanced key with a character gives its code
  kpSlash.Char = '/';
  kpSlash.VirtualKeyCode = 111;
  kpSlash.VirtualScanCode = 53;
  kpSlash.ControlKeyState = kEnhancedKey;
  dev.PushEvent(kpSlash);
  dev.PushChar(27);
  dev.PushChar(19);  // Ctrl+S
  dev.PushChar('A');
  EXPECT_EQ(Drain(),
            (std::vector<uint8_t>{0, 72, 0, 59, 0, 84, 0, 133, 0, 45, 13, 13, 0, 53, 27, 19, 'A'}));
}

TEST_F(InputTest, AltGrGivesItsCharacterButRightAltAloneDoesNot) {
  dev.PushChar('@', kRightAltPressed | kLeftCtrlPressed);
  dev.PushChar('q', kRightAltPressed);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{'@', 0, 16}));
}

TEST_F(InputTest, DroppedEvents) {
  dev.PushExtended(42, 16, kShiftPressed);  // Shift press
  PushRelease(16, 42);                      // and release
  for (int vk : {17, 20, 144, 145}) dev.PushExtended(0, static_cast<uint16_t>(vk));
  PushRelease('A', 30);  // a release other than Alt's
  PushRelease(18, 56);   // an Alt release with no code typed
  InputEvent mouse;
  mouse.Type = InputEventType::Mouse;
  dev.PushEvent(mouse);
  InputEvent focus;
  focus.Type = InputEventType::Focus;
  dev.PushEvent(focus);
  const uint64_t before = dev.Clock;
  EXPECT_FALSE(kb->KeyPressed());
  EXPECT_EQ(dev.QueuedEvents(), 0u);
  EXPECT_LE(dev.Clock - before, 1u);  // at most the 1 ms wait
  EXPECT_THROW(kb->ReadKey(), InputExhausted);
}

TEST_F(InputTest, KeyAfterDroppedEventsIsFound) {
  InputEvent mouse;
  mouse.Type = InputEventType::Mouse;
  dev.PushEvent(mouse);
  PushRelease('B', 48);
  dev.PushChar('k');
  EXPECT_TRUE(kb->KeyPressed());
  EXPECT_EQ(kb->ReadKey(), 'k');
}

struct AltNumCase {
  const char* digits;
  std::vector<uint8_t> want;
  bool activeAfter;
};

void PrintTo(const AltNumCase& c, std::ostream* os) {
  *os << "digits " << c.digits;
}

class AltKeypadTest : public InputTest, public ::testing::WithParamInterface<AltNumCase> {};

// Keypad digits with Num Lock on: virtual keys 96 to 105 and these scan codes.
constexpr uint16_t kKeypadScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};

TEST_P(AltKeypadTest, AltReleaseDeliversTheTypedCode) {
  const AltNumCase& c = GetParam();
  dev.PushExtended(56, 18, kLeftAltPressed);  // Alt press: dropped
  for (const char* p = c.digits; *p; ++p) {
    const int d = *p - '0';
    dev.PushExtended(kKeypadScan[d], static_cast<uint16_t>(96 + d), kLeftAltPressed);
    PushRelease(static_cast<uint16_t>(96 + d), kKeypadScan[d], kLeftAltPressed);
  }
  PushRelease(18, 56);
  EXPECT_EQ(Drain(), c.want) << c.digits;
  EXPECT_EQ(kb->AltNumActive, c.activeAfter) << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, AltKeypadTest,
    ::testing::Values(AltNumCase{"65", {0, 157, 0, 76, 65}, false},
                      AltNumCase{"300", {0, 161, 0, 162, 0, 162, 44}, false},
                      AltNumCase{"0", {0, 162}, true},  // code 0 is never delivered
                      AltNumCase{"256", {0, 160, 0, 76, 0, 157}, true}));  // 256 mod 256

// Alt with a leading 0 reads the code in the ANSI code page (Windows-1252 here,
// where the console does not compose the character itself); without it, in code
// page 437. A code whose character code page 437 lacks gives no key at all.
struct AltCodePageCase {
  const char* digits;
  std::vector<uint8_t> want;
};

void PrintTo(const AltCodePageCase& c, std::ostream* os) {
  *os << "digits " << c.digits;
}

class AltCodePageTest : public InputTest, public ::testing::WithParamInterface<AltCodePageCase> {};

TEST_P(AltCodePageTest, LeadingZeroChoosesTheAnsiCodePage) {
  const AltCodePageCase& c = GetParam();
  for (const char* p = c.digits; *p; ++p) {
    const int d = *p - '0';
    dev.PushExtended(kKeypadScan[d], static_cast<uint16_t>(96 + d), kLeftAltPressed);
  }
  PushRelease(18, 56);
  std::vector<uint8_t> got = Drain();
  // The extended codes of the keypad digits themselves come first; the
  // character, if any, last.
  const std::size_t digits = std::char_traits<char>::length(c.digits);
  ASSERT_GE(got.size(), 2 * digits) << c.digits;
  got.erase(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(2 * digits));
  EXPECT_EQ(got, c.want) << c.digits;
  EXPECT_FALSE(kb->AltNumActive) << c.digits;
  EXPECT_FALSE(kb->AltNumAnsi) << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, AltCodePageTest,
    ::testing::Values(AltCodePageCase{"0233", {130}},   // é: 233 in 1252, 130 in 437
                      AltCodePageCase{"233", {233}},    // Θ: 437's own 233
                      AltCodePageCase{"0065", {65}},    // ASCII is the same in both
                      AltCodePageCase{"0241", {164}},   // ñ
                      AltCodePageCase{"0128", {}},      // €: not in code page 437
                      AltCodePageCase{"0129", {}},      // no character in 1252
                      AltCodePageCase{"0214", {153}},   // Ö
                      AltCodePageCase{"130", {130}}));  // é as 437's own code

TEST_F(InputTest, TheConsolesOwnComposedCharacterWins) {
  // A console that composes Alt codes itself sends the character with the Alt
  // release: that one is taken, whatever the digits were.
  for (int d : {0, 2, 3, 3}) {
    dev.PushExtended(kKeypadScan[d], static_cast<uint16_t>(96 + d), kLeftAltPressed);
  }
  InputEvent release;
  release.KeyDown = false;
  release.VirtualKeyCode = 18;
  release.VirtualScanCode = 56;
  release.Char = 0x9F;  // what a console on another ANSI code page composed
  dev.PushEvent(release);
  const std::vector<uint8_t> got = Drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), 0x9F);
}

TEST_F(InputTest, CodeZeroStaysActiveUntilALaterCode) {
  for (int d : {0, 6, 6}) {
    dev.PushExtended(kKeypadScan[d], static_cast<uint16_t>(96 + d), kLeftAltPressed);
    if (d == 0) PushRelease(18, 56);
  }
  PushRelease(18, 56);
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{0, 162, 0, 157, 0, 157, 66}));
  EXPECT_FALSE(kb->AltNumActive);
  EXPECT_EQ(kb->AltNumCode, 0);
}

TEST_F(InputTest, ExtendedCodeFollowsItsZeroAtOnce) {
  dev.PushExtended(80, 40, kEnhancedKey);
  EXPECT_EQ(kb->ReadKey(), 0);
  ASSERT_EQ(dev.QueuedEvents(), 0u);
  EXPECT_EQ(kb->ReadKey(), 80);  // would throw if it had to wait for the console
}

TEST_F(InputTest, RingWrapsPast64WithoutLoss) {
  for (int i = 0; i < 150; ++i) {
    dev.PushChar(static_cast<uint8_t>('a' + i % 26));
    ASSERT_EQ(kb->ReadKey(), 'a' + i % 26) << i;
    ASSERT_GE(kb->ReadPos, 1);
    ASSERT_LE(kb->ReadPos, 64);
  }
  EXPECT_EQ(kb->ReadPos, 150 - 128);
  EXPECT_EQ(kb->WritePos, 150 - 128);
  // Two-byte keys straddling the wrap keep their order.
  while (kb->WritePos != 63) {
    kb->PushKey(1);
    kb->ReadKey();
  }
  dev.PushExtended(81, 34);
  dev.PushChar('z');
  EXPECT_EQ(Drain(), (std::vector<uint8_t>{0, 81, 'z'}));
  EXPECT_EQ(kb->WritePos, 2);
}

TEST_F(InputTest, WaitForKeyTimesOutOnTheVirtualClock) {
  EXPECT_FALSE(kb->WaitForKey(60));
  EXPECT_EQ(dev.Clock, 60u);
  dev.PushChar('a');
  EXPECT_TRUE(kb->WaitForKey(60));
  EXPECT_EQ(dev.Clock, 60u);
  EXPECT_EQ(kb->ReadKey(), 'a');
}

TEST_F(InputTest, KeyboardObjectsShareTheConsoleQueue) {
  dev.PushText("ab");
  {
    TInput other;
    EXPECT_EQ(other.ReadKey(), 'a');
  }
  EXPECT_EQ(kb->ReadKey(), 'b');
}

}  // namespace
