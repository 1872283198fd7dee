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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ansi/ansi_player.h"
#include "console/memory_device.h"
#include "text/console_helpers.h"

extern char** environ;

namespace {

constexpr std::size_t kFileSize = 256 * 1024;

// A small deterministic generator, so every run plays the same bytes.
class Lcg {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state_ >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint64_t state_ = 0x5eed;
};

// Art-like content: mostly colour changes and runs of shade and block glyphs
// on 80-column lines, with positioning, line erases, pipe codes, the odd clear.
std::string MakeScreenFile() {
  static const char kGlyphs[] = "\xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf\xc4\xcd\xb3\xba\xfe";
  static const char kText[] = "vora disk magazine 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  Lcg rng;
  std::string out;
  out.reserve(kFileSize + 256);
  int column = 0;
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
        if (column > 0) {
          out += "\r\n";
          column = 0;
        }
        break;
      case 6: {
        const uint32_t n = 1 + rng.Below(6);
        out += "\x1b[" + std::to_string(n) + "C";
        column += static_cast<int>(n);
        break;
      }
      case 7:
        if (rng.Below(8) == 0) {
          out += "\x1b[" + std::to_string(1 + rng.Below(25)) + ";" +
                 std::to_string(1 + rng.Below(80)) + "H";
        } else {
          out += "\x1b[K";
        }
        break;
      case 8:
        if (rng.Below(64) == 0) out += "\x1b[2J";
        break;
      case 9: {
        const uint32_t n = 4 + rng.Below(20);
        for (uint32_t i = 0; i < n; ++i) out += kText[rng.Below(sizeof kText - 1)];
        column += static_cast<int>(n);
        break;
      }
      default: {
        const uint32_t n = 2 + rng.Below(14);
        const char glyph = kGlyphs[rng.Below(sizeof kGlyphs - 1)];
        out.append(n, glyph);
        column += static_cast<int>(n);
        break;
      }
    }
    if (column >= 80) {
      out += "\r\n";
      column = 0;
    }
  }
  out += '\x1a';
  return out;
}

// The temporary directory with the screen file, made once per run.
struct ScreenFile {
  ScreenFile() {
    char tmpl[] = "/tmp/vora-ansi-bench-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp failed");
    Dir = tmpl;
    Path = Dir + "/big.ans";
    const std::string bytes = MakeScreenFile();
    Size = bytes.size();
    std::ofstream(Path, std::ios::binary) << bytes;
  }
  ~ScreenFile() { std::filesystem::remove_all(Dir); }
  std::string Dir;
  std::string Path;
  std::size_t Size = 0;
};

ScreenFile& File() {
  static ScreenFile file;
  return file;
}

// Runs iconv on the screen file with its output going to outPath; true on success.
bool RunIconv(const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string from = "-f", cp = "CP437", to = "-t", utf = "UTF-8", prog = "iconv";
  std::string path = File().Path;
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
  for (auto _ : state) {
    if (!RunIconv("/dev/null")) {
      state.SkipWithError("iconv failed");
      return;
    }
  }
  const std::string sized = File().Dir + "/iconv.out";
  RunIconv(sized);
  struct stat st {};
  stat(sized.c_str(), &st);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().Size));
  state.counters["bytes_out"] = static_cast<double>(st.st_size);
}
BENCHMARK(BM_Iconv)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlayMemoryDevice(benchmark::State& state) {
  MemoryDevice dev;
  SetConsoleDevice(&dev);
  {
    TOutput scr(true);
    TInput kb;
    SetConsoleObjects(&scr, &kb);
    for (auto _ : state) PlayAnsiFile(File().Path, 0);
    benchmark::DoNotOptimize(dev.Cell(0, 0));
    SetConsoleObjects(nullptr, nullptr);
  }
  SetConsoleDevice(nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().Size));
  state.counters["sleeps"] = static_cast<double>(dev.Sleeps.size());
}
BENCHMARK(BM_PlayMemoryDevice)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
