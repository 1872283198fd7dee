// The article document: the input fed to ProcessBlock in pieces of random
// sizes, and loaded from a file with LoadFromFile. Where the blocks end must
// not matter, so both documents must come out the same. Then bands of document
// lines are drawn on a memory console and read back.
//
// Input (option bytes from the end, so a plain article is a seed as it is):
//   8 bytes      seed of the piece sizes
//   3 x 5 bytes  three bands: first row, last row, first line (2 bytes), and a
//                byte that scales the first line into the document
//   the rest     the article file
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "viewer/document.h"

using namespace vora;

namespace {

struct Band {
  uint8_t FirstRow;
  uint8_t LastRow;
  uint16_t FirstLine;
};

void CheckDocument(const TMsgBaseAnsi& doc) {
  FUZZ_CHECK(doc.LineCount >= 1 && doc.LineCount <= MaxLines);
  FUZZ_CHECK(doc.CurLine >= 1 && doc.CurLine <= MaxLines);
  FUZZ_CHECK(doc.CurCol >= 1 && doc.CurCol <= DocWidth);
  FUZZ_CHECK(doc.Escape <= EscapeState::Sequence);
  FUZZ_CHECK(doc.PipeCode.size() < 2);
  FUZZ_CHECK(!doc.PipePending || doc.Escape == EscapeState::Text);
  FUZZ_CHECK(doc.ParamPos <= doc.Params.size());
  FUZZ_CHECK(doc.Params.empty() || doc.Escape == EscapeState::Sequence);
}

// Every cell past the lines the document says it wrote holds 0/0, so that
// clearing only that far leaves a clean document.
void CheckUnwrittenClear(const TMsgBaseAnsi& doc) {
  static const DocCell kClear[MaxLines][DocWidth] = {};
  FUZZ_CHECK(doc.WrittenLines <= MaxLines);
  const std::size_t from = doc.WrittenLines;
  FUZZ_CHECK(std::memcmp(doc.DocCells[from], kClear[from], (MaxLines - from) * sizeof kClear[0]) ==
             0);
}

bool SameDocument(const TMsgBaseAnsi& a, const TMsgBaseAnsi& b) {
  if (a.LineCount != b.LineCount || a.CurLine != b.CurLine || a.CurCol != b.CurCol ||
      a.Attr != b.Attr || a.Escape != b.Escape || a.PipePending != b.PipePending ||
      a.PipeCode != b.PipeCode || a.SavedCol != b.SavedCol || a.SavedLine != b.SavedLine ||
      a.Params.substr(a.ParamPos) != b.Params.substr(b.ParamPos)) {
    return false;
  }
  // Past both documents' written lines every cell is 0/0 (CheckUnwrittenClear).
  static_assert(sizeof(DocCell) == 2);
  const std::size_t lines = std::max(a.WrittenLines, b.WrittenLines);
  return std::memcmp(a.DocCells, b.DocCells, lines * sizeof a.DocCells[0]) == 0;
}

// Draws the band and, when it lies on the screen, checks every row of it: a
// document line shows its columns 1 to 79 (NUL and 255 as blanks) as the
// screen writes them, so a backspace cell moves back one column instead of
// showing; a row past the last line keeps what it showed.
void DrawAndCheck(const TMsgBaseAnsi& doc, FuzzConsole& console, const Band& band) {
  static GridImage before;
  before.Take(console.dev);
  doc.DrawLines(band.FirstRow, band.LastRow, band.FirstLine);
  console.CheckScreen();
  if (band.FirstRow < 1 || band.LastRow > console.screen->Rows) return;
  for (int row = band.FirstRow; row <= band.LastRow; ++row) {
    const int line = band.FirstLine + (row - band.FirstRow);
    ScreenCell expected[80];
    for (int x = 0; x < 80; ++x)
      expected[x] = before.At(static_cast<std::size_t>((row - 1) * 80 + x));
    if (line >= 1 && line <= doc.LineCount) {
      int x = 0;
      for (uint8_t col = 1; col < DocWidth; ++col) {
        const DocCell& cell = doc.Cell(col, static_cast<uint16_t>(line));
        if (cell.Char == 8) {
          if (x > 0) --x;
          continue;
        }
        const uint8_t ch = (cell.Char == 0 || cell.Char == 255) ? 32 : cell.Char;
        expected[x++] = ScreenCell{ch, cell.Attr};
      }
    }
    for (int x = 0; x < 80; ++x) FUZZ_CHECK(console.dev.Cell(x, row - 1) == expected[x]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  uint64_t seed = in.ConsumeIntegral<uint64_t>();
  Band bands[3];
  for (Band& b : bands) {
    b.FirstRow = in.ConsumeIntegral<uint8_t>();
    b.LastRow = in.ConsumeIntegral<uint8_t>();
    b.FirstLine = in.ConsumeIntegral<uint16_t>();
    // Mostly lines inside the document, sometimes anywhere.
    const uint8_t scale = in.ConsumeIntegral<uint8_t>();
    if (scale < 224) b.FirstLine = static_cast<uint16_t>(b.FirstLine % (MaxLines + 2));
  }
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();

  FuzzConsole console(25);
  // Two documents for the whole run (each is 800 KB), cleared for every input.
  // Clearing wipes only the lines the last input wrote; the first input and
  // every 64th after it check that nothing else was left behind.
  static TMsgBaseAnsi* const pieces = new TMsgBaseAnsi;
  static TMsgBaseAnsi* const loaded = new TMsgBaseAnsi;
  static unsigned inputs = 0;
  const bool checkClear = inputs++ % 64 == 0;
  for (TMsgBaseAnsi* doc : {pieces, loaded}) {
    doc->Clear();
    doc->SavedCol = 0;  // as a new document has it: Clear keeps the saved position
    doc->SavedLine = 0;
  }
  std::size_t at = 0;
  while (at < file.size()) {
    // Piece sizes 0 to 300, from a small generator over the seed.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t n = std::min<std::size_t>((seed >> 33) % 301, file.size() - at);
    const bool stop = pieces->ProcessBlock(file.data() + at, n);
    at += n;
    CheckDocument(*pieces);
    if (stop) break;
  }

  static FuzzMemFile article("article.txt");
  FUZZ_CHECK(LoadFromFile(*loaded, article.Hold(file.data(), file.size())));
  CheckDocument(*loaded);
  FUZZ_CHECK(SameDocument(*pieces, *loaded));
  if (checkClear) {
    CheckUnwrittenClear(*pieces);
    CheckUnwrittenClear(*loaded);
  }

  for (const Band& b : bands) DrawAndCheck(*loaded, console, b);
  return 0;
}
