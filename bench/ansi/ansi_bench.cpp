// Throughput of the screen file player at pace 0, beside iconv converting the
// same file from code page 437 to UTF-8 in the same run.
//
//   build-*/bench/ansi/ansi_bench --benchmark_counters_tabular=true
//
// The screen file (about 256 KiB of colour sequences, cursor moves, block
// characters, pipe codes and line ends) is generated deterministically into a
// temporary directory at start and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "ansi/ansi_player.h"
#include "bench/support/bench_support.h"
#include "console/memory/memory_device.h"
#include "console/terminal/terminal_device.h"

using namespace vora;

extern char** environ;

namespace {

constexpr std::size_t kFileSize = 256 * 1024;

// Art-like content: mostly colour changes and runs of shade and block glyphs
// on 80-column lines, with positioning, line erases, pipe codes, the odd clear.
// Scrolling: lines run on and the screen scrolls, as a long file does in a terminal.
// Pages: every 24 lines the screen is cleared, as a slide show of screens.
enum class Layout { Scrolling, Pages };

std::string MakeScreenFile(Layout layout) {
  static const char kGlyphs[] = "\xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf\xc4\xcd\xb3\xba\xfe";
  static const char kText[] = "vora disk magazine 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  Lcg rng(0x5eed);
  std::string out;
  out.reserve(kFileSize + 256);
  int column = 0;
  int line = 0;
  auto endLine = [&] {
    out += "\r\n";
    column = 0;
    if (layout == Layout::Pages && ++line == 24) {
      out += "\x1b[2J";
      line = 0;
    }
  };
  // Lines stay within 79 columns, so only line ends move down a row.
  auto Fit = [&](uint32_t n) { return std::min<uint32_t>(n, static_cast<uint32_t>(79 - column)); };
  while (out.size() < kFileSize) {
    switch (rng.Below(16)) {
      case 0:
      case 1:
      case 2:
        out +=
            "\x1b[" + std::to_string(rng.Below(2)) + ";" + std::to_string(30 + rng.Below(8)) + "m";
        break;
      case 3:
        out += "\x1b[" + std::to_string(40 + rng.Below(8)) + "m";
        break;
      case 4:
        out += "|" + std::string(1, static_cast<char>('0' + rng.Below(3))) +
               std::string(1, static_cast<char>('0' + rng.Below(4)));
        break;
      case 5:
        if (column > 0) endLine();
        break;
      case 6: {
        const uint32_t n = Fit(1 + rng.Below(6));
        out += "\x1b[" + std::to_string(n) + "C";
        column += static_cast<int>(n);
        break;
      }
      case 7:
        if (layout == Layout::Scrolling && rng.Below(8) == 0) {
          out += "\x1b[" + std::to_string(1 + rng.Below(25)) + ";" +
                 std::to_string(1 + rng.Below(80)) + "H";
        } else {
          out += "\x1b[K";  // leaves the cursor in column 80: the line ends here
          endLine();
        }
        break;
      case 8:
        if (layout == Layout::Scrolling && rng.Below(64) == 0) out += "\x1b[2J";
        break;
      case 9: {
        const uint32_t n = Fit(4 + rng.Below(20));
        for (uint32_t i = 0; i < n; ++i) out += kText[rng.Below(sizeof kText - 1)];
        column += static_cast<int>(n);
        break;
      }
      default: {
        const uint32_t n = Fit(2 + rng.Below(14));
        const char glyph = kGlyphs[rng.Below(sizeof kGlyphs - 1)];
        out.append(n, glyph);
        column += static_cast<int>(n);
        break;
      }
    }
    if (column >= 79) endLine();
  }
  out += '\x1a';
  return out;
}

// The temporary directory with the two screen files, made once per run.
struct ScreenFiles {
  struct One {
    std::string Path;
    std::size_t Size = 0;
  };
  ScreenFiles() {
    char tmpl[] = "/tmp/vora-ansi-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    Dir = tmpl;
    Files[0] = Write("scroll.ans", MakeScreenFile(Layout::Scrolling));
    Files[1] = Write("pages.ans", MakeScreenFile(Layout::Pages));
  }
  ~ScreenFiles() { std::filesystem::remove_all(Dir); }
  One Write(const std::string& name, const std::string& bytes) const {
    One f{Dir + "/" + name, bytes.size()};
    std::ofstream(f.Path, std::ios::binary) << bytes;
    return f;
  }
  std::string Dir;
  One Files[2];
};

ScreenFiles& Files() {
  static ScreenFiles files;
  return files;
}

// The file a benchmark's argument names: 0 scrolling, 1 pages.
const ScreenFiles::One& File(const benchmark::State& state) {
  return Files().Files[state.range(0)];
}

// Runs iconv on the screen file with its output going to outPath; true on success.
bool RunIconv(const std::string& inPath, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string from = "-f", cp = "CP437", to = "-t", utf = "UTF-8", prog = "iconv";
  std::string path = inPath;
  char* argv[] = {prog.data(), from.data(), cp.data(), to.data(), utf.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "iconv", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_Iconv(benchmark::State& state) {
  const std::string& in = File(state).Path;
  for (auto _ : state) {
    if (!RunIconv(in, "/dev/null")) {
      state.SkipWithError("iconv failed");
      return;
    }
  }
  const std::string sized = Files().Dir + "/iconv.out";
  RunIconv(in, sized);
  struct stat st {};
  stat(sized.c_str(), &st);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File(state).Size));
  state.counters["bytes_out"] = static_cast<double>(st.st_size);
}
BENCHMARK(BM_Iconv)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A console that keeps nothing: what is left is the player, the interpreter and
// the screen driver's model.
class NullDevice : public ConsoleDevice {
 public:
  int BufferHeight() override { return 25; }
  void SetBufferSize(int, int) override {}
  void SetWindow(const ConsoleRect&) override {}
  void SetCursorInfo(int, bool) override {}
  void SetCursorPosition(int, int) override {}
  void WriteCells(const ScreenCell*, int width, int height, const ConsoleRect&) override {
    Cells += static_cast<uint64_t>(width * height);
  }
  void FillAttribute(uint8_t, int, int, int) override {}
  void FillCharacter(uint8_t, int, int, int) override {}
  void ScrollRect(const ConsoleRect&, const ConsoleRect&, int, int, ScreenCell) override {}
  uint8_t ReadAttribute(int, int) override { return 7; }
  void SetInputMode(uint32_t) override {}
  bool WaitInput(uint32_t) override { return false; }
  bool ReadInputEvent(InputEvent&) override { return false; }
  uint32_t PendingEvents() override { return 0; }
  void Sleep(uint32_t) override {}
  uint64_t TickCount() override { return 0; }
  uint64_t Cells = 0;
};

void BM_PlayNullDevice(benchmark::State& state) {
  NullDevice dev;
  {
    ConsoleSession session(dev);
    for (auto _ : state) PlayAnsiFile(File(state).Path, 0);
  }
  benchmark::DoNotOptimize(dev.Cells);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File(state).Size));
}
BENCHMARK(BM_PlayNullDevice)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with the screen's ASCII mode on: every cell sent goes through the
// look-alike table on its way to the device.
void BM_PlayNullDeviceAscii(benchmark::State& state) {
  NullDevice dev;
  {
    ConsoleSession session(dev);
    Screen->AsciiGlyphs = true;
    for (auto _ : state) PlayAnsiFile(File(state).Path, 0);
  }
  benchmark::DoNotOptimize(dev.Cells);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File(state).Size));
}
BENCHMARK(BM_PlayNullDeviceAscii)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlayMemoryDevice(benchmark::State& state) {
  MemoryDevice dev;
  {
    ConsoleSession session(dev);
    for (auto _ : state) PlayAnsiFile(File(state).Path, 0);
    benchmark::DoNotOptimize(dev.Cell(0, 0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File(state).Size));
  state.counters["sleeps"] = static_cast<double>(dev.Sleeps.size());
}
BENCHMARK(BM_PlayMemoryDevice)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The terminal device as the program uses it, its output going to /dev/null and
// its input a pipe nobody writes to (so a keyboard poll is a real system call).
// A fresh device per play, so bytes_out is what one play of the file sends.
void PlayTerminalDevice(benchmark::State& state, bool trueColor) {
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int input[2] = {-1, -1};
  if (sink < 0 || pipe2(input, O_CLOEXEC) != 0) {
    state.SkipWithError("no /dev/null or pipe");
    return;
  }
  uint64_t bytes = 0;
  for (auto _ : state) {
    TerminalDevice::Config config;
    config.InFd = input[0];
    config.OutFd = sink;
    config.Utf8 = true;
    config.TrueColor = trueColor;
    config.TakeOver = false;
    TerminalDevice dev(config);
    {
      ConsoleSession session(dev);
      PlayAnsiFile(File(state).Path, 0);
      dev.Sync();
    }
    bytes = dev.BytesWritten();
  }
  close(input[0]);
  close(input[1]);
  close(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File(state).Size));
  state.counters["bytes_out"] = static_cast<double>(bytes);
}

void BM_PlayTerminalDevice16(benchmark::State& state) {
  PlayTerminalDevice(state, false);
}
BENCHMARK(BM_PlayTerminalDevice16)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlayTerminalDeviceTrueColor(benchmark::State& state) {
  PlayTerminalDevice(state, true);
}
BENCHMARK(BM_PlayTerminalDeviceTrueColor)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// --write-screens=DIR writes the two generated screen files into DIR and ends,
// so they can be looked at or fed to other tools; anything else goes to the
// benchmark library.
int main(int argc, char** argv) {
  const std::string flag = "--write-screens=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind(flag, 0) == 0) {
      const std::string dir = arg.substr(flag.size());
      for (auto [name, layout] :
           {std::pair{"scroll.ans", Layout::Scrolling}, std::pair{"pages.ans", Layout::Pages}}) {
        std::ofstream(dir + "/" + name, std::ios::binary) << MakeScreenFile(layout);
      }
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
