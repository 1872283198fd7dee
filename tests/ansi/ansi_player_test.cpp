#include "ansi/ansi_player.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ansi/ansi_interpreter.h"
#include "base/key_codes.h"
#include "process/program_env.h"
#include "tests/support/screen_fixture.h"

using namespace vora;

namespace {

using MemoryConsole = ConsoleTest;

const std::string E = "\x1b";
const std::string kFixtures = VORA_FIXTURES;

#ifdef _WIN32
// The C runtime's open descriptors: those with an operating-system handle.
int OpenDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 2048; ++fd) {
    if (_get_osfhandle(fd) != -1) ++n;
  }
  return n;
}
#else
int OpenDescriptors() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}
#endif

class Player : public MemoryConsole {
 protected:
  Player() {
    char tmpl[] = "/tmp/vora-player-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = made;
    savedArgs_ = ProgramArgs;
  }
  ~Player() override {
    ProgramArgs = savedArgs_;
    std::filesystem::remove_all(dir_);
  }

  // A screen file in the test's own directory.
  std::string File(const std::string& bytes, const std::string& name = "screen.ans") {
    const std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
  }
  void Play(const std::string& bytes, int32_t pace = 0) { PlayAnsiFile(File(bytes), pace); }

  std::string dir_;
  std::vector<std::string> savedArgs_;
};

TEST_F(Player, PipeCodes) {
  struct Case {
    uint8_t attrBefore;
    std::string bytes;
    const char* shown;  // row 1
    int checkX;         // a cell to check
    uint8_t attr;       // its attribute
  };
  const Case cases[] = {
      {0x17, "|07Hello", "Hello", 1, 0x17},  // light grey on the background that was current
      {0x9C, "|04x", "x", 1, 0x14},          // foreground codes clear blink, keep background
      {0x07, "|15|17w", "w", 1, 0x1F},       // bright white on blue
      {0x07, "|12|16x", "x", 1, 0x0C},
      {0x07, "|7x", "|7x", 1, 0x07},    // one digit: the bar, then 7 and x as text
      {0x07, "|24", "|24", 2, 0x07},    // beyond 23: the bar, then 2 and 4
      {0x07, "||05x", "|x", 2, 0x05},   // one bar drawn, then code 05
      {0x07, "| 5x", "| 5x", 1, 0x07},  // exactly two decimal digits, no blanks
      {0x07, "|+5x", "|+5x", 1, 0x07},
      {0x07, "a|", "a|", 2, 0x07},   // a file ending in a bar
      {0x07, "a|1", "a|", 2, 0x07},  // ... or in a bar and one digit: the bar, then the end
      {0x07, "a|1\x1a", "a|1", 3, 0x07},
  };
  for (const Case& c : cases) {
    ClearScreen();
    SetAttr(c.attrBefore);
    Play(c.bytes);
    EXPECT_EQ(Row(1), c.shown) << c.bytes;
    EXPECT_EQ(At(c.checkX, 1).Attr, c.attr) << c.bytes;
  }
}

TEST_F(Player, PipeToSgrEffectOnEveryAttribute) {
  AnsiState state;
  for (int before : {0x00, 0x07, 0x1E, 0x4F, 0x9C, 0xF0}) {
    for (uint8_t n = 0; n <= 23; ++n) {
      SetAttr(static_cast<uint8_t>(before));
      WriteAnsiText(state, PipeToSgr(n));
      const int bg = (before >> 4) & 7;
      int want;
      if (n <= 7) {
        want = (bg << 4) | n;  // not bright, background kept, blink cleared
      } else if (n <= 15) {
        want = (before & 0xF0) | n;  // bright, background and blink kept
      } else {
        want = ((n - 16) << 4) | (before & 0x0F);  // foreground kept, blink cleared
      }
      EXPECT_EQ(GetAttr(), want) << "code " << int{n} << " on " << before;
    }
  }
  SetAttr(0x07);
  EXPECT_EQ(PipeToSgr(7), E + "[0;37m" + E + "[40m");
  SetAttr(0x3C);
  EXPECT_EQ(PipeToSgr(1), E + "[0;34m" + E + "[46m");  // the background text from the attribute
  EXPECT_EQ(PipeToSgr(9), E + "[1;34m");
  EXPECT_EQ(PipeToSgr(22), E + "[43m");
  EXPECT_EQ(Row(1), "");
}

TEST_F(Player, ColoursFixtureStopsAtCtrlZ) {
  PlayAnsiFile(kFixtures + "/colours.ans", 0);
  EXPECT_EQ(Row(1), "\xc9" + std::string(10, '\xcd') + "\xbb");
  EXPECT_EQ(Row(2), "\xba Test Art \xba");
  EXPECT_EQ(Row(3), "\xc8" + std::string(10, '\xcd') + "\xbc");
  EXPECT_EQ(Row(5), std::string(19, ' ') + "end");
  EXPECT_EQ(At(1, 1).Attr, 0x1F);
  EXPECT_EQ(At(1, 2).Attr, 0x1F);
  EXPECT_EQ(At(2, 2).Attr, 0x1E);  // |14 then |17: yellow on blue
  EXPECT_EQ(At(12, 2).Attr, 0x1F);
  EXPECT_EQ(At(20, 5).Attr, 0x07);
  // Nothing of the SAUCE record after the Ctrl-Z is drawn.
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(Row(y).find("SAUCE"), std::string::npos);
    EXPECT_EQ(Row(y).find("VISIBLE"), std::string::npos);
  }
  // The cursor and attribute stay where the file left them.
  EXPECT_EQ(WhereX(), 23);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(GetAttr(), 0x07);
}

TEST_F(Player, PipeCodesStraddlingBlocksReadAsIfWhole) {
  // straddle.ans: "|1" ends block 1 and "2R" opens block 2 (a valid code 12);
  // "|2" ends block 2 and "xS" opens block 3 (no code: all drawn).
  SetAttr(7);
  PlayAnsiFile(kFixtures + "/straddle.ans", 0);
  // 8194 bytes, two of them a code: 8191 cells, the screen scrolled.
  std::string all;
  for (int y = 1; y <= 25; ++y) all += dev.RowText(y - 1);
  EXPECT_NE(all.find("klm"), std::string::npos);
  EXPECT_NE(all.find("kl|2xS"), std::string::npos);
  EXPECT_EQ(GetAttr(), 0x0C);  // code 12 from across the first boundary
  // The R right after the code is light red; the file's first letter was grey
  // but has scrolled away, so compare with the cell of "|2": also light red.
  const std::size_t bar = all.find("|2xS");
  const int x = static_cast<int>(bar % 80) + 1, y = static_cast<int>(bar / 80) + 1;
  EXPECT_EQ(At(x, y).Attr, 0x0C);
}

TEST_F(Player, ReadCharGivesBackBytesAcrossBlocks) {
  const std::string bytes = std::string(4095, 'a') + "|1" + "2";
  const int fd = open(File(bytes).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  AnsiPlay play(fd);
  for (int i = 0; i < 4095; ++i) ReadChar(play);
  EXPECT_EQ(ReadChar(play), '|');
  EXPECT_EQ(play.LastPos, 4096);
  EXPECT_EQ(ReadChar(play), '1');  // block 2, position 1
  EXPECT_EQ(play.LastPos, 1);
  EXPECT_EQ(ReadChar(play), '2');
  UnreadChar(play, '2', 2);
  UnreadChar(play, '1', 1);
  EXPECT_EQ(ReadChar(play), '1');
  EXPECT_EQ(play.LastPos, 1);
  EXPECT_EQ(ReadChar(play), '2');
  EXPECT_EQ(play.LastPos, 2);
  EXPECT_FALSE(play.Done);
  EXPECT_EQ(ReadChar(play), keys::kCtrlZ);  // the end of the file reads as Ctrl-Z ...
  EXPECT_TRUE(play.Done);
  EXPECT_EQ(ReadChar(play), keys::kCtrlZ);  // ... every time, never stale block bytes
  close(fd);
}

TEST_F(Player, EmptyFileDrawsNothing) {
  GotoXY(3, 3);
  Play("");
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Row(y), "");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_TRUE(dev.Sleeps.empty());
}

TEST_F(Player, PaceRule) {
  struct Case {
    int32_t pace;
    std::size_t bytes;
    std::size_t sleeps;
  };
  const Case cases[] = {
      {0, 5000, 0},    {-5, 5000, 0},
      {1, 50, 51},  // the Ctrl-Z's step pauses too: the pause comes before the stop
      {20, 100, 5},    {1000, 8192, 8},  // at 1000, 2000, 3000, 4000 of each block
      {4096, 8192, 2}, {4097, 9000, 0},
  };
  for (const Case& c : cases) {
    dev.Sleeps.clear();
    Play(std::string(c.bytes, 'x') + "\x1a", c.pace);
    EXPECT_EQ(dev.Sleeps.size(), c.sleeps) << "pace " << c.pace;
    for (uint32_t ms : dev.Sleeps) EXPECT_EQ(ms, 6u);
  }
}

TEST_F(Player, PipeCodeIsOneStepForThePace) {
  // Pace 2 pauses at even positions of a step's first byte: "|05" covers 1 to 3,
  // so the steps start at 1, 4, 5 and 6 and the pauses fall at 4 and 6.
  Play("|05abc\x1a", 2);
  EXPECT_EQ(dev.Sleeps.size(), 2u);
}

TEST_F(Player, MinusStopsAtThePauseAtEveryStep) {
  dev.PushText("-------");
  Play(std::string(2999, 'y') + "E", 20);
  // One key per poll: the first step (17), then after each pause: at 17 (14),
  // 28 (11), 33 (8), 40 (5), 45 (2) and 46 (1, not -1). From then on every
  // step pauses: 47 to 3,000 and the end of the file's step.
  EXPECT_EQ(dev.Sleeps.size(), 6u + (3000 - 46) + 1);
  EXPECT_EQ(dev.QueuedEvents(), 0u);
  std::string all;  // the whole file was drawn, its last byte too
  for (int y = 1; y <= 25; ++y) all += Row(y);
  EXPECT_NE(all.find("yE"), std::string::npos);
}

TEST_F(Player, PaceKeys) {
  struct Case {
    int32_t slashPace;
    std::string keys;
    int32_t pace;
    std::size_t sleeps;  // over 60 bytes
  };
  const Case cases[] = {
      {0, "/", 1, 0},   // "/" before start-up handed a pace: 0
      {10, "/", 1, 6},  // the pace start-up handed over
      {-4, "/", 1, 0},  // 0 or less: no pauses
      {0, "*", 1, 3},   // 20
      {0, "+", 1, 15},  // 4
      {0, "-", 1, 61},  // 1 stays 1: "-" never stops the pauses (61: the end's step too)
      {0, "-", 3, 61},  // 3 - 3 = 0 would draw without pauses: 1 instead
      {0, "q", 3, 20},  // other keys are ignored
  };
  for (const Case& c : cases) {
    SetSlashPace(c.slashPace);
    dev.Sleeps.clear();
    dev.PushText(c.keys);
    Play(std::string(60, 'k'), c.pace);
    EXPECT_EQ(dev.Sleeps.size(), c.sleeps) << c.keys << " with " << c.slashPace;
  }
  SetSlashPace(0);
}

TEST_F(Player, ExtendedKeysAreIgnored) {
  dev.PushExtended(72, 0x26, kEnhancedKey);  // Up: 0 and 72, one byte per step
  Play("abcdef", 0);
  EXPECT_EQ(Row(1), "abcdef");
}

TEST_F(Player, EscStopsWithinOneStepAndReleasesTheFile) {
  const int before = OpenDescriptors();
  dev.PushChar(27);
  Play("abcdef" + std::string(5000, 'z'), 0);
  EXPECT_EQ(Row(1), "a");  // the step that saw the key still drew its byte
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(Player, LaterKeysAreSeenAtPaceZero) {
  // No pauses and no clock that moves: the second key still arrives within
  // 4096 steps, long before the end of a 20 000-byte file.
  dev.PushText("q");
  dev.PushChar(27);
  Play(std::string(19999, 'w') + "E", 0);
  EXPECT_EQ(dev.QueuedEvents(), 0u);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Row(y).find('E'), std::string::npos);
  EXPECT_TRUE(dev.Sleeps.empty());
}

TEST_F(Player, NotFoundLine) {
  const int before = OpenDescriptors();
  GotoXY(1, 2);
  SetAttr(0x1E);
  PlayAnsiFile(dir_ + "/missing.ans", 0);
  EXPECT_EQ(Row(2), "File " + dir_ + "/missing.ans not found.");
  EXPECT_EQ(At(1, 2).Attr, 0x1E);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(OpenDescriptors(), before);

  PlayAnsiFile(dir_, 0);  // a directory cannot be played either
  EXPECT_EQ(Row(3), "File " + dir_ + " not found.");

  // A long name is cut to 255 characters and the line still ends.
  const std::string longName(300, 'n');
  ClearScreen();
  PlayAnsiFile(longName, 0);
  std::string shown;
  for (int y = 1; y <= 4; ++y) shown += dev.RowText(y - 1);
  EXPECT_EQ(shown.substr(0, 255), ("File " + longName).substr(0, 255));
  EXPECT_EQ(shown[255], ' ');
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 5);
}

TEST_F(Player, EachPlayStartsInPlainText) {
  Play("ab" + E + "[1;3", 0);  // ends inside a control sequence
  Play("1mX", 0);
  EXPECT_EQ(Row(1), "ab1mX");
  EXPECT_EQ(GetAttr(), 0x07);
}

TEST_F(Player, PipeIsTestedInsideAControlSequence) {
  // The bar's colour text begins with ESC, which ends the open sequence.
  Play(E + "[1|12Z", 0);
  EXPECT_EQ(Row(1), "[1;31mZ");
}

// The step loop as the player is defined, without keys: one byte per step
// (three for a pipe code), the pause rule on the step's first byte.
void PlayStepByStep(const std::string& path, int32_t pace) {
  AnsiState state;
  ResetEscape(state);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  AnsiPlay play(fd);
  play.Pace = pace;
  while (!play.Done) {
    const char ch = ReadChar(play);
    if (play.Pace > 0 && play.LastPos % play.Pace == 0) Delay(6);
    if (ch == keys::kCtrlZ) break;
    if (ch != '|') {
      ProcessChar(state, ch);
      continue;
    }
    const char d1 = ReadChar(play);
    const uint16_t p1 = play.LastPos;
    const char d2 = ReadChar(play);
    const uint16_t p2 = play.LastPos;
    const int value = (d1 - '0') * 10 + (d2 - '0');
    if (d1 >= '0' && d1 <= '9' && d2 >= '0' && d2 <= '9' && value <= 23) {
      WriteAnsiText(state, PipeToSgr(static_cast<uint8_t>(value)));
    } else {
      ProcessChar(state, '|');
      UnreadChar(play, d2, p2);
      UnreadChar(play, d1, p1);
    }
  }
  close(fd);
}

// The player hands the steps that need nothing of it to the interpreter as
// runs; at every pace, across block ends, with pipe codes, Ctrl-Z and control
// sequences anywhere, the screen and the pauses must be those of the step loop.
TEST_F(Player, RunsOfStepsLeaveWhatTheStepLoopLeaves) {
  std::mt19937 rng(4096);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const std::string kPieces[] = {"|07",         "|15",     "|17",  "|23",        "|24",
                                        "|7x",         "||05",    "|",    E + "[1;31m", E + "[44m",
                                        E + "[K",      E + "[2J", "\r\n", "\n",         E + "[5C",
                                        E + "[12;30H", E + "[",   "\x1a"};
  for (int round = 0; round < 24; ++round) {
    std::string bytes;
    const int size = pick(0, 3) == 0 ? pick(0, 200) : pick(4000, 13000);
    while (static_cast<int>(bytes.size()) < size) {
      if (pick(0, 3) == 0) {
        bytes += kPieces[pick(0, static_cast<int>(std::size(kPieces)) - (pick(0, 9) == 0 ? 1 : 2))];
      } else {
        bytes.append(static_cast<std::size_t>(pick(1, 30)), static_cast<char>(pick(32, 255)));
      }
    }
    const int32_t paces[] = {0, 1, 2, 7, 20, 255, 256, 1000, 4096, 5000, -3};
    const int32_t pace = paces[pick(0, static_cast<int>(std::size(paces)) - 1)];
    const std::string path = File(bytes);

    SetAttr(7);
    ClearScreen();
    dev.Sleeps.clear();
    PlayAnsiFile(path, pace);
    const std::vector<uint32_t> sleeps = dev.Sleeps;
    std::vector<ScreenCell> console, model(screen->Buffer, screen->Buffer + 4000);
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) console.push_back(dev.Cell(x, y));
    }
    const uint8_t attr = GetAttr(), x = WhereX(), y = WhereY();
    const int cursorX = dev.CursorX, cursorY = dev.CursorY;

    SetAttr(7);
    ClearScreen();
    dev.Sleeps.clear();
    PlayStepByStep(path, pace);
    EXPECT_EQ(dev.Sleeps, sleeps) << round << " pace " << pace;
    EXPECT_EQ(GetAttr(), attr) << round;
    EXPECT_EQ(WhereX(), x) << round;
    EXPECT_EQ(WhereY(), y) << round;
    EXPECT_EQ(dev.CursorX, cursorX) << round;
    EXPECT_EQ(dev.CursorY, cursorY) << round;
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(screen->Buffer[i], model[static_cast<std::size_t>(i)]);
    for (int cy = 0; cy < 25; ++cy) {
      for (int cx = 0; cx < 80; ++cx) {
        ASSERT_EQ(dev.Cell(cx, cy), console[static_cast<std::size_t>(cy * 80 + cx)])
            << round << " " << cx << "," << cy;
      }
    }
  }
}

}  // namespace
