#include "ansi/ansi_player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ansi/ansi_interpreter.h"
#include "base/colours.h"
#include "base/fd_io.h"
#include "base/key_codes.h"
#include "base/pipe_code.h"
#include "console/drivers/m_Input.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

namespace {

using namespace keys;
constexpr uint16_t kPauseMs = 6;

// The ANSI colour digit of PC colour n.
char AnsiDigit(int n) {
  return static_cast<char>('0' + PcToAnsi(static_cast<uint8_t>(n)));
}

// The pace the "/" key puts back (start-up hands it over).
int32_t g_slashPace = 0;

// Decides when the player asks the keyboard whether a key waits. On a terminal
// that question is a system call; asked between every two bytes it would cost
// more than drawing them, and a play at pace 0 would no longer run at memory
// speed. A reader cannot tell a key seen now from one seen 2 ms later, so the
// keyboard is asked on the first step, right after every pause, and otherwise
// only when the console's clock (read every 256 steps; no system call on a
// terminal) shows 2 ms have passed. Every 4096 steps it is asked regardless,
// so keys are still seen where no clock moves (the memory device of the tests).
class KeyPoll {
 public:
  bool Due() {
    if (due_) return Reset();
    ++steps_;
    if (steps_ % 256 != 0) return false;
    if (steps_ >= 4096) return Reset();
    return TickCount() - last_ >= kKeyPollMs && Reset();
  }
  // After a pause: the reader may have pressed a key while we slept.
  void AfterPause() { due_ = true; }
  // How many of the coming steps Due() answers false without reading the clock.
  uint32_t QuietSteps() const { return due_ ? 0 : 255 - steps_ % 256; }
  // Counts steps taken without asking Due(); at most QuietSteps().
  void Skip(uint32_t steps) { steps_ += steps; }

 private:
  static constexpr uint64_t kKeyPollMs = 2;
  bool Reset() {
    due_ = false;
    steps_ = 0;
    last_ = TickCount();
    return true;
  }
  bool due_ = true;
  uint32_t steps_ = 0;
  uint64_t last_ = TickCount();
};

int32_t AddPace(int32_t pace, int32_t delta) {
  // No bounds on the pace, but no overflow either: it stops at the int range.
  const int64_t sum = int64_t{pace} + delta;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

void HandleKey(AnsiPlay& play, uint8_t key) {
  switch (key) {
    case kEsc:
      play.Done = true;
      break;
    case '*':
      play.Pace = 20;
      break;
    case '+':
      play.Pace = AddPace(play.Pace, 3);
      break;
    case '-':
      // Slower, down to a pause at every step; below that the pauses would stop.
      play.Pace = std::max<int32_t>(AddPace(play.Pace, -3), 1);
      break;
    case '/':
      play.Pace = g_slashPace;
      break;
    default:
      break;
  }
}

// Open for reading as raw bytes; -1 when the file cannot be opened or is a directory.
int OpenScreenFile(const std::string& name) {
  const int fd = OpenRetrying(name.c_str(), O_RDONLY | kOpenRaw);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// How many of the coming steps are plain ones in the current block: no byte
// given back, no key poll due, no pause at their position, no bar and no
// Ctrl-Z. Each such step does nothing but hand its byte to the interpreter, so
// they can be handed over together.
uint32_t QuietRun(const AnsiPlay& play, const KeyPoll& poll) {
  if (play.BackCount > 0) return 0;
  uint32_t limit =
      std::min<uint32_t>(static_cast<uint32_t>(play.BlockLen - play.BlockPos), poll.QuietSteps());
  if (play.Pace > 0) {
    // Positions BlockPos + 1 onwards, up to the next multiple of Pace.
    const auto pace = static_cast<uint32_t>(play.Pace);
    limit = std::min(limit, pace - 1 - play.BlockPos % pace);
  }
  // memchr: the library's search looks at many bytes at a time.
  const char* next = play.BlockBuf + play.BlockPos;
  if (const void* bar = std::memchr(next, '|', limit)) {
    limit = static_cast<uint32_t>(static_cast<const char*>(bar) - next);
  }
  if (const void* end = std::memchr(next, kCtrlZ, limit)) {
    limit = static_cast<uint32_t>(static_cast<const char*>(end) - next);
  }
  return limit;
}

void Play(AnsiPlay& play, AnsiState& state, TInput& keys) {
  KeyPoll poll;
  while (!play.Done) {
    if (const uint32_t run = QuietRun(play, poll); run > 0) {
      const char* bytes = play.BlockBuf + play.BlockPos;
      play.BlockPos = static_cast<uint16_t>(play.BlockPos + run);
      play.LastPos = play.BlockPos;
      poll.Skip(run);
      ProcessChars(state, bytes, run);
      continue;
    }
    const char ch = ReadChar(play);
    if (poll.Due() && keys.KeyPressed()) HandleKey(play, keys.ReadKey());
    if (play.Pace > 0 && play.LastPos % play.Pace == 0) {
      Delay(kPauseMs);
      poll.AfterPause();
    }
    if (ch == kCtrlZ) break;
    if (ch != '|') {
      ProcessChar(state, ch);
      continue;
    }
    // A bar is tested before the interpreter sees it, whatever its state.
    const char d1 = ReadChar(play);
    const uint16_t p1 = play.LastPos;
    const char d2 = ReadChar(play);
    const uint16_t p2 = play.LastPos;
    const char pair[2] = {d1, d2};
    if (const int value = PipeColour({pair, 2}, PipeRule::Played); value >= 0) {
      WriteAnsiText(state, PipeToSgr(static_cast<uint8_t>(value)));
    } else {
      ProcessChar(state, '|');
      UnreadChar(play, d2, p2);
      UnreadChar(play, d1, p1);
    }
  }
}

}  // namespace

char ReadBlock(AnsiPlay& play) {
  ssize_t got = 0;
  if (!play.AtEnd && play.File >= 0) {
    got = ReadRetrying(play.File, play.BlockBuf, sizeof play.BlockBuf);
  }
  play.BlockPos = 0;
  if (got <= 0) {
    // The end of the file (or a file that cannot be read on) reads as Ctrl-Z,
    // every time it is asked for, at position 1 of an empty block.
    play.AtEnd = true;
    play.Done = true;
    play.BlockLen = 0;
    play.LastPos = 1;
    return kCtrlZ;
  }
  play.BlockLen = static_cast<int32_t>(got);
  play.BlockPos = 1;
  play.LastPos = 1;
  return play.BlockBuf[0];
}

void UnreadChar(AnsiPlay& play, char ch, uint16_t pos) {
  if (play.BackCount >= 2) return;  // a pipe test gives back two bytes at most
  play.Back[play.BackCount++] = {ch, pos};
}

std::string PipeToSgr(uint8_t n) {
  const std::string esc(1, '\x1b');
  if (n <= 7) {
    const char background = AnsiDigit((GetAttr() >> 4) & 7);
    return esc + "[0;3" + AnsiDigit(n) + "m" + esc + "[4" + background + "m";
  }
  if (n <= 15) return esc + "[1;3" + AnsiDigit(n - 8) + "m";
  if (n <= 23) return esc + "[4" + AnsiDigit(n - 16) + "m";
  return std::string();
}

void SetSlashPace(int32_t pace) {
  g_slashPace = pace;
}

void PlayAnsiFile(const std::string& FileName, int32_t Pace) {
  AnsiState state;
  ResetEscape(state);
  TInput keys;
  const int fd = OpenScreenFile(FileName);
  if (fd < 0) {
    // Cut like any short text, with the line end always after it.
    WriteText(ShortStr("File " + FileName + " not found."));
    NewLine();
    return;
  }
  // Closed on every way out of the play.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  AnsiPlay play(fd);
  play.Pace = Pace;
  Play(play, state, keys);
}

}  // namespace vora
