// The article document and its interpreter. It differs from the screen
// interpreter on purpose: line ends, wrapping and "C" move through document
// lines, pipe codes are read here, and clears and FF are ignored.
#include "viewer/document.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "base/colours.h"
#include "base/fd_io.h"
#include "base/key_codes.h"
#include "base/pipe_code.h"
#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

namespace {

using namespace keys;

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// A byte that is stored as it stands when no code or sequence is pending.
bool IsPlain(uint8_t ch) {
  return ch >= 32 && ch != '|';
}

}  // namespace

TMsgBaseAnsi::TMsgBaseAnsi() {
  Clear();
}

void TMsgBaseAnsi::Clear() {
  // A cleared cell is two zero bytes.
  std::memset(static_cast<void*>(DocCells), 0, std::size_t{WrittenLines} * sizeof DocCells[0]);
  WrittenLines = 0;
  LineCount = 1;
  CurLine = 1;
  CurCol = 1;
  Attr = 7;
  PipePending = false;
  PipeCode.clear();
  ResetEscape();
}

void TMsgBaseAnsi::ResetEscape() {
  Escape = EscapeState::Text;
  Params.clear();
  ParamPos = 0;
}

bool TMsgBaseAnsi::ProcessBlock(const uint8_t* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    // A line counts as content as soon as any byte is met on it.
    if (CurLine > LineCount) LineCount = CurLine;
    const uint8_t ch = bytes[i];
    // Most bytes of an article are plain text outside any code or sequence:
    // a run of them is stored a line's piece at a time. (Outside a sequence
    // there are no parameters, so the reset ProcessChar does after storing is void.)
    if (IsPlain(ch) && Escape == EscapeState::Text && !PipePending) {
      std::size_t end = i + 1;
      while (end < length && IsPlain(bytes[end])) ++end;
      StoreRun(bytes + i, end - i);
      i = end - 1;
      continue;
    }
    if (ch == kLf) {
      if (CurLine >= MaxLines) return true;
      ++CurLine;
      CurCol = 1;
    } else if (ch == kCr) {
      CurCol = 1;
    } else if (ch == kCtrlZ) {
      return true;
    } else {
      ProcessChar(ch);
    }
  }
  return false;
}

void TMsgBaseAnsi::StoreRun(const uint8_t* run, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (CurLine > LineCount) LineCount = CurLine;
    if (CurLine >= MaxLines) {
      PutChar(run[done++]);  // the last line: the full document's rule, byte by byte
      continue;
    }
    const std::size_t room = DocWidth - CurCol + 1;
    const std::size_t n = count - done < room ? count - done : room;
    if (CurLine > WrittenLines) WrittenLines = CurLine;
    DocCell* cell = &DocCells[CurLine - 1][CurCol - 1];
    for (std::size_t k = 0; k < n; ++k) cell[k] = DocCell{run[done + k], Attr};
    done += n;
    if (n == room) {
      CurCol = 1;  // the 80th column was written: wrap as PutChar does
      ++CurLine;
    } else {
      CurCol = static_cast<uint8_t>(CurCol + n);
    }
  }
}

void TMsgBaseAnsi::ProcessChar(uint8_t ch) {
  if (PipePending) {
    PipeCode.push_back(static_cast<char>(ch));
    if (PipeCode.size() < 2) return;
    const int v = PipeColour(PipeCode, PipeRule::Loaded);
    if (v >= 0 && v <= 15) {
      SetForeground(static_cast<uint8_t>(v));
    } else if (v >= 16) {
      SetBackground(static_cast<uint8_t>(v - 16));
    } else {
      PutChar('|');
      PutChar(static_cast<uint8_t>(PipeCode[0]));
      PutChar(static_cast<uint8_t>(PipeCode[1]));
    }
    PipePending = false;
    PipeCode.clear();
    return;
  }
  switch (Escape) {
    case EscapeState::Text:
      if (ch == kTab) {
        MoveTo(CurCol + 8, CurLine);
      } else if (ch == kFf) {
        // A form feed means nothing inside a document.
      } else if (ch == kEsc) {
        Escape = EscapeState::AfterEsc;
      } else if (ch == '|') {
        PipePending = true;
        ResetEscape();
      } else {
        PutChar(ch);
        ResetEscape();
      }
      break;
    case EscapeState::AfterEsc:
      if (ch == '[') {
        Escape = EscapeState::Sequence;
        Params.clear();
        ParamPos = 0;
      } else {
        Escape = EscapeState::Text;  // ESC and this byte are dropped
      }
      break;
    case EscapeState::Sequence:
      DispatchCsi(ch);
      break;
    default:
      ResetEscape();
      break;
  }
}

int32_t TMsgBaseAnsi::NextParam() {
  std::size_t end = ParamPos;
  while (end < Params.size() && IsDigit(Params[end])) ++end;
  // Parameters are never negative; an absurdly long one saturates.
  int64_t value = 0;
  for (std::size_t i = ParamPos; i < end; ++i) {
    value = value * 10 + (Params[i] - '0');
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  if (end >= Params.size()) {
    Params.clear();
    ParamPos = 0;
  } else {
    ParamPos = end + 1;  // the digits and the character after them are used up
  }
  return static_cast<int32_t>(value);
}

void TMsgBaseAnsi::DispatchCsi(uint8_t ch) {
  if (IsDigit(static_cast<char>(ch)) || ch == ';' || ch == '?') {
    Params.push_back(static_cast<char>(ch));
    return;
  }
  switch (ch) {
    case 'A':
      CursorUp();
      break;
    case 'B':
      CursorDown();
      break;
    case 'C':
      CursorForward();
      break;
    case 'D':
      CursorBack();
      break;
    case 'H':
    case 'f':
      CursorPosition();
      break;
    case 'K':
      EraseToLineEnd();
      break;
    case 'm':
      ApplySgr();
      break;
    case 's':
      SavedCol = CurCol;
      SavedLine = CurLine;
      break;
    case 'u':
      MoveTo(SavedCol, SavedLine);
      break;
    default:
      break;  // "J", "h" and unknown finals: dropped
  }
  ResetEscape();
}

void TMsgBaseAnsi::MoveTo(int32_t column, int32_t line) {
  // Only a restore before any save passes 0; it lands on column 1, line 1.
  if (column < 1) column = 1;
  if (column > DocWidth) column = DocWidth;
  if (line < 1) line = 1;
  if (line > MaxLines) line = MaxLines;
  CurCol = static_cast<uint8_t>(column);
  CurLine = static_cast<uint16_t>(line);
}

void TMsgBaseAnsi::SetForeground(uint8_t colour) {
  Attr = static_cast<uint8_t>((Attr & 0x70) + (colour & 0x0F));
}

void TMsgBaseAnsi::SetBackground(uint8_t colour) {
  Attr = static_cast<uint8_t>((Attr & 0x0F) + (colour & 0x07) * 16);
}

void TMsgBaseAnsi::CursorUp() {
  int32_t n = NextParam();
  if (n == 0) n = 1;
  const int64_t line = static_cast<int64_t>(CurLine) - n;
  CurLine = static_cast<uint16_t>(line < 1 ? 1 : line);
}

void TMsgBaseAnsi::CursorDown() {
  int32_t n = NextParam() % 256;
  if (n == 0) n = 1;
  const int32_t line = CurLine + n;
  CurLine = static_cast<uint16_t>(line > MaxLines ? MaxLines : line);
}

void TMsgBaseAnsi::CursorForward() {
  int32_t n = NextParam();
  if (n == 0) n = 1;
  const int64_t column = static_cast<int64_t>(CurCol) + n;
  if (column > DocWidth) {
    const int64_t wrapped = column - DocWidth;
    MoveTo(static_cast<int32_t>(wrapped > DocWidth ? DocWidth : wrapped), CurLine + 1);
  } else {
    CurCol = static_cast<uint8_t>(column);
  }
}

void TMsgBaseAnsi::CursorBack() {
  int32_t n = NextParam();
  if (n == 0) n = 1;
  const int64_t column = static_cast<int64_t>(CurCol) - n;
  CurCol = static_cast<uint8_t>(column < 1 ? 1 : column);
}

void TMsgBaseAnsi::CursorPosition() {
  int32_t line = NextParam() % 256;
  int32_t column = NextParam() % 256;
  if (line == 0) line = 1;
  if (column == 0) column = 1;
  MoveTo(column, line);
}

void TMsgBaseAnsi::EraseToLineEnd() {
  const uint8_t column = CurCol;
  const uint16_t line = CurLine;
  for (int c = column; c <= DocWidth; ++c) PutChar(' ');
  CurCol = column;
  CurLine = line;
}

void TMsgBaseAnsi::ApplySgr() {
  if (ParamPos >= Params.size()) {
    Attr = 7;
    return;
  }
  while (ParamPos < Params.size()) {
    const int32_t v = NextParam();
    if (v == 0) {
      Attr = 7;
    } else if (v == 1) {
      Attr = static_cast<uint8_t>(Attr | 0x08);
    } else if (v == 5) {
      Attr = static_cast<uint8_t>(Attr | 0x80);
    } else if (v == 7) {
      const uint8_t a = static_cast<uint8_t>(Attr & ~0x08);
      Attr = static_cast<uint8_t>(((a & 0x70) >> 4) + ((a & 0x07) << 4) + (a & 0x80));
    } else if (v >= 30 && v <= 37) {
      Attr = static_cast<uint8_t>((Attr & 0xF8) + AnsiToPc(static_cast<uint8_t>(v - 30)));
    } else if (v >= 40 && v <= 47) {
      SetBackground(AnsiToPc(static_cast<uint8_t>(v - 40)));
    }
  }
}

void TMsgBaseAnsi::DrawLine(uint8_t row, uint16_t line) const {
  if (line < 1 || line > LineCount) return;
  const DocCell* cells = DocCells[line - 1];
  GotoXY(1, row);
  // Runs of one attribute go out as one text; the result is the same as one
  // character at a time, and the attribute ends as that of the last cell.
  std::string run;
  run.reserve(DocWidth);
  uint8_t runAttr = cells[0].Attr;
  for (int c = 0; c < DocWidth - 1; ++c) {
    const DocCell& cell = cells[c];
    if (cell.Attr != runAttr && !run.empty()) {
      SetAttr(runAttr);
      WriteText(run);
      run.clear();
    }
    runAttr = cell.Attr;
    run.push_back(cell.Char == 0 || cell.Char == 255 ? ' ' : static_cast<char>(cell.Char));
  }
  SetAttr(runAttr);
  WriteText(run);
  WriteText("\r");
  Flush();
}

void TMsgBaseAnsi::DrawLines(uint8_t firstRow, uint8_t lastRow, uint16_t firstLine) const {
  if (lastRow < firstRow) return;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int line = firstLine + (row - firstRow);
    if (line > MaxLines) break;
    DrawLine(static_cast<uint8_t>(row), static_cast<uint16_t>(line));
  }
  Flush();
}

bool OpenShared(int& fd, const std::string& name) {
  constexpr int kTries = 20;
  constexpr uint16_t kRetryMs = 100;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    fd = OpenRetrying(name.c_str(), O_RDONLY | kOpenRaw);
    if (fd >= 0) return true;
    // Another program may hold the file for a moment; anything but a refusal
    // of access will not change by waiting.
    if (errno != EACCES) return false;
    if (attempt < kTries) Delay(kRetryMs);
  }
  return false;
}

bool LoadFromFile(TMsgBaseAnsi& doc, const std::string& name) {
  int fd = -1;
  if (!OpenShared(fd, name)) return false;
  uint8_t block[4096];
  bool ok = true;
  for (;;) {
    const ssize_t got = ReadRetrying(fd, block, sizeof block);
    if (got < 0) {
      ok = false;  // keep what was loaded so far
      break;
    }
    if (got == 0) break;
    if (doc.ProcessBlock(block, static_cast<std::size_t>(got))) break;
  }
  close(fd);
  return ok;
}

}  // namespace vora
