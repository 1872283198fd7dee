// The header template: the input played as a screen, then its runs of "!"
// found with ScanTemplateFields and filled with WriteTemplateField. Fields
// must lie on the 80 by 25 screen, in screen order, one per run, at least one
// cell long, and the markers must all be blanked; a field shows the text it
// was given.
//
// Input, read from the end (so a plain screen file is a seed as it is):
//   6 texts   each a length byte, then that many bytes backwards (a length
//             of 255 stands for 300, a text longer than a short text)
//   the rest  the header screen
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/catalogues.h"
#include "tests/fuzz/fuzz_support.h"

using namespace vora;

namespace {

constexpr char kMarker = '!';

// Checks that the field's row shows text from the field's column on, in the
// field's attribute, as far as the row goes, on the console and in the
// screen model alike (so a restored screen shows the field filled in).
void CheckWritten(const FuzzConsole& console, const TCoord& f, const std::string& text) {
  for (std::size_t i = 0; i < text.size() && f.X - 1 + i < 80; ++i) {
    const ScreenCell& c = console.dev.Cell(static_cast<int>(f.X - 1 + i), f.Y - 1);
    FUZZ_CHECK(c.Char == static_cast<uint8_t>(text[i]) && c.Attr == f.Attr);
    const ScreenCell& m = console.screen->Buffer[(f.Y - 1) * 80 + (f.X - 1) + i];
    FUZZ_CHECK(m.Char == static_cast<uint8_t>(text[i]) && m.Attr == f.Attr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::string texts[6];
  for (std::string& t : texts) {
    std::size_t n = in.ConsumeIntegral<uint8_t>();
    if (n == 255) n = 300;
    for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
      t.push_back(static_cast<char>(in.ConsumeIntegral<uint8_t>()));
    }
  }
  const std::vector<uint8_t> screenFile = in.ConsumeRemainingBytes<uint8_t>();

  FuzzConsole console(25);
  static FuzzMemFile header("header.ans");
  PlayAnsiFile(header.Hold(screenFile.data(), screenFile.size()), 0);
  console.CheckScreen();

  // The markers the scan must find, and the attribute of each cell, in
  // screen order (row by row, column by column).
  // (Read straight from the screen model and the console, as ReadCharAt and
  // ReadAttrAt do, without a call per cell.)
  std::vector<int> markers;
  std::vector<uint8_t> attrs;
  markers.reserve(25 * 80);
  attrs.reserve(25 * 80);
  const ScreenCell* grid = console.dev.Grid().Row(0);
  for (int i = 0; i < 25 * 80; ++i) {
    if (static_cast<char>(console.screen->Buffer[i].Char) == kMarker) markers.push_back(i);
    attrs.push_back(static_cast<uint8_t>(grid[i].Attr & 0xFF));
  }

  ScanTemplateFields(kMarker, ' ');
  console.CheckScreen();

  // One field per run of adjacent markers, covering each marker exactly once.
  std::size_t next = 0;
  for (const TCoord& f : App.TemplateFields) {
    FUZZ_CHECK(f.X >= 1 && f.X <= 80 && f.Y >= 1 && f.Y <= 25);
    FUZZ_CHECK(f.Length >= 1);
    const int start = (f.Y - 1) * 80 + (f.X - 1);
    FUZZ_CHECK(next < markers.size() && markers[next] == start);
    FUZZ_CHECK(next == 0 || markers[next - 1] + 1 < start);  // a new run starts here
    FUZZ_CHECK(f.Attr == attrs[static_cast<std::size_t>(start)]);
    // A field's length stops at 255; a longer run is still one field.
    int i = 0;
    while (next < markers.size() && markers[next] == start + i && (i < f.Length || i >= 255)) {
      // Each marker of a run is blanked in the colour of the run's first cell.
      const ScreenCell& c = console.dev.Cell((start + i) % 80, (start + i) / 80);
      FUZZ_CHECK(c.Char == ' ' && c.Attr == f.Attr);
      ++next;
      ++i;
    }
    FUZZ_CHECK(i == f.Length || (f.Length == 255 && i > 255));
  }
  FUZZ_CHECK(next == markers.size());
  // The markers are blanked in the screen model too: nothing is left to find.
  for (int i = 0; i < 25 * 80; ++i) {
    FUZZ_CHECK(static_cast<char>(console.screen->Buffer[i].Char) != kMarker);
  }

  const int cursorX = console.screen->Cursor.X;
  const int cursorY = console.screen->Cursor.Y;
  for (uint8_t n = 0; n < 6; ++n) {
    WriteTemplateField(n, texts[n]);
    // Writing a field moves neither the cursor nor anything but the screen.
    FUZZ_CHECK(console.screen->Cursor.X == cursorX && console.screen->Cursor.Y == cursorY);
    if (n >= App.TemplateFields.size()) continue;
    const TCoord& f = App.TemplateFields[n];
    // A one-cell field takes the text as it is (a short text, cut at 255);
    // a longer one exactly its length, filled with the fill character.
    std::string shown = texts[n].substr(0, f.Length == 1 ? 255 : f.Length);
    if (f.Length > 1) shown.resize(f.Length, FieldFillChar);
    CheckWritten(console, f, shown);
  }
  console.CheckScreen();
  return 0;
}
