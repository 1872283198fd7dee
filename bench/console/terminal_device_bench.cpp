// The terminal device's output: bytes and time to send a whole screen, an
// unchanged screen and one changed cell; and the key decoder's speed.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_device.h"

using namespace vora;

namespace {

struct Counting {
  uint64_t Bytes = 0;
  TerminalDevice::Config Config(bool trueColor) {
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.TrueColor = trueColor;
    c.Sink = [this](std::string_view s) { Bytes += s.size(); };
    return c;
  }
};

// A screen like the magazine's art: runs of one colour with block and line
// glyphs, changing every few cells. seed varies it, so two screens differ in every cell.
std::vector<ScreenCell> VariedScreen(int seed) {
  std::vector<ScreenCell> cells(80 * 25);
  static constexpr uint8_t kGlyphs[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD, 'a', 'Z'};
  for (int i = 0; i < 80 * 25; ++i) {
    const int run = (i + seed * 7) / 5;
    cells[static_cast<std::size_t>(i)] = {static_cast<uint16_t>(kGlyphs[(i + seed) % 10]),
                                          static_cast<uint16_t>((run * 37 + seed * 11) % 256)};
  }
  return cells;
}

void Draw(TerminalDevice& dev, const std::vector<ScreenCell>& cells) {
  dev.WriteCells(cells.data(), 80, 25, {0, 0, 79, 24});
}

void BM_FullScreen(benchmark::State& state) {
  Counting out;
  TerminalDevice dev(out.Config(state.range(0) != 0));
  const std::vector<ScreenCell> screens[2] = {VariedScreen(1), VariedScreen(2)};
  dev.Sync();
  out.Bytes = 0;
  int flip = 0;
  for (auto _ : state) {
    Draw(dev, screens[flip ^= 1]);
    dev.Sync();
  }
  state.counters["bytes_per_send"] =
      benchmark::Counter(static_cast<double>(out.Bytes), benchmark::Counter::kAvgIterations);
  state.SetLabel(state.range(0) != 0 ? "truecolor" : "16 colours");
}
BENCHMARK(BM_FullScreen)->Arg(0)->Arg(1);

void BM_UnchangedScreen(benchmark::State& state) {
  Counting out;
  TerminalDevice dev(out.Config(false));
  const std::vector<ScreenCell> screen = VariedScreen(1);
  Draw(dev, screen);
  dev.Sync();
  out.Bytes = 0;
  for (auto _ : state) {
    Draw(dev, screen);  // the same cells written again
    dev.Sync();
  }
  if (out.Bytes != 0) state.SkipWithError("an unchanged screen sent bytes");
  state.counters["bytes_per_send"] =
      benchmark::Counter(static_cast<double>(out.Bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedScreen);

void BM_OneChangedCell(benchmark::State& state) {
  Counting out;
  TerminalDevice dev(out.Config(false));
  Draw(dev, VariedScreen(1));
  dev.Sync();
  out.Bytes = 0;
  uint16_t ch = 'a';
  for (auto _ : state) {
    ch = ch == 'a' ? 'b' : 'a';
    const ScreenCell cell{ch, 0x1E};
    dev.WriteCells(&cell, 1, 1, {40, 12, 40, 12});
    dev.Sync();
  }
  state.counters["bytes_per_send"] =
      benchmark::Counter(static_cast<double>(out.Bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OneChangedCell);

void BM_ScrollOneLine(benchmark::State& state) {
  // The screen driver's scroll at the bottom row, then a new line of text.
  Counting out;
  TerminalDevice dev(out.Config(false));
  Draw(dev, VariedScreen(1));
  dev.Sync();
  out.Bytes = 0;
  const ConsoleRect window{0, 0, 79, 24};
  std::vector<ScreenCell> line(80);
  int n = 0;
  for (auto _ : state) {
    for (int x = 0; x < 80; ++x) {
      line[static_cast<std::size_t>(x)] = {static_cast<uint16_t>('a' + (x + n) % 26),
                                           static_cast<uint16_t>(x < 40 ? 0x1E : 0x4F)};
    }
    ++n;
    dev.ScrollRect(window, window, 0, -1, ScreenCell{32, 7});
    dev.WriteCells(line.data(), 80, 1, {0, 24, 79, 24});
    dev.Sync();
  }
  state.counters["bytes_per_send"] =
      benchmark::Counter(static_cast<double>(out.Bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollOneLine);

void BM_DecodeKeys(benchmark::State& state) {
  // Typing mixed with cursor and function keys of several terminal families.
  std::string input;
  for (int i = 0; i < 100; ++i) {
    input += "hello \x1b[A\x1b[1;5D\x1bOP\x1b[21;5~\x1bx\xc3\xa9\x1b[3$\x1b[97;5u\r";
  }
  KeyDecoder decoder;
  InputEvent ev;
  std::size_t events = 0;
  for (auto _ : state) {
    decoder.Feed(input, 0);
    while (decoder.Next(ev)) ++events;
  }
  benchmark::DoNotOptimize(events);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_DecodeKeys);

}  // namespace
