// The screen encoder: turns console cells into the bytes a terminal needs to
// show them (cursor moves, SGR colours, glyphs, whole-row scrolls), keeping
// track of the state the terminal is left in so that nothing is sent twice. It
// needs no file descriptor: bytes collect in Out() for the device to send.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/drivers/console_device.h"

namespace vora {

struct EncoderOptions {
  bool Utf8 = true;           // glyphs as UTF-8; otherwise cp437 bytes
  bool TrueColor = false;     // colours as 24-bit VGA values
  bool LinuxConsole = false;  // bright backgrounds by SGR 5 instead of 100 to 107
  // The same for a BBS terminal switched to bright backgrounds for blink
  // (ESC[?33h, "iCE colours"), which has no 100 to 107 and would blink at SGR 5.
  bool BlinkIsBright = false;
  // Colours as the nearest of the 256 indexed colours (vga_palette.h), where
  // TrueColor is not set; with neither, the terminal's own 16 ANSI colours.
  bool Colours256 = false;
};

class ScreenEncoder {
 public:
  static constexpr int kCols = 80;

  explicit ScreenEncoder(EncoderOptions options = {});

  const EncoderOptions& Options() const { return options_; }
  // The bytes MoveTo would send now.
  std::size_t MoveCost(int x, int y) const;
  // Bytes composed and not yet taken by the device.
  std::string& Out() { return out_; }

  // The terminal's state is not known any more (output may have been lost):
  // the next move, colour and cursor change are sent in full.
  void Forget();
  // Attributes reset and the screen cleared; the position is then unknown.
  // black: cleared in light grey on black (the console's blanks, whatever the
  // terminal's own default colours), else in the terminal's default colours.
  void ClearScreen(bool black = false);
  // The cursor as the terminal shows it now (after the start-up modes it is visible).
  void CursorIsVisible() { cursorState_ = 1; }
  void ShowCursor(bool visible);

  void MoveTo(int x, int y);
  void Sgr(uint8_t attr);
  void Glyph(uint8_t ch);

  // Sends the cells lo..hi of row y that differ from what was sent. frame holds
  // what the whole row should show (kCols cells, attribute in the low byte),
  // sent what the terminal has (updated as cells go out); columns at or right
  // of termCols are not sent. Blank cells (glyphs 0, 32 and 255) count as the
  // same when their background is; a blank run to the end of the row goes out
  // as an erase (ESC[K) in its background.
  void ComposeRow(int y, const ScreenCell* frame, ScreenCell* sent, int lo, int hi, int termCols);

  // Rows top..bottom (0-based) scroll up by count with the terminal's own
  // scroll; the uncovered rows take the default background, or with black
  // the console's blank (light grey on black). The scroll margins stay set
  // (moves keep to them) until another band scrolls or ResetMargins.
  void ScrollUp(int top, int bottom, int count, bool black = false);
  // Rows top..bottom scroll down by count (reverse index at the top margin).
  void ScrollDown(int top, int bottom, int count, bool black = false);
  // The scroll margins back to the whole screen, where they may be anything
  // else (the cursor then stands at home).
  void ResetMargins();

 private:
  static constexpr std::size_t kNoRewrite = static_cast<std::size_t>(-1);

  void AppendMove(std::string& out, int x, int y) const;
  // Whether a move from the terminal's row to y by CUD/CUU (or line feeds)
  // lands there with the margins as they are.
  bool VerticalSafe(int y, bool byLineFeeds) const;
  // The bytes of writing cells from..to-1 of a row again in the colours of
  // attr; kNoRewrite where one of them is not already shown or is in other
  // colours (a blank only needs the background).
  std::size_t RewriteCost(const ScreenCell* frame, const ScreenCell* sent, int from, int to,
                          uint8_t attr) const;
  // Writes them (the cursor then stands at to).
  void Rewrite(const ScreenCell* frame, int from, int to);
  void ScrollColours(bool black);
  // Margins top..bottom, the cursor to row atRow, step sent count times, the
  // margins put back (the cursor then stands at home).
  void ScrollRegion(int top, int bottom, int atRow, std::string_view step, int count, bool black);
  // At the changed cell x: when the row is blank in one background from x to
  // rowEnd, erases it (ESC[K) and returns true.
  bool EraseToEnd(int y, const ScreenCell* frame, ScreenCell* sent, int x, int rowEnd,
                  int termCols);

  EncoderOptions options_;
  std::array<uint8_t, 16> indexed_{};  // the 256-colour index of each PC colour
  std::string out_;
  int termX_ = -1;  // -1: not known
  int termY_ = -1;
  bool attrKnown_ = false;
  uint8_t termFg_ = 0;
  uint8_t termBg_ = 0;
  int cursorState_ = 1;  // 1 shown, 0 hidden, -1 not known
  // The scroll margins (0-based rows; -1: the whole screen), when known.
  bool marginsKnown_ = true;
  int marginTop_ = -1;
  int marginBottom_ = -1;
};

// Glyphs 0, 32 and 255 all show as a blank.
inline bool IsBlank(uint16_t ch) {
  return ch == 0 || ch == 32 || ch == 255;
}

// Whether the terminal shows a the same as b: equal cells, or two blanks on one background.
inline bool LooksSame(const ScreenCell& a, const ScreenCell& b) {
  if (a == b) return true;
  return IsBlank(a.Char) && IsBlank(b.Char) && ((a.Attr ^ b.Attr) & 0xF0) == 0 && a.Attr <= 0xFF &&
         b.Attr <= 0xFF;
}

// Decimal digits of value appended to out.
void AppendDecimal(std::string& out, unsigned value);

}  // namespace vora
