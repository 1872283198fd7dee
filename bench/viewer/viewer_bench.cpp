// The viewer's two costs: rendering an article into the document before the
// first page, and what one page-down sends to the terminal.
//
//   build-*/bench/viewer/viewer_bench --benchmark_counters_tabular=true
//
// The article (5000 lines of text with colour sequences, pipe codes, cursor
// moves and line erases, about 420 KB) is generated deterministically into a
// temporary directory at start and removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>

#include "bench/support/bench_support.h"
#include "console/tables/cp437.h"
#include "console/terminal/terminal_device.h"
#include "viewer/document.h"
#include "viewer/viewer.h"

using namespace vora;

// --- heap accounting: every allocation of the process passes through here ---

namespace {
bool g_tracking = false;
std::size_t g_live = 0;
std::size_t g_peak = 0;
std::size_t g_count = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);
}  // namespace

namespace {

void* TrackedAlloc(std::size_t size) {
  void* p = std::malloc(size + kHeader);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = size;
  if (g_tracking) {
    g_live += size;
    ++g_count;
    if (g_live > g_peak) g_peak = g_live;
  }
  return static_cast<char*>(p) + kHeader;
}

void TrackedFree(void* ptr) noexcept {
  if (ptr == nullptr) return;
  void* p = static_cast<char*>(ptr) - kHeader;
  const std::size_t size = *static_cast<std::size_t*>(p);
  if (g_tracking) g_live = size > g_live ? 0 : g_live - size;
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
  return TrackedAlloc(size);
}
void* operator new[](std::size_t size) {
  return TrackedAlloc(size);
}
void operator delete(void* ptr) noexcept {
  TrackedFree(ptr);
}
void operator delete[](void* ptr) noexcept {
  TrackedFree(ptr);
}
void operator delete(void* ptr, std::size_t) noexcept {
  TrackedFree(ptr);
}
void operator delete[](void* ptr, std::size_t) noexcept {
  TrackedFree(ptr);
}

namespace {

// An article as the magazine carries them: words in a few colours, the odd
// pipe code, block characters, an indent by cursor move, erased line ends.
std::string MakeArticle(int lines) {
  static const char* kWords[] = {"the",     "magazine", "terminal", "screen", "colour",
                                 "article", "block",    "shade",    "cursor", "sequence",
                                 "pipe",    "viewer",   "reader",   "page",   "line"};
  Lcg rng(0xa271c1e);
  std::string out;
  for (int i = 0; i < lines; ++i) {
    out += "\x1b[";
    out += std::to_string(rng.Below(2));
    out += ";3";
    out += std::to_string(rng.Below(8));
    out += "m";
    if (rng.Below(8) == 0) out += "\x1b[4C";
    int width = 0;
    while (width < 60) {
      switch (rng.Below(10)) {
        case 0:
          out.push_back('|');
          out.push_back(static_cast<char>('0' + rng.Below(2)));
          out.push_back(static_cast<char>('0' + rng.Below(10)));
          break;
        case 1:
          out += "\x1b[1;3";
          out += std::to_string(rng.Below(8));
          out += "m";
          break;
        case 2:
          out += std::string(4, static_cast<char>('\xb0' + rng.Below(3)));
          width += 4;
          break;
        default: {
          const std::string w = kWords[rng.Below(15)];
          out += w + " ";
          width += static_cast<int>(w.size()) + 1;
        }
      }
    }
    if (rng.Below(4) == 0) out += "\x1b[K";
    out += "\x1b[0m\r\n";
  }
  return out;
}

struct ArticleFile {
  ArticleFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vora-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Dir = tmpl;
    Path = (Dir / "article.txt").string();
    const std::string text = MakeArticle(MaxLines);
    Size = text.size();
    std::ofstream(Path, std::ios::binary) << text;
  }
  ~ArticleFile() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
  std::filesystem::path Dir;
  std::string Path;
  std::size_t Size = 0;
};

const ArticleFile& File() {
  static const ArticleFile file;
  return file;
}

// Clear and load into a document made once, as a view that is already open would.
void BM_LoadArticle(benchmark::State& state) {
  auto doc = std::make_unique<TMsgBaseAnsi>();
  std::size_t allocs = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    g_live = g_peak = g_count = 0;
    g_tracking = true;
    doc->Clear();
    LoadFromFile(*doc, File().Path);
    g_tracking = false;
    allocs = g_count;
    peak = g_peak;
    benchmark::DoNotOptimize(doc->LineCount);
  }
  if (doc->LineCount != MaxLines) state.SkipWithError("article did not fill the document");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().Size));
  state.counters["lines"] = doc->LineCount;
  state.counters["heap_allocs"] = static_cast<double>(allocs);
  state.counters["heap_peak_B"] = static_cast<double>(peak);
}
BENCHMARK(BM_LoadArticle)->Unit(benchmark::kMillisecond);

// What ViewFile does before the first page: make the document, clear it, load.
void BM_NewDocumentAndLoad(benchmark::State& state) {
  std::size_t allocs = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    g_live = g_peak = g_count = 0;
    g_tracking = true;
    auto doc = std::make_unique<TMsgBaseAnsi>();
    doc->Clear();
    LoadFromFile(*doc, File().Path);
    benchmark::DoNotOptimize(doc->LineCount);
    doc.reset();
    g_tracking = false;
    allocs = g_count;
    peak = g_peak;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().Size));
  state.counters["heap_allocs"] = static_cast<double>(allocs);
  state.counters["heap_peak_B"] = static_cast<double>(peak);
  state.counters["doc_B"] = static_cast<double>(sizeof(TMsgBaseAnsi));
  state.counters["maxrss_KiB"] = static_cast<double>(usage.ru_maxrss);
}
BENCHMARK(BM_NewDocumentAndLoad)->Unit(benchmark::kMillisecond);

// --- what the terminal receives ---

// A view of the article on a terminal device whose output is counted.
class TerminalView {
 public:
  TerminalView() {
    TerminalDevice::Config config;
    config.TakeOver = false;
    config.Utf8 = true;
    config.Cols = 80;
    config.Rows = 25;
    config.Sink = [this](std::string_view bytes) { sent_ += bytes.size(); };
    term_ = std::make_unique<TerminalDevice>(config);
    session_ = std::make_unique<ConsoleSession>(*term_);
    view.FileName = File().Path;
    view.Doc = std::make_unique<TMsgBaseAnsi>();
    LoadFromFile(*view.Doc, view.FileName);
    view.Bar = BlockBarStyle();
    DrawPage(view);
    term_->Sync();
  }
  ~TerminalView() { session_.reset(); }

  // Cells of the terminal grid that differ from before, and the UTF-8 bytes
  // their glyphs take: the least any encoding of the change must send.
  void Snapshot() {
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) before_[y * 80 + x] = term_->Cell(x, y);
    }
  }
  void CountChanged(std::size_t& cells, std::size_t& glyphBytes) const {
    cells = glyphBytes = 0;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const ScreenCell& now = term_->Cell(x, y);
        if (now == before_[y * 80 + x]) continue;
        ++cells;
        glyphBytes += Cp437GlyphUtf8(static_cast<uint8_t>(now.Char)).size();
      }
    }
  }

  void Send() { term_->Sync(); }
  std::size_t Sent() const { return sent_; }
  void ResetSent() { sent_ = 0; }

  TViewState view;

 private:
  std::unique_ptr<TerminalDevice> term_;
  std::unique_ptr<ConsoleSession> session_;
  ScreenCell before_[25 * 80];
  std::size_t sent_ = 0;
};

// Moves the view by step lines each iteration (wrapping at the end) and counts
// what one redraw sends.
void MoveAndCount(benchmark::State& state, int step) {
  TerminalView tv;
  std::size_t bytes = 0, cells = 0, glyphBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tv.Snapshot();
    tv.ResetSent();
    tv.view.TopLine += step;
    if (tv.view.TopLine > MaxLines - tv.view.PageHeight + 1) tv.view.TopLine = 1;
    state.ResumeTiming();
    DrawPage(tv.view);
    tv.Send();
    state.PauseTiming();
    std::size_t c = 0, g = 0;
    tv.CountChanged(c, g);
    bytes += tv.Sent();
    cells += c;
    glyphBytes += g;
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes) / n;
  state.counters["changed_cells"] = static_cast<double>(cells) / n;
  state.counters["glyph_bytes"] = static_cast<double>(glyphBytes) / n;
  state.counters["bytes_per_cell"] =
      cells > 0 ? static_cast<double>(bytes) / static_cast<double>(cells) : 0;
}

void BM_PageDownBytes(benchmark::State& state) {
  MoveAndCount(state, 16);
}
BENCHMARK(BM_PageDownBytes)->Unit(benchmark::kMicrosecond);

void BM_LineDownBytes(benchmark::State& state) {
  MoveAndCount(state, 1);
}
BENCHMARK(BM_LineDownBytes)->Unit(benchmark::kMicrosecond);

// The same page drawn again: nothing changed, so nothing should be sent.
void BM_RedrawSamePageBytes(benchmark::State& state) {
  MoveAndCount(state, 0);
}
BENCHMARK(BM_RedrawSamePageBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
