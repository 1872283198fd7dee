// The screen output driver: a 50-row model of the screen's cells with a cursor,
// a current attribute and a window, written to the console as it changes. It is
// the one place where cells leave for a console device, whichever device it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/drivers/console_device.h"

namespace vora {

// A saved screen: 50 rows of 80 cells in the model's layout, with 1-based
// cursor, the attribute, and the 1-based rectangle to paint back.
struct ScreenImage {
  ScreenCell Cells[4000] = {};
  uint8_t CursorX = 0;
  uint8_t CursorY = 0;
  uint8_t Attr = 0;
  uint8_t Left = 0;
  uint8_t Right = 0;
  uint8_t Top = 0;
  uint8_t Bottom = 0;
};

struct ScreenCursor {
  int16_t X = 0;  // column, from 0
  int16_t Y = 0;  // row, from 0
};

class TOutputWindows {
 public:
  explicit TOutputWindows(bool active);  // Create
  virtual ~TOutputWindows();             // Destroy: restores nothing on the console
  TOutputWindows(const TOutputWindows&) = delete;
  TOutputWindows& operator=(const TOutputWindows&) = delete;

  void SetRows(uint8_t rows);
  void GotoXY(uint8_t x, uint8_t y);
  uint8_t WhereX() const;
  uint8_t WhereY() const;
  void WriteChar(uint8_t ch);
  void WriteText(const std::string& text);
  // WriteText of the count bytes at text, which need not be held in a string.
  void WriteBytes(const char* text, std::size_t count);
  void WriteLine(const std::string& text);
  void WritePipe(const std::string& text);
  void WriteXY(uint8_t x, uint8_t y, uint8_t attr, const std::string& text);
  void ClearScreen();
  void ClearEol();
  void ScrollUp();
  void SaveScreen(ScreenImage& image) const;
  void RestoreScreen(ScreenImage image);
  // RestoreScreen for an image in the model's layout, and the model takes the
  // cells too: only those inside the image's rectangle (1-based, rows 1 to 25).
  void RestoreScreenWithModel(const ScreenImage& image);
  uint8_t ReadAttrAt(uint8_t x, uint8_t y);
  void Flush();

  ConsoleDevice* Handle = nullptr;
  ScreenCursor Cursor;
  uint8_t Rows = 25;
  bool Active = true;
  uint8_t TextAttr = 7;
  ScreenCell Buffer[4000] = {};
  ConsoleRect Window;
  char PipeChar = '|';
  // ASCII mode: every character sent to the console is its plain-ASCII
  // look-alike (AsciiLookalike), for a reader who asked for ASCII only. The
  // model, saved images and everything read back keep the real bytes; cells
  // already on the console stay as they were drawn until drawn again.
  bool AsciiGlyphs = false;

 private:
  // Where WriteBytes gathers the cells of one row before they go to the
  // console together: one row and the cell after it (the pending-wrap column).
  static constexpr int kRunCells = 81;
  ScreenCell runCells_[kRunCells] = {};
};

}  // namespace vora
