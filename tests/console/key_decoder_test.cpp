// The key decoder: terminal byte sequences in, console key events out, and the
// key bytes the keyboard driver makes of those events.
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/drivers/m_Input.h"

using namespace vora;

namespace {

// A console whose input is a key decoder and whose output goes nowhere, so the
// real keyboard driver can turn decoded events into key bytes.
class DecoderConsole : public ConsoleDevice {
 public:
  explicit DecoderConsole(KeyDecoder& decoder) : decoder_(decoder) {}
  int BufferHeight() override { return 25; }
  void SetBufferSize(int, int) override {}
  void SetWindow(const ConsoleRect&) override {}
  void SetCursorInfo(int, bool) override {}
  void SetCursorPosition(int, int) override {}
  void WriteCells(const ScreenCell*, int, int, const ConsoleRect&) override {}
  void FillAttribute(uint8_t, int, int, int) override {}
  void FillCharacter(uint8_t, int, int, int) override {}
  void ScrollRect(const ConsoleRect&, const ConsoleRect&, int, int, ScreenCell) override {}
  uint8_t ReadAttribute(int, int) override { return 0; }
  void SetInputMode(uint32_t) override {}
  bool WaitInput(uint32_t) override { return decoder_.EventCount() > 0; }
  bool ReadInputEvent(InputEvent& event) override { return decoder_.Next(event); }
  uint32_t PendingEvents() override { return static_cast<uint32_t>(decoder_.EventCount()); }
  void Sleep(uint32_t) override {}
  uint64_t TickCount() override { return 0; }

 private:
  KeyDecoder& decoder_;
};

// Every key byte the driver gives for the events the decoder holds.
std::vector<int> DriverKeys(KeyDecoder& decoder) {
  DecoderConsole console(decoder);
  SetConsoleDevice(&console);
  std::vector<int> keys;
  {
    TInput keyboard;
    while (keyboard.KeyPressed()) keys.push_back(keyboard.ReadKey());
  }
  SetConsoleDevice(nullptr);
  return keys;
}

std::vector<InputEvent> DrainEvents(KeyDecoder& decoder) {
  std::vector<InputEvent> events;
  InputEvent ev;
  while (decoder.Next(ev)) events.push_back(ev);
  return events;
}

constexpr uint32_t S = kShiftPressed;
constexpr uint32_t A = kLeftAltPressed;
constexpr uint32_t C = kLeftCtrlPressed;
constexpr uint32_t E = kEnhancedKey;

struct Ev {
  uint16_t Vk;
  uint16_t Scan;
  uint8_t Char;
  uint32_t State;
};

enum class Family { Xterm, Rxvt, Linux, Kitty, Plain, Cp437Locale };

struct Case {
  const char* Name;
  Family Terminal;
  std::string Bytes;
  std::vector<int> Keys;    // key bytes through the driver
  std::optional<Ev> Event;  // the one event expected, where the case pins it down
  uint32_t Held = 0;        // the Linux console's shift state
};

KeyDecoderOptions OptionsFor(Family f) {
  KeyDecoderOptions o;
  o.LinuxConsole = f == Family::Linux;
  o.Utf8 = f != Family::Cp437Locale;
  return o;
}

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.Name;
}

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, DecodesToEventAndDriverKeys) {
  const Case& c = GetParam();
  KeyDecoder decoder(OptionsFor(c.Terminal));
  decoder.Feed(c.Bytes, 1000, c.Held);
  // A complete key never waits for the escape timeout.
  EXPECT_FALSE(decoder.HasPartial());
  if (c.Event) {
    KeyDecoder copy(OptionsFor(c.Terminal));
    copy.Feed(c.Bytes, 1000, c.Held);
    const std::vector<InputEvent> events = DrainEvents(copy);
    ASSERT_EQ(events.size(), 1u);
    const InputEvent& ev = events[0];
    EXPECT_EQ(ev.Type, InputEventType::Key);
    EXPECT_TRUE(ev.KeyDown);
    EXPECT_EQ(ev.VirtualKeyCode, c.Event->Vk);
    EXPECT_EQ(ev.VirtualScanCode, c.Event->Scan);
    EXPECT_EQ(ev.Char, c.Event->Char);
    EXPECT_EQ(ev.ControlKeyState, c.Event->State);
  }
  EXPECT_EQ(DriverKeys(decoder), c.Keys);

  // Byte by byte, each piece a read of its own, the keys are the same.
  KeyDecoder slow(OptionsFor(c.Terminal));
  for (char byte : c.Bytes) slow.Feed(std::string_view(&byte, 1), 1000, c.Held);
  EXPECT_FALSE(slow.HasPartial());
  EXPECT_EQ(DriverKeys(slow), c.Keys) << "fed byte by byte";
}

// clang-format off
const Case kCases[] = {
    // xterm, VTE, kitty legacy, tmux, screen: cursor block and function keys
    {"Up", Family::Xterm, "\x1b[A", {0, 72}, Ev{0x26, 72, 0, E}},
    {"UpAppCursor", Family::Xterm, "\x1bOA", {0, 72}, Ev{0x26, 72, 0, 0}},
    {"Down", Family::Xterm, "\x1b[B", {0, 80}, Ev{0x28, 80, 0, E}},
    {"Right", Family::Xterm, "\x1b[C", {0, 77}, Ev{0x27, 77, 0, E}},
    {"Left", Family::Xterm, "\x1b[D", {0, 75}, Ev{0x25, 75, 0, E}},
    {"Home", Family::Xterm, "\x1b[H", {0, 71}, Ev{0x24, 71, 0, E}},
    {"End", Family::Xterm, "\x1b[F", {0, 79}, Ev{0x23, 79, 0, E}},
    {"HomeSS3", Family::Xterm, "\x1bOH", {0, 71}, Ev{0x24, 71, 0, 0}},
    {"HomeTilde", Family::Xterm, "\x1b[1~", {0, 71}, Ev{0x24, 71, 0, E}},
    {"EndTilde", Family::Xterm, "\x1b[4~", {0, 79}, Ev{0x23, 79, 0, E}},
    {"Ins", Family::Xterm, "\x1b[2~", {0, 82}, Ev{0x2D, 82, 0, E}},
    {"Del", Family::Xterm, "\x1b[3~", {0, 83}, Ev{0x2E, 83, 0, E}},
    {"PgUp", Family::Xterm, "\x1b[5~", {0, 73}, Ev{0x21, 73, 0, E}},
    {"PgDn", Family::Xterm, "\x1b[6~", {0, 81}, Ev{0x22, 81, 0, E}},
    {"Keypad5", Family::Xterm, "\x1b[E", {0, 76}, Ev{0x0C, 76, 0, 0}},
    {"F1", Family::Xterm, "\x1bOP", {0, 59}, Ev{0x70, 59, 0, 0}},
    {"F4", Family::Xterm, "\x1bOS", {0, 62}, Ev{0x73, 62, 0, 0}},
    {"F5", Family::Xterm, "\x1b[15~", {0, 63}, Ev{0x74, 63, 0, 0}},
    {"F6", Family::Xterm, "\x1b[17~", {0, 64}, Ev{0x75, 64, 0, 0}},
    {"F10", Family::Xterm, "\x1b[21~", {0, 68}, Ev{0x79, 68, 0, 0}},
    {"F11", Family::Xterm, "\x1b[23~", {0, 133}, Ev{0x7A, 87, 0, 0}},
    {"F12", Family::Xterm, "\x1b[24~", {0, 134}, Ev{0x7B, 88, 0, 0}},
    {"ShiftF1", Family::Xterm, "\x1b[1;2P", {0, 84}, Ev{0x70, 59, 0, S}},
    {"ShiftF3NotReport", Family::Xterm, "\x1b[1;2R", {0, 86}, Ev{0x72, 61, 0, S}},
    {"CtrlF10", Family::Xterm, "\x1b[21;5~", {0, 103}, Ev{0x79, 68, 0, C}},
    {"AltF12", Family::Xterm, "\x1b[24;3~", {0, 140}, Ev{0x7B, 88, 0, A}},
    {"ShiftF12", Family::Xterm, "\x1b[24;2~", {0, 136}, Ev{0x7B, 88, 0, S}},
    {"CtrlLeft", Family::Xterm, "\x1b[1;5D", {0, 115}, Ev{0x25, 75, 0, C | E}},
    {"AltUp", Family::Xterm, "\x1b[1;3A", {0, 152}, Ev{0x26, 72, 0, A | E}},
    {"MetaUpIsAlt", Family::Xterm, "\x1b[1;9A", {0, 152}, Ev{0x26, 72, 0, A | E}},
    {"CtrlHome", Family::Xterm, "\x1b[1;5H", {0, 119}, Ev{0x24, 71, 0, C | E}},
    {"CtrlShiftEnd", Family::Xterm, "\x1b[1;6F", {0, 117}, Ev{0x23, 79, 0, C | S | E}},
    {"CtrlDel", Family::Xterm, "\x1b[3;5~", {0, 147}, Ev{0x2E, 83, 0, C | E}},
    {"OldKonsoleShiftF1", Family::Xterm, "\x1bO2P", {0, 84}, Ev{0x70, 59, 0, S}},
    {"ShiftTab", Family::Xterm, "\x1b[Z", {9}, Ev{0x09, 15, 9, S}},
    {"KeypadEnter", Family::Xterm, "\x1bOM", {13}, Ev{0x0D, 28, 13, E}},
    {"KeypadSlashIsExtended", Family::Xterm, "\x1bOo", {0, 53}, Ev{0x6F, 53, '/', E}},
    {"KeypadDigitApplication", Family::Xterm, "\x1bOr", {'2'}, Ev{0x62, 80, '2', 0}},

    // Characters and control bytes
    {"Letter", Family::Plain, "a", {'a'}, Ev{'A', 30, 'a', 0}},
    {"CapitalLetter", Family::Plain, "Q", {'Q'}, Ev{'Q', 16, 'Q', S}},
    {"Digit", Family::Plain, "7", {'7'}, Ev{'7', 8, '7', 0}},
    {"ShiftedDigit", Family::Plain, "#", {'#'}, Ev{'3', 4, '#', S}},
    {"Space", Family::Plain, " ", {' '}, Ev{0x20, 57, ' ', 0}},
    {"Enter", Family::Plain, "\r", {13}, Ev{0x0D, 28, 13, 0}},
    {"Tab", Family::Plain, "\t", {9}, Ev{0x09, 15, 9, 0}},
    {"Backspace127", Family::Plain, "\x7f", {8}, Ev{0x08, 14, 8, 0}},
    {"Backspace8", Family::Plain, "\x08", {8}, Ev{0x08, 14, 8, 0}},
    {"CtrlS", Family::Plain, "\x13", {19}, Ev{'S', 31, 19, C}},
    {"CtrlC", Family::Plain, "\x03", {3}, Ev{'C', 46, 3, C}},
    {"CtrlZ", Family::Plain, "\x1a", {26}, Ev{'Z', 44, 26, C}},
    {"CtrlBackslash", Family::Plain, "\x1c", {28}, Ev{0xDC, 43, 28, C}},
    {"CtrlSpace", Family::Plain, std::string("\0", 1), {' '}, Ev{0x20, 57, ' ', C}},
    {"CtrlEnter", Family::Plain, "\n", {10}, Ev{0x0D, 28, 10, C}},
    {"AltX", Family::Plain, "\x1bx", {0, 45}, Ev{'X', 45, 'x', A}},
    {"AltShiftX", Family::Plain, "\x1bX", {0, 45}, Ev{'X', 45, 'X', A | S}},
    {"AltDigit", Family::Plain, "\x1b" "1", {0, 120}, Ev{'1', 2, '1', A}},
    {"AltBackspace", Family::Plain, "\x1b\x7f", {0, 14}, Ev{0x08, 14, 8, A}},
    {"AltEnter", Family::Plain, "\x1b\r", {13}, Ev{0x0D, 28, 13, A}},
    {"AltCtrlA", Family::Plain, "\x1b\x01", {0, 30}, Ev{'A', 30, 1, C | A}},
    {"AltBeforeSequence", Family::Plain, "\x1b\x1b[A", {0, 152}, Ev{0x26, 72, 0, A | E}},
    {"AltF1BeforeSS3", Family::Plain, "\x1b\x1bOP", {0, 104}, Ev{0x70, 59, 0, A}},
    {"Utf8EAcute", Family::Plain, "\xc3\xa9", {130}, Ev{0, 0, 130, 0}},
    {"Utf8Shade", Family::Plain, "\xe2\x96\x91", {176}, Ev{0, 0, 176, 0}},
    {"Utf8NoBreakSpace", Family::Plain, "\xc2\xa0", {255}, Ev{0, 0, 255, 0}},
    {"Utf8AltEAcute", Family::Plain, "\x1b\xc3\xa9", {0, 0}, Ev{0, 0, 130, A}},
    {"Utf8OutsideCp437Dropped", Family::Plain, "\xe2\x82\xac", {}, std::nullopt},
    {"Utf8ControlGlyphDropped", Family::Plain, "\xe2\x99\xaa", {}, std::nullopt},
    {"Utf8InvalidDropped", Family::Plain, "\xff\xc3(", {'('}, std::nullopt},
    {"Utf8OverlongDropped", Family::Plain, "\xc0\xaf", {}, std::nullopt},
    {"Cp437LocaleByte", Family::Cp437Locale, "\x82", {130}, Ev{0, 0, 130, 0}},

    // ANSI-BBS terminals (SyncTERM and its kin) and telnet's Enter
    {"BbsEnd", Family::Xterm, "\x1b[K", {0, 79}, Ev{0x23, 79, 0, E}},
    {"BbsPgUp", Family::Xterm, "\x1b[V", {0, 73}, Ev{0x21, 73, 0, E}},
    {"BbsPgDn", Family::Xterm, "\x1b[U", {0, 81}, Ev{0x22, 81, 0, E}},
    {"BbsIns", Family::Xterm, "\x1b[@", {0, 82}, Ev{0x2D, 82, 0, E}},
    {"BbsEndThenKey", Family::Xterm, "\x1b[Kx", {0, 79, 'x'}, std::nullopt},
    {"EraseLineWithParameterIsNoKey", Family::Xterm, "\x1b[2K", {}, std::nullopt},
    {"ScrollWithParameterIsNoKey", Family::Xterm, "\x1b[3U\x1b[3V", {}, std::nullopt},
    {"EnterCrLf", Family::Plain, "\r\n", {13}, Ev{0x0D, 28, 13, 0}},
    {"EnterCrNul", Family::Plain, std::string("\r\0", 2), {13}, Ev{0x0D, 28, 13, 0}},
    {"TwoEntersCrLf", Family::Plain, "\r\n\r\n", {13, 13}, std::nullopt},
    {"TwoEntersCrNul", Family::Plain, std::string("\r\0\r\0", 4), {13, 13}, std::nullopt},
    {"CrCrLfIsTwoEnters", Family::Plain, "\r\r\n", {13, 13}, std::nullopt},
    {"LfAloneStaysCtrlEnter", Family::Plain, "a\n", {'a', 10}, std::nullopt},
    {"CrLfThenLfIsCtrlEnter", Family::Plain, "\r\n\n", {13, 10}, std::nullopt},
    {"CrThenKeyKeepsTheKey", Family::Plain, "\rq", {13, 'q'}, std::nullopt},

    // rxvt
    {"RxvtShiftUp", Family::Rxvt, "\x1b[a", {0, 72}, Ev{0x26, 72, 0, S | E}},
    {"RxvtCtrlUp", Family::Rxvt, "\x1bOa", {0, 141}, Ev{0x26, 72, 0, C}},
    {"RxvtCtrlLeft", Family::Rxvt, "\x1bOd", {0, 115}, Ev{0x25, 75, 0, C}},
    {"RxvtHome", Family::Rxvt, "\x1b[7~", {0, 71}, Ev{0x24, 71, 0, E}},
    {"RxvtEnd", Family::Rxvt, "\x1b[8~", {0, 79}, Ev{0x23, 79, 0, E}},
    {"RxvtShiftDel", Family::Rxvt, "\x1b[3$", {0, 83}, Ev{0x2E, 83, 0, S | E}},
    {"RxvtCtrlDel", Family::Rxvt, "\x1b[3^", {0, 147}, Ev{0x2E, 83, 0, C | E}},
    {"RxvtCtrlShiftHome", Family::Rxvt, "\x1b[7@", {0, 119}, Ev{0x24, 71, 0, C | S | E}},
    {"RxvtF1", Family::Rxvt, "\x1b[11~", {0, 59}, Ev{0x70, 59, 0, 0}},
    {"RxvtCtrlF1", Family::Rxvt, "\x1b[11^", {0, 94}, Ev{0x70, 59, 0, C}},
    {"RxvtShiftF3", Family::Rxvt, "\x1b[25~", {0, 86}, Ev{0x72, 61, 0, S}},
    {"RxvtShiftF10", Family::Rxvt, "\x1b[34~", {0, 93}, Ev{0x79, 68, 0, S}},
    {"RxvtShiftF11", Family::Rxvt, "\x1b[23$", {0, 135}, Ev{0x7A, 87, 0, S}},

    // The Linux console: bytes without modifiers, shift state from the ioctl
    {"LinuxF1", Family::Linux, "\x1b[[A", {0, 59}, Ev{0x70, 59, 0, 0}},
    {"LinuxF5", Family::Linux, "\x1b[[E", {0, 63}, Ev{0x74, 63, 0, 0}},
    {"LinuxShiftF1AsF11Bytes", Family::Linux, "\x1b[23~", {0, 84}, Ev{0x70, 59, 0, S}, S},
    {"LinuxShiftF2", Family::Linux, "\x1b[24~", {0, 85}, Ev{0x71, 60, 0, S}, S},
    {"LinuxF11Unshifted", Family::Linux, "\x1b[23~", {0, 133}, Ev{0x7A, 87, 0, 0}},
    {"LinuxCtrlF1", Family::Linux, "\x1b[[A", {0, 94}, Ev{0x70, 59, 0, C}, C},
    {"LinuxCtrlLeft", Family::Linux, "\x1b[D", {0, 115}, Ev{0x25, 75, 0, C | E}, C},
    {"LinuxKeypad5", Family::Linux, "\x1b[G", {0, 76}, Ev{0x0C, 76, 0, 0}},
    {"LinuxHeldStateSparesCharacters", Family::Linux, "a", {'a'}, Ev{'A', 30, 'a', 0}, C},

    // kitty's CSI u forms and xterm's modifyOtherKeys
    {"KittyEsc", Family::Kitty, "\x1b[27u", {27}, Ev{0x1B, 1, 27, 0}},
    {"KittyEnter", Family::Kitty, "\x1b[13u", {13}, Ev{0x0D, 28, 13, 0}},
    {"KittyBackspace", Family::Kitty, "\x1b[127u", {8}, Ev{0x08, 14, 8, 0}},
    {"KittyCtrlA", Family::Kitty, "\x1b[97;5u", {1}, Ev{'A', 30, 1, C}},
    {"KittyAltX", Family::Kitty, "\x1b[120;3u", {0, 45}, Ev{'X', 45, 'x', A}},
    {"KittyShiftedText", Family::Kitty, "\x1b[97:65;2u", {'A'}, Ev{'A', 30, 'A', S}},
    {"KittyCtrlTab", Family::Kitty, "\x1b[9;5u", {0, 148}, Ev{0x09, 15, 0, C}},
    {"KittyF1", Family::Kitty, "\x1b[P", {0, 59}, Ev{0x70, 59, 0, 0}},
    {"KittyF3", Family::Kitty, "\x1b[13~", {0, 61}, Ev{0x72, 61, 0, 0}},
    {"KittyCtrlF1", Family::Kitty, "\x1b[1;5P", {0, 94}, Ev{0x70, 59, 0, C}},
    {"KittyRepeat", Family::Kitty, "\x1b[97;1:2u", {'a'}, Ev{'A', 30, 'a', 0}},
    {"KittyReleaseGivesNoKey", Family::Kitty, "\x1b[97;1:3u", {}, std::nullopt},
    {"KittyKeypad7", Family::Kitty, "\x1b[57406u", {'7'}, Ev{0x67, 71, '7', 0}},
    {"KittyKeypadLeft", Family::Kitty, "\x1b[57417u", {0, 75}, Ev{0x25, 75, 0, 0}},
    {"KittyMediaKeyDropped", Family::Kitty, "\x1b[57428u", {}, std::nullopt},
    {"KittyAltKeypadCode", Family::Kitty, "\x1b[57405;3u\x1b[57404;3u\x1b[57443;3:3u",
     {0, 157, 0, 76, 65}, std::nullopt},
    {"ModifyOtherKeysCtrlTab", Family::Xterm, "\x1b[27;5;9~", {0, 148}, Ev{0x09, 15, 0, C}},
    {"ModifyOtherKeysAltX", Family::Xterm, "\x1b[27;3;120~", {0, 45}, Ev{'X', 45, 'x', A}},

    // Replies, reports and unknown sequences: dropped at once, the next key intact
    {"FocusIn", Family::Xterm, "\x1b[Ia", {'a'}, std::nullopt},
    {"FocusOut", Family::Xterm, "\x1b[O", {}, std::nullopt},
    {"PasteMarkers", Family::Xterm, "\x1b[200~\x1b[201~", {}, std::nullopt},
    {"SgrMousePress", Family::Xterm, "\x1b[<0;10;5M", {}, std::nullopt},
    {"SgrMouseRelease", Family::Xterm, "\x1b[<0;10;5m", {}, std::nullopt},
    {"X10Mouse", Family::Xterm, "\x1b[M !!b", {'b'}, std::nullopt},
    {"CursorReport", Family::Xterm, "\x1b[12;40R", {}, std::nullopt},
    {"CursorReportRowOne", Family::Xterm, "\x1b[1;40R", {}, std::nullopt},
    {"DeviceAttributes", Family::Xterm, "\x1b[?1;2c", {}, std::nullopt},
    {"OscColourBel", Family::Xterm, "\x1b]11;rgb:0000/0000/0000\x07z", {'z'}, std::nullopt},
    {"OscColourSt", Family::Xterm, "\x1b]11;x\x1b\\", {}, std::nullopt},
    {"DcsReply", Family::Xterm, "\x1bP1$r0m\x1b\\", {}, std::nullopt},
    {"UnknownTilde", Family::Xterm, "\x1b[99~x", {'x'}, std::nullopt},
    {"UnknownFinal", Family::Xterm, "\x1b[5x", {}, std::nullopt},
    {"OverlongSequence", Family::Xterm, "\x1b[" + std::string(100, '1') + "~q", {'q'},
     std::nullopt},
    {"SequenceCutByEsc", Family::Xterm, "\x1b[1;\x1b[B", {0, 80}, std::nullopt},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Families, KeyTable, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.Name); });

// A CR that ends one read and the LF or NUL that starts the next are one
// Enter; only that one byte is taken, and only right after the CR.
TEST(TelnetEnter, SecondByteInTheNextRead) {
  for (const std::string& second : {std::string("\n"), std::string(1, '\0')}) {
    KeyDecoder decoder;
    decoder.Feed("\r", 1000);
    decoder.Feed(second + second, 1001);
    EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{13, second == "\n" ? 10 : ' '}));
  }
  // Alt+Enter as ESC CR, its LF in the next read.
  KeyDecoder alt;
  alt.Feed("\x1b\r", 1000);
  alt.Feed("\n", 1001);
  EXPECT_EQ(DriverKeys(alt), (std::vector<int>{13}));
  KeyDecoder later;
  later.Feed("\r", 1000);
  later.Feed("a", 1001);
  later.Feed("\n", 1002);
  EXPECT_EQ(DriverKeys(later), (std::vector<int>{13, 'a', 10}));
}

// --- the escape timeout ---

TEST(EscapeTimeout, LoneEscWaitsThenIsEsc) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  EXPECT_EQ(decoder.EventCount(), 0u);
  EXPECT_EQ(decoder.MsUntilExpiry(100), KeyDecoder::kEscapeTimeoutMs);
  decoder.Expire(109);
  EXPECT_EQ(decoder.EventCount(), 0u) << "resolved before the timeout";
  EXPECT_EQ(decoder.MsUntilExpiry(109), 1u);
  decoder.Expire(110);
  EXPECT_FALSE(decoder.HasPartial());
  EXPECT_EQ(decoder.MsUntilExpiry(110), kInfinite);
  EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{27}));
}

TEST(EscapeTimeout, SequenceSplitAcrossReadsWithinTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 0);
  decoder.Feed("[1;", 4);
  decoder.Expire(9);
  decoder.Feed("5D", 8);
  EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{0, 115}));
}

TEST(EscapeTimeout, EscThenKeyIsAltOnlyBeforeTimeout) {
  KeyDecoder late;
  late.Feed("\x1b", 0);
  late.Expire(10);
  late.Feed("x", 50);
  EXPECT_EQ(DriverKeys(late), (std::vector<int>{27, 'x'}));

  KeyDecoder soon;
  soon.Feed("\x1b", 0);
  soon.Feed("x", 3);
  EXPECT_EQ(DriverKeys(soon), (std::vector<int>{0, 45}));
}

TEST(EscapeTimeout, ArrivalTimesDecideNotWhenTheBytesAreFed) {
  // Each piece with the time it arrived, all fed in one go long after (no
  // Expire in between), as bytes that waited while the program was busy.
  struct Row {
    std::vector<std::pair<const char*, uint64_t>> Pieces;
    std::vector<int> Keys;
  };
  const Row rows[] = {
      {{{"\x1b", 0}, {"x", 300}}, {27, 'x'}},  // typed apart: Esc, then x
      {{{"\x1b", 0}, {"x", 10}}, {27, 'x'}},   // the timeout itself parts them
      {{{"\x1b", 0}, {"x", 9}}, {0, 45}},      // within it: Alt+X
      {{{"\x1bx", 0}}, {0, 45}},               // in one piece: Alt+X
      {{{"\x1b", 0}, {"\x1b", 200}, {"x", 400}}, {27, 27, 'x'}},
      {{{"\x1b[1;", 0}, {"5D", 50}}, {'5', 'D'}},  // a cut-off sequence, then keys
      {{{"\x1b", 0}, {"[A", 4}, {"\x1b", 100}, {"[B", 104}}, {0, 72, 0, 80}},
  };
  for (const Row& r : rows) {
    KeyDecoder decoder;
    for (const auto& [bytes, at] : r.Pieces) decoder.Feed(bytes, at);
    decoder.Expire(r.Pieces.back().second + KeyDecoder::kEscapeTimeoutMs);
    EXPECT_EQ(DriverKeys(decoder), r.Keys)
        << r.Pieces.back().first << " at " << r.Pieces.back().second;
  }
}

TEST(EscapeTimeout, ExpiredPrefixes) {
  struct Row {
    const char* Bytes;
    std::vector<int> Keys;
  };
  const Row rows[] = {
      {"\x1b[", {0, 26}},      // Alt+[
      {"\x1bO", {0, 24}},      // Alt+Shift+O
      {"\x1b\x1b", {0, 1}},    // Alt+Esc
      {"\x1b[1;5", {}},        // a sequence cut off: dropped
      {"\x1b]11;rgb:00", {}},  // an unfinished reply: dropped
      {"\xc3", {}},            // half a UTF-8 character
      {"\x1b\xe2\x96", {}},    // Alt with half a character
  };
  for (const Row& r : rows) {
    KeyDecoder decoder;
    decoder.Feed(r.Bytes, 0);
    EXPECT_TRUE(decoder.HasPartial()) << r.Bytes;
    decoder.Expire(KeyDecoder::kEscapeTimeoutMs);
    EXPECT_FALSE(decoder.HasPartial()) << r.Bytes;
    EXPECT_EQ(DriverKeys(decoder), r.Keys) << r.Bytes;
  }
}

TEST(EscapeTimeout, KeysAfterAnExpiredPrefixDecodeNormally) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1;5", 0);
  decoder.Expire(20);
  decoder.Feed("\x1b[A", 30);
  EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{0, 72}));
}

TEST(EscapeTimeout, HeldBytesStayBounded) {
  // A reply that never ends is cut at a bounded length instead of growing.
  KeyDecoder decoder;
  decoder.Feed("\x1b]", 0);
  for (int i = 0; i < 100; ++i) decoder.Feed(std::string(100, 'x'), 0);
  decoder.Expire(10);
  EXPECT_FALSE(decoder.HasPartial());
}

TEST(EscapeTimeout, OverlongSequenceIsDroppedWholeHoweverItIsSplit) {
  // The same bytes at once and in reads of every size: the sequence goes
  // whole, the key after it stays, and nothing of its tail reads as keys.
  const std::string bytes = "\x1b[" + std::string(100, '1') + "~q";
  for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
    KeyDecoder decoder;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      decoder.Feed(bytes.substr(at, piece), 0);
    }
    EXPECT_FALSE(decoder.HasPartial()) << piece;
    EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{'q'})) << piece;
  }
}

TEST(EscapeTimeout, OverlongSequenceCutByEscKeepsTheNextKey) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[" + std::string(100, '1') + "\x1b[A", 0);
  EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{0, 72}));
}

TEST(EscapeTimeout, UnfinishedOverlongSequenceWaitsThenIsDropped) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[" + std::string(100, '1'), 0);
  EXPECT_TRUE(decoder.HasPartial());
  decoder.Expire(KeyDecoder::kEscapeTimeoutMs);
  EXPECT_FALSE(decoder.HasPartial());
  EXPECT_EQ(DriverKeys(decoder), std::vector<int>{});
}

TEST(EscapeTimeout, RandomBytesInRandomPiecesResolve) {
  // Byte soup rich in the sequences' own bytes, fed in pieces at random times
  // (run under the sanitizers for memory faults): whatever is held resolves
  // once its time is up.
  std::mt19937 rng(7);
  const std::string alphabet = "\x1b[O]P_;:0123456789~$^@uABCDHFPQRSZMabcd<?\x07\\\xc3\xa9\xe2\x80";
  KeyDecoder decoder;
  uint64_t now = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string piece;
    for (int n = std::uniform_int_distribution<int>(1, 12)(rng); n > 0; --n) {
      piece += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    }
    now += std::uniform_int_distribution<int>(0, 12)(rng);
    decoder.Feed(piece, now);
    decoder.Expire(now);
    InputEvent ev;
    while (decoder.Next(ev)) {
    }
  }
  decoder.Expire(now + KeyDecoder::kEscapeTimeoutMs);
  EXPECT_FALSE(decoder.HasPartial());
}

// --- the matcher itself ---

TEST(MatchKey, PrefixesOfKnownSequencesWait) {
  const KeyDecoderOptions options;
  for (std::string s : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[",
                        "\x1b[M !", "\xe2\x96", "\x1b\x1b", "\x1b\x1b[", "\x1b]0;title"}) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    EXPECT_EQ(MatchKey(p, s.size(), options).Kind, MatchKind::Prefix) << s;
  }
}

TEST(MatchKey, LengthCoversOnlyTheFirstKey) {
  const std::string s = "\x1b[1;5Cabc";
  const KeyMatch m = MatchKey(reinterpret_cast<const uint8_t*>(s.data()), s.size(), {});
  EXPECT_EQ(m.Kind, MatchKind::Key);
  EXPECT_EQ(m.Length, 6u);
}

TEST(MatchKey, EraseCharacterOfTheTerminalIsBackspace) {
  KeyDecoderOptions options;
  options.EraseChar = 0x17;  // stty erase ^W
  const uint8_t b = 0x17;
  const KeyMatch m = MatchKey(&b, 1, options);
  ASSERT_EQ(m.Kind, MatchKind::Key);
  EXPECT_EQ(m.Event.Char, 8);
  EXPECT_EQ(m.Event.VirtualScanCode, 14);
}

TEST(KeyDecoder, StateSurvivesFromOneKeyboardObjectToTheNext) {
  // The half of a sequence one TInput saw is completed for the next one.
  KeyDecoder decoder;
  decoder.Feed("\x1b[2", 0);
  EXPECT_TRUE(DriverKeys(decoder).empty());
  decoder.Feed("4~", 2);
  EXPECT_EQ(DriverKeys(decoder), (std::vector<int>{0, 134}));
}

}  // namespace
