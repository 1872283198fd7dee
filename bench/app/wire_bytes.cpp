// Bytes the terminal device sends, as the magazine draws:
//
//   wire_bytes screen PACE FILE...   each screen file played on a fresh 80x25
//                                    terminal after the start-up clear, at PACE
//   wire_bytes viewer FILE...        each text opened in the viewer (rows 7 to
//                                    22), then one line down
//
// One line per file: "<kind> <file> <bytes>" (the viewer gives "open" and
// "line-down"; with WIRE_SHOW set, the bytes of the line down go to standard
// error). The terminal is UTF-8 with 16 colours. The player's pauses
// send what is pending, as on a real terminal, but do not wait, so the run is
// quick and the bytes are the same.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ansi/ansi_player.h"
#include "bench/support/bench_support.h"
#include "console/terminal_device.h"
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

struct Counted {
  Counted() {
    TerminalDevice::Config c;
    c.TakeOver = false;
    c.Utf8 = true;
    c.TrueColor = false;
    c.Cols = 80;
    c.Rows = 25;
    c.Sink = [this](std::string_view s) {
      Bytes += s.size();
      if (Show) Seen.append(s);
    };
    Term = std::make_unique<QuickTerminal>(c);
    Session = std::make_unique<ConsoleSession>(*Term);
  }
  ~Counted() { Session.reset(); }
  std::size_t Bytes = 0;
  bool Show = std::getenv("WIRE_SHOW") != nullptr;  // the line-down bytes on standard error
  std::string Seen;
  std::unique_ptr<QuickTerminal> Term;
  std::unique_ptr<ConsoleSession> Session;
};

int Screens(int pace, int count, char** files) {
  for (int i = 0; i < count; ++i) {
    Counted c;
    // What start-up does before the first screen.
    ClearScreen();
    ResetTerminal();
    PlayAnsiFile(files[i], pace);
    c.Term->Sync();
    std::printf("screen %s %zu\n", files[i], c.Bytes);
  }
  return 0;
}

int Viewer(int count, char** files) {
  for (int i = 0; i < count; ++i) {
    Counted c;
    ClearScreen();
    ResetTerminal();
    TViewState view;
    view.FileName = files[i];
    view.Doc = std::make_unique<TMsgBaseAnsi>();
    LoadFromFile(*view.Doc, view.FileName);
    view.Bar = BlockBarStyle();
    DrawPage(view);
    c.Term->Sync();
    std::printf("open %s %zu\n", files[i], c.Bytes);
    c.Bytes = 0;
    c.Seen.clear();
    view.TopLine += 1;  // what Down does
    DrawPage(view);
    c.Term->Sync();
    for (char ch : c.Seen) {
      if (ch == '\x1b') {
        std::fputs("\\e", stderr);
      } else {
        std::fputc(ch, stderr);
      }
    }
    if (c.Show) std::fputc('\n', stderr);
    std::printf("line-down %s %zu\n", files[i], c.Bytes);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "screen" && argc > 3) return Screens(std::atoi(argv[2]), argc - 3, argv + 3);
  if (mode == "viewer" && argc > 2) return Viewer(argc - 2, argv + 2);
  std::fputs("usage: wire_bytes screen PACE FILE... | wire_bytes viewer FILE...\n", stderr);
  return 2;
}
