// vora-render: what the magazine shows of a screen file or a text, from the
// magazine's own code. A screen is played through the ANSI player and screen
// interpreter onto the memory device; a text is loaded into the viewer's
// document. The cells are printed in the format described in README.md here,
// for the art and text tools and for anyone who wants to look.
//
//   vora-render screen FILE...
//   vora-render text FILE...
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "ansi/ansi_player.h"
#include "base/fd_io.h"
#include "base/key_codes.h"
#include "base/pipe_code.h"
#include "console/drivers/console_device.h"
#include "console/drivers/m_Input.h"
#include "console/drivers/m_Output.h"
#include "console/memory/memory_device.h"
#include "console/tables/cp437.h"
#include "text/console_helpers.h"
#include "viewer/document.h"

#ifdef _WIN32
#include <io.h>
#endif

using namespace vora;

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

// The memory device, counting what the screen's checks need to know: scrolls,
// and cells written where the console has no cell (outside its 80 columns).
class CountingDevice : public MemoryDevice {
 public:
  CountingDevice() : MemoryDevice(kRows) {}
  void ScrollRect(const ConsoleRect& scroll, const ConsoleRect& clip, int destX, int destY,
                  ScreenCell fill) override {
    ++Scrolls;
    MemoryDevice::ScrollRect(scroll, clip, destX, destY, fill);
  }
  void WriteCells(const ScreenCell* cells, int width, int height,
                  const ConsoleRect& target) override {
    for (int y = target.Top; y <= target.Bottom; ++y) {
      for (int x = target.Left; x <= target.Right; ++x) {
        if (x < 0 || x >= kCols || y < 0 || y >= Rows()) ++Clipped;
      }
    }
    MemoryDevice::WriteCells(cells, width, height, target);
  }
  int Scrolls = 0;
  int Clipped = 0;
};

std::string Out;

void Put(std::string_view s) {
  Out += s;
}

void PutNumber(long long n) {
  Out += std::to_string(n);
}

void PutHex(unsigned v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  Out += kDigits[(v >> 4) & 15];
  Out += kDigits[v & 15];
}

// One row of cells: "row" and the glyphs, then "cells" and each cell's
// character code and attribute as four hex digits.
void PutRow(const uint8_t* chars, const uint8_t* attrs, int count) {
  Put("row ");
  for (int x = 0; x < count; ++x) Put(Cp437GlyphUtf8(chars[x]));
  Put("\ncells ");
  for (int x = 0; x < count; ++x) {
    PutHex(chars[x]);
    PutHex(attrs[x]);
  }
  Put("\n");
}

void WriteOut() {
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  Out.clear();
}

// The whole file; false when it cannot be opened or read.
bool ReadWhole(const std::string& path, std::string& data) {
  const int fd = OpenRetrying(path.c_str(), O_RDONLY | kOpenRaw);
  if (fd < 0) return false;
  char block[4096];
  ssize_t got = 0;
  while ((got = ReadRetrying(fd, block, sizeof block)) > 0) {
    data.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  return got == 0;
}

// Plays the screen as start-up shows the first one: a cleared screen, cursor at
// the top left, attribute 7, then the file at pace 0 (no pauses, no keys).
void RenderScreen(const std::string& path) {
  CountingDevice dev;
  SetConsoleDevice(&dev);
  auto screen = std::make_unique<TOutput>(true);
  auto keyboard = std::make_unique<TInput>();
  SetConsoleObjects(screen.get(), keyboard.get());
  ClearScreen();
  PlayAnsiFile(path, 0);
  vora::Flush();
  Put("screen ");
  Put(path);
  Put("\nsize 80 25\ncursor ");
  PutNumber(WhereX());
  Put(" ");
  PutNumber(WhereY());
  Put("\nattribute ");
  PutHex(GetAttr());
  Put("\nscrolls ");
  PutNumber(dev.Scrolls);
  Put("\nclipped ");
  PutNumber(dev.Clipped);
  Put("\n");
  for (int y = 0; y < kRows; ++y) {
    uint8_t chars[kCols], attrs[kCols];
    for (int x = 0; x < kCols; ++x) {
      const ScreenCell& c = dev.Cell(x, y);
      chars[x] = static_cast<uint8_t>(c.Char);
      attrs[x] = static_cast<uint8_t>(c.Attr);
    }
    PutRow(chars, attrs, kCols);
  }
  Put("end\n");
  SetConsoleObjects(nullptr, nullptr);
  SetConsoleDevice(nullptr);
}

// Where the source's lines land: the file fed to a second document a byte at a
// time, noting the document's cursor before every CR and LF, and what every
// pipe code reads as.
void TraceText(const std::string& data) {
  auto doc = std::make_unique<TMsgBaseAnsi>();
  std::size_t pipeAt = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto ch = static_cast<uint8_t>(data[i]);
    if (ch == keys::kCr || ch == keys::kLf) {
      // Line ends move the cursor even while a pipe code waits for its characters.
      Put(ch == keys::kCr ? "cr " : "lf ");
      PutNumber(static_cast<long long>(i));
      Put(" ");
      PutNumber(doc->CurLine);
      Put(" ");
      PutNumber(doc->CurCol);
      Put("\n");
    } else if (doc->PipePending && doc->PipeCode.size() == 1 && ch != keys::kCtrlZ) {
      // The byte that completes the code: read as the document reads it.
      const std::string code = doc->PipeCode + static_cast<char>(ch);
      Put("pipe ");
      PutNumber(static_cast<long long>(pipeAt));
      Put(" ");
      PutNumber(PipeColour(code, PipeRule::Loaded));
      Put("\n");
    }
    const bool wasPending = doc->PipePending;
    const bool stop = doc->ProcessBlock(reinterpret_cast<const uint8_t*>(data.data()) + i, 1);
    if (!wasPending && doc->PipePending) pipeAt = i;
    if (stop) {
      Put("stop ");
      PutNumber(static_cast<long long>(i));
      Put(" ");
      PutNumber(doc->CurLine);
      Put(" ");
      PutNumber(doc->CurCol);
      Put("\n");
      return;
    }
  }
  Put("eof ");
  PutNumber(doc->CurLine);
  Put(" ");
  PutNumber(doc->CurCol);
  Put("\n");
}

// Loads the text as the viewer does and prints every line of the document
// (all 80 cells; the viewer shows 79 of them), then the trace above.
bool RenderText(const std::string& path) {
  auto doc = std::make_unique<TMsgBaseAnsi>();
  if (!LoadFromFile(*doc, path)) return false;
  std::string data;
  if (!ReadWhole(path, data)) return false;
  Put("text ");
  Put(path);
  Put("\nsize 80 ");
  PutNumber(doc->LineCount);
  Put("\n");
  for (int line = 1; line <= doc->LineCount; ++line) {
    uint8_t chars[kCols], attrs[kCols];
    for (int x = 0; x < kCols; ++x) {
      const DocCell& c = doc->Cell(static_cast<uint8_t>(x + 1), static_cast<uint16_t>(line));
      chars[x] = c.Char;
      attrs[x] = c.Attr;
    }
    PutRow(chars, attrs, kCols);
  }
  TraceText(data);
  Put("end\n");
  return true;
}

int Usage() {
  std::fputs("usage: vora-render screen FILE...\n       vora-render text FILE...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  if (mode != "screen" && mode != "text") return Usage();
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string path = argv[i];
    std::string ignored;
    if (!ReadWhole(path, ignored)) {
      std::fprintf(stderr, "vora-render: cannot read %s\n", path.c_str());
      status = 1;
      continue;
    }
    if (mode == "screen") {
      RenderScreen(path);
    } else if (!RenderText(path)) {
      std::fprintf(stderr, "vora-render: cannot load %s\n", path.c_str());
      status = 1;
    }
    WriteOut();
  }
  return std::fflush(stdout) == 0 ? status : 1;
}
