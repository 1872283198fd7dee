// The article document: up to 5000 lines of 80 cells, filled by its own ANSI and
// pipe-code interpreter and drawn onto screen rows a line at a time. The whole
// document lives inside the object, so rendering allocates nothing per line or
// per character. The object is large (about 800 KB): create it on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/escape_state.h"

namespace vora {

inline constexpr uint16_t MaxLines = 5000;
inline constexpr uint8_t DocWidth = 80;

// One document cell: code-page-437 character, then attribute.
struct DocCell {
  uint8_t Char = 0;
  uint8_t Attr = 0;
  bool operator==(const DocCell&) const = default;
};

class TMsgBaseAnsi {
 public:
  TMsgBaseAnsi();  // a cleared document; the saved position starts at 0, 0
  ~TMsgBaseAnsi() = default;
  TMsgBaseAnsi(const TMsgBaseAnsi&) = delete;
  TMsgBaseAnsi& operator=(const TMsgBaseAnsi&) = delete;

  // Every cell to 0/0, cursor to 1, 1, one line, attribute 7, no pending code or
  // sequence. The saved position is kept. Only the lines written since the last
  // clear are wiped: the others still hold 0/0.
  void Clear();

  // Feeds bytes of a file; true when loading must stop (an LF on line 5000, or
  // Ctrl-Z), in which case the rest of the block is not used.
  bool ProcessBlock(const uint8_t* bytes, std::size_t length);

  // --- the interpreter ---
  void ProcessChar(uint8_t ch);
  void DispatchCsi(uint8_t ch);
  // The next parameter of the collected sequence (see the .cpp); shortens it.
  int32_t NextParam();
  void ResetEscape();
  // Stores a cell at the cursor and advances; true when the document is full
  // (the cursor stays on the last cell of line 5000).
  bool PutChar(uint8_t ch) {
    if (CurLine > WrittenLines) WrittenLines = CurLine;
    DocCells[CurLine - 1][CurCol - 1] = DocCell{ch, Attr};
    if (CurCol < DocWidth) {
      ++CurCol;
      return false;
    }
    if (CurLine >= MaxLines) return true;  // full: later characters overwrite this cell
    CurCol = 1;
    ++CurLine;
    return false;
  }
  // Cursor to the column and line, each clamped to the document.
  void MoveTo(int32_t column, int32_t line);
  void SetForeground(uint8_t colour);  // 0 to 15
  void SetBackground(uint8_t colour);  // 0 to 7
  void CursorUp();
  void CursorDown();
  void CursorForward();
  void CursorBack();
  void CursorPosition();
  void EraseToLineEnd();
  void ApplySgr();

  // --- drawing on the shared screen ---
  // Columns 1 to 79 of the document line on the screen row; nothing for a line
  // past LineCount.
  void DrawLine(uint8_t row, uint16_t line) const;
  // Screen rows first..last from document line firstLine on.
  void DrawLines(uint8_t firstRow, uint8_t lastRow, uint16_t firstLine) const;

  // The cell at 1-based column and line (both must be inside the document).
  const DocCell& Cell(uint8_t column, uint16_t line) const {
    return DocCells[line - 1][column - 1];
  }

  // Stores count plain bytes as PutChar would, a line's piece at a time.
  void StoreRun(const uint8_t* run, std::size_t count);

  bool PipePending = false;
  std::string PipeCode;
  DocCell DocCells[MaxLines][DocWidth];
  // Parameter characters of the sequence being collected. NextParam reads them
  // from ParamPos on instead of erasing from the front, so a long run of
  // parameters costs linear time.
  std::string Params;
  std::size_t ParamPos = 0;
  uint16_t LineCount = 1;
  uint16_t CurLine = 1;
  EscapeState Escape = EscapeState::Text;
  uint8_t SavedCol = 0;
  uint16_t SavedLine = 0;
  uint8_t CurCol = 1;
  uint8_t Attr = 7;
  // Lines 1 to WrittenLines may hold cells other than 0/0; PutChar and StoreRun
  // raise it, Clear wipes that far. Whoever writes DocCells directly raises it too.
  uint16_t WrittenLines = MaxLines;
};

// Opens the file for reading. While the system refuses access (EACCES) it tries
// again, at most 20 tries, sleeping 100 ms between them through the console
// device. On success fd holds the open descriptor.
bool OpenShared(int& fd, const std::string& name);

// Loads the file into the document in blocks of 4096 bytes until its end or until
// the document stops the loading. A file that cannot be opened or read leaves the
// document as loaded so far; the result then is false.
bool LoadFromFile(TMsgBaseAnsi& doc, const std::string& name);

}  // namespace vora
