#include "console/drivers/m_Output_Windows.h"

#include <algorithm>
#include <cstring>

#include "base/pipe_code.h"
#include "console/tables/ascii_glyphs.h"

namespace vora {

namespace {

constexpr int kModelCols = 80;
constexpr int kModelCells = 4000;

// The character the console is sent for a model character: itself, or in the
// ASCII mode its plain-ASCII look-alike.
uint16_t Shown(uint16_t ch, bool ascii) {
  if (!ascii) return ch;
  return static_cast<uint16_t>(ch < 256 ? AsciiLookalike(static_cast<uint8_t>(ch)) : '?');
}

// Cells on their way to the console, in the caller's own scratch copy (never
// the model): in the ASCII mode their characters become look-alikes in place.
void ShowCells(ScreenCell* cells, int count, bool ascii) {
  if (!ascii) return;
  for (int i = 0; i < count; ++i) cells[i].Char = Shown(cells[i].Char, true);
}

// WriteChar's console calls made at once, one for one.
class DirectCalls {
 public:
  DirectCalls(ConsoleDevice* console, bool ascii) : console_(console), ascii_(ascii) {}
  void Cell(int x, int y, ScreenCell cell) {
    const ConsoleRect at{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x),
                         static_cast<int16_t>(y)};
    ShowCells(&cell, 1, ascii_);
    console_->WriteCells(&cell, 1, 1, at);
  }
  void BeforeScroll() {}
  void Cursor(int x, int y) { console_->SetCursorPosition(x, y); }

 private:
  ConsoleDevice* console_;
  bool ascii_;
};

// The console calls of a run of WriteChar calls, made with fewer calls: the
// cells written next to each other on one row go to the console as one block,
// and of the cursor moves within one row only the last is made. The console
// ends up exactly as the calls per character leave it:
// - a cell write and a cursor move change separate things, so only the order of
//   cell writes and scrolls matters (a scroll moves the cells written before
//   it): the cells held are sent before every scroll;
// - a cursor move replaces the one before it, and the console ignores one only
//   when it lies outside the buffer; moves within one row of the 80 columns
//   are taken or ignored alike, so the last of them stands for all.
// The cells are gathered in storage the caller keeps, so a batch costs nothing
// to set up.
class CellBatch {
 public:
  CellBatch(ConsoleDevice* console, ScreenCell* cells, int capacity, bool ascii)
      : console_(console), cells_(cells), capacity_(capacity), ascii_(ascii) {}

  // Room for up to n cells (at most the capacity) from (x, y) along the row;
  // Took says how many were filled in.
  ScreenCell* Room(int x, int y, int n) {
    if (count_ > 0 && (y != y_ || x != x_ + count_ || count_ + n > capacity_)) BeforeScroll();
    if (count_ == 0) {
      x_ = x;
      y_ = y;
    }
    return cells_ + count_;
  }
  void Took(int n) { count_ += n; }
  void Cell(int x, int y, ScreenCell cell) {
    *Room(x, y, 1) = cell;
    Took(1);
  }

  // Sends the cells held.
  void BeforeScroll() {
    if (count_ == 0) return;
    const ConsoleRect target{static_cast<int16_t>(x_), static_cast<int16_t>(y_),
                             static_cast<int16_t>(x_ + count_ - 1), static_cast<int16_t>(y_)};
    ShowCells(cells_, count_, ascii_);
    console_->WriteCells(cells_, count_, 1, target);
    count_ = 0;
  }

  void Cursor(int x, int y) {
    if (cursorHeld_ && !(y == cursorY_ && InRow(x) && InRow(cursorX_))) {
      console_->SetCursorPosition(cursorX_, cursorY_);
    }
    cursorX_ = x;
    cursorY_ = y;
    cursorHeld_ = true;
  }

  // Sends what is held; the batch is empty afterwards.
  void Finish() {
    BeforeScroll();
    if (cursorHeld_) console_->SetCursorPosition(cursorX_, cursorY_);
    cursorHeld_ = false;
  }

 private:
  static bool InRow(int x) { return x >= 0 && x < kModelCols; }

  ConsoleDevice* console_;
  ScreenCell* cells_;
  int capacity_;
  bool ascii_;
  int count_ = 0;
  int x_ = 0;
  int y_ = 0;
  bool cursorHeld_ = false;
  int cursorX_ = 0;
  int cursorY_ = 0;
};

// WriteChar's rules, with its console calls going to calls (DirectCalls or
// CellBatch), so the one-byte and the many-byte writes share them.
template <class Calls>
void PutChar(TOutputWindows& screen, uint8_t ch, Calls& calls) {
  ScreenCursor& cursor = screen.Cursor;
  const ConsoleRect& window = screen.Window;
  switch (ch) {
    case 8:
      if (cursor.X > window.Left) --cursor.X;
      return;
    case 13:
      cursor.X = window.Left;
      return;
    case 10:
      if (cursor.Y == window.Bottom) {
        calls.BeforeScroll();
        screen.ScrollUp();
      } else {
        ++cursor.Y;
      }
      if (screen.Active) calls.Cursor(cursor.X, cursor.Y);
      return;
    default:
      break;
  }
  const ScreenCell cell{ch, screen.TextAttr};
  if (screen.Active) calls.Cell(cursor.X, cursor.Y, cell);
  // In the pending-wrap column this lands in the first cell of the next row;
  // past the end of the model (bottom row of 50) it is dropped.
  const int index = cursor.Y * kModelCols + cursor.X;
  if (index >= 0 && index < kModelCells) screen.Buffer[index] = cell;

  if (cursor.X < window.Right) {
    ++cursor.X;
  } else if (cursor.X == window.Right && cursor.Y == window.Bottom - 1) {
    cursor.X = static_cast<int16_t>(window.Right + 1);  // pending wrap
    return;
  } else {
    cursor.X = window.Left;
    if (cursor.Y == window.Bottom) {
      calls.BeforeScroll();
      screen.ScrollUp();
    } else {
      ++cursor.Y;
    }
  }
  if (screen.Active) calls.Cursor(cursor.X, cursor.Y);
}

bool IsControl(char ch) {
  return ch == 8 || ch == 10 || ch == 13;
}

}  // namespace

TOutputWindows::TOutputWindows(bool active) {
  Active = active;
  Handle = &Console();
  const int height = Handle->BufferHeight();
  if (height == 50) {
    Rows = 50;
  } else if (height == 25) {
    Rows = 25;
  } else {
    Rows = 0;  // so that SetRows(25) really resizes the console
    SetRows(25);
    Rows = 25;
  }
  Handle->SetCursorInfo(15, true);
  Window = {0, 0, 79, static_cast<int16_t>(Rows - 1)};
  TextAttr = 7;
  PipeChar = '|';
  ClearScreen();
}

TOutputWindows::~TOutputWindows() = default;

void TOutputWindows::SetRows(uint8_t rows) {
  if (rows == Rows || (rows != 25 && rows != 50)) return;
  Window = {0, 0, 79, static_cast<int16_t>(rows - 1)};
  Handle->SetBufferSize(80, rows);
  Handle->SetWindow(Window);
  Handle->SetBufferSize(80, rows);
  Rows = rows;
}

void TOutputWindows::GotoXY(uint8_t x, uint8_t y) {
  Cursor.X = static_cast<int16_t>(std::clamp<int>(x - 1, Window.Left, Window.Right));
  Cursor.Y = static_cast<int16_t>(std::clamp<int>(y - 1, Window.Top, Window.Bottom));
  if (Active) Handle->SetCursorPosition(Cursor.X, Cursor.Y);
}

uint8_t TOutputWindows::WhereX() const {
  return static_cast<uint8_t>(Cursor.X + 1);
}
uint8_t TOutputWindows::WhereY() const {
  return static_cast<uint8_t>(Cursor.Y + 1);
}

void TOutputWindows::WriteChar(uint8_t ch) {
  DirectCalls calls(Handle, AsciiGlyphs);
  PutChar(*this, ch, calls);
}

void TOutputWindows::WriteText(const std::string& text) {
  WriteBytes(text.data(), text.size());
}

void TOutputWindows::WriteBytes(const char* text, std::size_t count) {
  // WriteChar for each byte, with the console calls going through a batch: a
  // screen's worth of text costs a few calls per row instead of two per
  // character.
  CellBatch batch(Handle, runCells_, kRunCells, AsciiGlyphs);
  std::size_t i = 0;
  while (i < count) {
    const int x = Cursor.X, y = Cursor.Y;
    const int first = y * kModelCols + x;  // model cell of the cursor
    if (x < Window.Right && first >= 0 && first < kModelCells && !IsControl(text[i])) {
      // Characters that stay on this row: each only fills its cell and moves
      // the cursor one column on. Done in a loop of its own, with the cursor
      // in locals (a cell store could otherwise change it, as far as the
      // compiler knows); at most one row of the batch's cells at a time.
      const std::size_t room =
          std::min<std::size_t>({static_cast<std::size_t>(Window.Right - x), kRunCells - 1,
                                 count - i, static_cast<std::size_t>(kModelCells - first)});
      const auto attr = static_cast<uint16_t>(TextAttr);
      ScreenCell* cells = Buffer + first;
      std::size_t n = 0;
      for (; n < room && !IsControl(text[i + n]); ++n) {
        cells[n] = ScreenCell{static_cast<uint8_t>(text[i + n]), attr};
      }
      const int taken = static_cast<int>(n);
      if (Active) {
        std::copy_n(cells, taken, batch.Room(x, y, taken));
        batch.Took(taken);
        batch.Cursor(x + taken, y);
      }
      Cursor.X = static_cast<int16_t>(x + taken);
      i += n;
      continue;
    }
    PutChar(*this, static_cast<uint8_t>(text[i]), batch);
    ++i;
  }
  if (Active) batch.Finish();
}

void TOutputWindows::WriteLine(const std::string& text) {
  // A short text holds at most 255 bytes: the line end is cut off first.
  std::string line = text + "\r\n";
  if (line.size() > 255) line.resize(255);
  WriteText(line);
}

void TOutputWindows::WritePipe(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == PipeChar && i + 1 < text.size()) {
      // At the very end of the text the one character after the pipe is read alone.
      const std::string pair = text.substr(i + 1, 2);
      const int n = PipeColour(pair, PipeRule::Text);
      const std::size_t len = 1 + pair.size();
      if (n >= 0) {
        if (n <= 15) {
          TextAttr = static_cast<uint8_t>(n | (TextAttr & 0x70));
        } else {
          TextAttr = static_cast<uint8_t>(((n - 16) << 4) | (TextAttr & 0x0F));
        }
        i += len;
        continue;
      }
    }
    WriteChar(static_cast<uint8_t>(c));
    ++i;
  }
}

void TOutputWindows::WriteXY(uint8_t x, uint8_t y, uint8_t attr, const std::string& text) {
  if (!Active || text.empty()) return;
  ScreenCell cells[256];
  const std::size_t n = std::min<std::size_t>(text.size(), 256);
  for (std::size_t i = 0; i < n; ++i) {
    cells[i] = {Shown(static_cast<uint8_t>(text[i]), AsciiGlyphs), attr};
  }
  const int left = x - 1;
  const int right = std::min<int>(left + static_cast<int>(n) - 1, 79);
  const ConsoleRect target{static_cast<int16_t>(left), static_cast<int16_t>(y - 1),
                           static_cast<int16_t>(right), static_cast<int16_t>(y - 1)};
  Handle->WriteCells(cells, static_cast<int>(n), 1, target);
}

void TOutputWindows::ClearScreen() {
  Cursor.X = Window.Left;
  if (Active) {
    const int width = Window.Right - Window.Left + 1;
    for (int row = Window.Top; row <= Window.Bottom; ++row) {
      Handle->FillAttribute(TextAttr, width, Window.Left, row);
      Handle->FillCharacter(static_cast<uint8_t>(Shown(32, AsciiGlyphs)), width, Window.Left, row);
    }
  }
  // Zero cells are zero bytes (the cell is two plain integers); the compiler
  // does not turn a loop over the cells into a memset.
  std::memset(static_cast<void*>(Buffer), 0, sizeof Buffer);
  GotoXY(static_cast<uint8_t>(Window.Left + 1), static_cast<uint8_t>(Window.Top + 1));
}

void TOutputWindows::ClearEol() {
  const int n = std::max(Window.Right - Cursor.X + 1, 0);
  if (n == 0) return;
  ScreenCell cells[80];
  const ScreenCell blank{32, TextAttr};
  for (int i = 0; i < n; ++i) {
    cells[i] = blank;
    const int index = Cursor.Y * kModelCols + Cursor.X + i;
    if (index >= 0 && index < kModelCells) Buffer[index] = blank;
  }
  if (Active) {
    ShowCells(cells, n, AsciiGlyphs);
    const ConsoleRect target{Cursor.X, Cursor.Y, static_cast<int16_t>(Cursor.X + n - 1), Cursor.Y};
    Handle->WriteCells(cells, n, 1, target);
  }
}

void TOutputWindows::ScrollUp() {
  if (Active) {
    Handle->ScrollRect(Window, Window, Window.Left, Window.Top - 1,
                       ScreenCell{Shown(32, AsciiGlyphs), TextAttr});
  }
  std::memmove(Buffer, Buffer + kModelCols, sizeof(ScreenCell) * (kModelCells - kModelCols));
  if (Window.Bottom >= 0 && Window.Bottom < 50) {
    std::fill_n(Buffer + Window.Bottom * kModelCols, kModelCols, ScreenCell{});
  }
}

void TOutputWindows::SaveScreen(ScreenImage& image) const {
  image = ScreenImage{};
  std::copy_n(Buffer, 25 * kModelCols, image.Cells);
  image.CursorX = WhereX();
  image.CursorY = WhereY();
  image.Attr = TextAttr;
  image.Left = 1;
  image.Right = 80;
  image.Top = 1;
  image.Bottom = 25;
}

void TOutputWindows::RestoreScreen(ScreenImage image) {
  // An image whose rectangle is empty or needs more cells than it holds paints
  // only what it has: a malformed rectangle must not read past its cells.
  if (image.Right >= image.Left && image.Bottom >= image.Top) {
    const int width = image.Right - image.Left + 1;
    const int height = std::min(image.Bottom - image.Top + 1, kModelCells / width);
    const ConsoleRect target{
        static_cast<int16_t>(image.Left - 1), static_cast<int16_t>(image.Top - 1),
        static_cast<int16_t>(image.Right - 1), static_cast<int16_t>(image.Top - 1 + height - 1)};
    if (height > 0) {
      ShowCells(image.Cells, width * height, AsciiGlyphs);  // the image is this call's copy
      Handle->WriteCells(image.Cells, width, height, target);
    }
  }
  GotoXY(image.CursorX, image.CursorY);
  TextAttr = image.Attr;
}

void TOutputWindows::RestoreScreenWithModel(const ScreenImage& image) {
  // The cells are in the model's layout (as SaveScreen takes them); the
  // rectangle, cut to the model's first 25 rows, says which of them go back.
  const int left = std::max<int>(image.Left, 1), right = std::min<int>(image.Right, kModelCols);
  const int top = std::max<int>(image.Top, 1), bottom = std::min<int>(image.Bottom, 25);
  for (int y = top; y <= bottom && left <= right; ++y) {
    const ScreenCell* row = image.Cells + (y - 1) * kModelCols + (left - 1);
    const int width = right - left + 1;
    // The model keeps the image's bytes; the console shows them as the screen
    // shows everything (in ASCII look-alikes in the ASCII mode), as RestoreScreen does.
    ScreenCell shown[kModelCols];
    std::copy_n(row, width, shown);
    ShowCells(shown, width, AsciiGlyphs);
    const ConsoleRect target{static_cast<int16_t>(left - 1), static_cast<int16_t>(y - 1),
                             static_cast<int16_t>(right - 1), static_cast<int16_t>(y - 1)};
    Handle->WriteCells(shown, width, 1, target);
    std::copy_n(row, width, Buffer + (y - 1) * kModelCols + (left - 1));
  }
  GotoXY(image.CursorX, image.CursorY);
  TextAttr = image.Attr;
}

uint8_t TOutputWindows::ReadAttrAt(uint8_t x, uint8_t y) {
  return static_cast<uint8_t>(Handle->ReadAttribute(x - 1, y - 1) & 0xFF);
}

void TOutputWindows::Flush() {}

}  // namespace vora
