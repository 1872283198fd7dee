// Bytes the terminal device sends, as the magazine draws:
//
//   wire_bytes [--colours 16|256|24] screen PACE FILE...
//       each screen file played on a fresh 80x25 terminal after the start-up
//       clear, at PACE
//   wire_bytes [--colours 16|256|24] viewer [--moves N] FILE...
//       each text opened in the viewer in the band the magazine shows it in
//       (rows 5 to 22 for the editorial and the about page, 7 to 22 for the
//       rest), then N lines down one at a time (1 unless given), then as many
//       lines up
//
// One line per file and step: "<kind> <file> <bytes>" (the viewer gives
// "band <file> <first row> <last row>" first, then "open", then "down-K" and
// "up-K" for the K-th move each way; with WIRE_SHOW
// set, the bytes of each step go to standard error, ESC shown as \e). The
// terminal is UTF-8 with the 16 colours unless --colours says otherwise. The
// player's pauses send what is pending, as on a real terminal, but do not
// wait, so the run is quick and the bytes are the same.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ansi/ansi_player.h"
#include "app/view_bands.h"
#include "bench/support/bench_support.h"
#include "console/terminal/terminal_device.h"
#include "text/console_helpers.h"
#include "viewer/document.h"
#include "viewer/viewer.h"

using namespace vora;

namespace {

class QuickTerminal : public TerminalDevice {
 public:
  explicit QuickTerminal(Config c) : TerminalDevice(std::move(c)) {}
  void Sleep(uint32_t) override { Sync(); }
};

int g_colours = 16;

struct Counted {
  Counted() {
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.Utf8 = true;
    c.TrueColor = g_colours == 24;
    c.Colours256 = g_colours == 256;
    c.Cols = 80;
    c.Rows = 25;
    c.Sink = [this](std::string_view s) {
      Bytes += s.size();
      if (Show) Seen.append(s);
    };
    Term = std::make_unique<QuickTerminal>(c);
    Session = std::make_unique<ConsoleSession>(*Term);
    // As start-up does: the cursor shows only in the input line.
    Term->SetCursorInfo(25, false);
  }
  ~Counted() { Session.reset(); }
  std::size_t Bytes = 0;
  bool Show = std::getenv("WIRE_SHOW") != nullptr;  // the line-down bytes on standard error
  std::string Seen;
  std::unique_ptr<QuickTerminal> Term;
  std::unique_ptr<ConsoleSession> Session;
};

// The bytes of one step on standard error, when asked for.
void Show(Counted& c, const char* what) {
  if (!c.Show) return;
  std::fprintf(stderr, "%s: ", what);
  for (char ch : c.Seen) {
    if (ch == '\x1b') {
      std::fputs("\\e", stderr);
    } else {
      std::fputc(ch, stderr);
    }
  }
  std::fputc('\n', stderr);
  c.Seen.clear();
}

int Screens(int pace, int count, char** files) {
  for (int i = 0; i < count; ++i) {
    Counted c;
    // What start-up does before the first screen.
    ClearScreen();
    ResetTerminal();
    PlayAnsiFile(files[i], pace);
    c.Term->Sync();
    Show(c, "screen");
    std::printf("screen %s %zu\n", files[i], c.Bytes);
  }
  return 0;
}

int Viewer(int moves, int count, char** files) {
  for (int i = 0; i < count; ++i) {
    Counted c;
    ClearScreen();
    ResetTerminal();
    TViewState view;
    view.FileName = files[i];
    // The resource name is the file's name without its folder and extension.
    std::string_view name = view.FileName;
    name = name.substr(name.find_last_of("/\\") + 1);
    name = name.substr(0, name.find('.'));
    const ViewBand band = BandForText(name);
    view.FirstRow = band.FirstRow;
    view.LastRow = band.LastRow;
    std::printf("band %s %d %d\n", files[i], band.FirstRow, band.LastRow);
    view.Doc = std::make_unique<TMsgBaseAnsi>();
    LoadFromFile(*view.Doc, view.FileName);
    view.Bar = BlockBarStyle();
    DrawPage(view);
    c.Term->Sync();
    Show(c, "open");
    std::printf("open %s %zu\n", files[i], c.Bytes);
    // What Down and Up do, as far as the text goes.
    const int32_t last = std::max<int32_t>(1, view.Doc->LineCount - view.PageHeight + 1);
    for (const int step : {1, -1}) {
      for (int k = 1; k <= moves; ++k) {
        const int32_t to = view.TopLine + step;
        if (to < 1 || to > last) break;
        c.Bytes = 0;
        view.TopLine = to;
        DrawPage(view);
        c.Term->Sync();
        const std::string kind = (step > 0 ? "down-" : "up-") + std::to_string(k);
        Show(c, kind.c_str());
        std::printf("%s %s %zu\n", kind.c_str(), files[i], c.Bytes);
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--colours") {
    g_colours = std::atoi(argv[2]);
    first = 3;
  }
  const std::string mode = argc > first ? argv[first] : "";
  char** rest = argv + first + 1;
  int left = argc - first - 1;
  if (mode == "screen" && left > 1) return Screens(std::atoi(rest[0]), left - 1, rest + 1);
  if (mode == "viewer" && left > 0) {
    int moves = 1;
    if (left > 2 && std::string(rest[0]) == "--moves") {
      moves = std::atoi(rest[1]);
      rest += 2;
      left -= 2;
    }
    if (left > 0) return Viewer(moves, left, rest);
  }
  std::fputs(
      "usage: wire_bytes [--colours 16|256|24] screen PACE FILE...\n"
      "       wire_bytes [--colours 16|256|24] viewer [--moves N] FILE...\n",
      stderr);
  return 2;
}
