// The screen file player: the input written to a file and played twice on
// fresh memory consoles, once at pace 0 with no keys and once at a small pace
// with scripted keys. The pace and the pace keys change only when the player
// pauses, never what it draws: unless ESC stopped the second play, both must
// leave the same screen.
//
// Input (the option bytes are taken from the end, so a plain screen file is a
// seed as it is):
//   last byte       bit 0: a 50-row console; bits 1-3: the small pace - 1;
//                   bits 4-6: the second command-line argument the "/" key reads
//   two bytes       five keys of 3 bits each (none, ESC, + - * /, a letter, Up)
//   one byte        milliseconds between the keys on the console's clock
//   the rest        the screen file
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ansi/ansi_player.h"
#include "process/program_env.h"
#include "tests/fuzz/fuzz_support.h"

using namespace vora;

namespace {

struct Played {
  GridImage Cells;
  int CursorX = 0;
  int CursorY = 0;
  uint8_t Attr = 0;
};

Played Snapshot(const FuzzConsole& console) {
  Played p;
  p.Cells.Take(console.dev);
  p.CursorX = console.screen->Cursor.X;
  p.CursorY = console.screen->Cursor.Y;
  p.Attr = console.screen->TextAttr;
  return p;
}

bool Same(const Played& a, const Played& b) {
  return a.Cells == b.Cells && a.CursorX == b.CursorX && a.CursorY == b.CursorY && a.Attr == b.Attr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const uint8_t options = in.ConsumeIntegral<uint8_t>();
  const uint16_t keyBits = in.ConsumeIntegral<uint16_t>();
  const uint8_t keyGap = in.ConsumeIntegral<uint8_t>();
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();

  const int rows = (options & 1) != 0 ? 50 : 25;
  const int32_t smallPace = 1 + ((options >> 1) & 7);
  static const char* const kArgs[8] = {nullptr, "", "7", "-3", "x1F", "junk", "0", "4097"};
  const char* arg = kArgs[(options >> 4) & 7];
  ProgramArgs.clear();
  if (arg != nullptr) ProgramArgs = {"--silent", arg};

  static FuzzMemFile screenFile("screen.ans");
  const std::string& path = screenFile.Hold(file.data(), file.size());

  Played plain;
  {
    FuzzConsole console(rows);
    PlayAnsiFile(path, 0);
    console.CheckScreen();
    FUZZ_CHECK(console.dev.SleptMs == 0);  // pace 0 never pauses
    plain = Snapshot(console);
  }

  bool stopped = false;
  {
    FuzzConsole console(rows);
    static const uint8_t kKeys[8] = {0, 27, '+', '-', '*', '/', 'q', 0};
    for (int i = 0; i < 5; ++i) {
      const int k = (keyBits >> (3 * i)) & 7;
      if (k == 0) continue;
      const uint64_t due = uint64_t{keyGap} * static_cast<uint64_t>(i + 1);
      if (k == 7) {
        console.dev.PushExtendedAt(due, 72, 0x26, kEnhancedKey);  // Up: read and ignored
      } else {
        console.dev.PushCharAt(due, kKeys[k]);
        stopped = stopped || kKeys[k] == 27;
      }
    }
    PlayAnsiFile(path, smallPace);
    console.CheckScreen();
    // Every pause is the same 6 ms.
    for (const uint32_t ms : console.dev.Sleeps) FUZZ_CHECK(ms == 6);
    if (!stopped) FUZZ_CHECK(Same(plain, Snapshot(console)));
  }
  return 0;
}
