#include "console/screen_encoder.h"

#include <algorithm>

#include "base/colours.h"
#include "console/cp437.h"

namespace vora {

namespace {

int DecimalDigits(int value) {
  int n = 1;
  while (value >= 10) value /= 10, ++n;
  return n;
}

// What a cp437 byte becomes when the terminal takes raw bytes: the byte
// itself, except where a terminal would read it as a control (C0, DEL, C1),
// which gets an ASCII look-alike instead of being sent.
char RawCp437(uint8_t ch) {
  static constexpr char kC0[33] = " oovd*s.#o#mfddo><|!PS_|^v><L-^v";
  static constexpr char kC1[33] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";
  if (ch < 32) return kC0[ch];
  if (ch == 127) return '^';
  if (ch >= 128 && ch < 160) return kC1[ch - 128];
  if (ch == 255) return ' ';
  return static_cast<char>(ch);
}

std::size_t GlyphLength(bool utf8, uint8_t ch) {
  return utf8 ? Cp437GlyphUtf8(ch).size() : 1;
}

void AppendRgb(std::string& out, const Rgb& c) {
  AppendDecimal(out, c.R), out += ';';
  AppendDecimal(out, c.G), out += ';';
  AppendDecimal(out, c.B);
}

}  // namespace

void AppendDecimal(std::string& out, unsigned value) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

ScreenEncoder::ScreenEncoder(EncoderOptions options) : options_(options) {
  // The Linux console maps 24-bit colours to its 16 anyway; its own are exact.
  if (options_.LinuxConsole) options_.TrueColor = false;
}

void ScreenEncoder::Forget() {
  termX_ = termY_ = -1;
  attrKnown_ = false;
  cursorState_ = -1;
}

void ScreenEncoder::ClearScreen(bool black) {
  // The erase takes the current background.
  attrKnown_ = false;
  if (black) {
    Sgr(0x07);
  } else {
    out_ += "\x1b[0m";
  }
  out_ += "\x1b[2J";
  termX_ = termY_ = -1;
}

void ScreenEncoder::ShowCursor(bool visible) {
  const int want = visible ? 1 : 0;
  if (cursorState_ == want) return;
  out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorState_ = want;
}

void ScreenEncoder::MoveTo(int x, int y) {
  if (termY_ == y && termX_ == x) return;
  if (termY_ == y) {
    // Within the row: carriage return or an absolute column (both also leave
    // a pending wrap after the last column).
    if (x == 0) {
      out_ += '\r';
    } else {
      out_ += "\x1b[";
      AppendDecimal(out_, static_cast<unsigned>(x + 1));
      out_ += 'G';
    }
  } else {
    out_ += "\x1b[";
    if (y != 0 || x != 0) AppendDecimal(out_, static_cast<unsigned>(y + 1));
    if (x != 0) {
      out_ += ';';
      AppendDecimal(out_, static_cast<unsigned>(x + 1));
    }
    out_ += 'H';
  }
  termX_ = x;
  termY_ = y;
}

void ScreenEncoder::Sgr(uint8_t attr) {
  const auto fg = static_cast<uint8_t>(attr & 0x0F);
  const auto bg = static_cast<uint8_t>((attr >> 4) & 0x0F);  // bit 7: intense background
  if (attrKnown_ && fg == termFg_ && bg == termBg_) return;
  out_ += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out_ += ';';
    first = false;
  };
  if (!attrKnown_) {
    separate();
    out_ += '0';
  }
  if (!attrKnown_ || fg != termFg_) {
    separate();
    if (options_.TrueColor) {
      out_ += "38;2;";
      AppendRgb(out_, kVgaPalette[fg]);
    } else {
      AppendDecimal(out_, (fg < 8 ? 30u : 90u) + kPcToAnsi[fg & 7]);
    }
  }
  if (!attrKnown_ || bg != termBg_) {
    separate();
    if (options_.TrueColor) {
      out_ += "48;2;";
      AppendRgb(out_, kVgaPalette[bg]);
    } else if (options_.LinuxConsole || options_.BlinkIsBright) {
      // No 100 to 107 here: blink (5) is what gives the bright background.
      AppendDecimal(out_, 40u + kPcToAnsi[bg & 7]);
      const bool bright = bg >= 8, wasBright = attrKnown_ && termBg_ >= 8;
      if (bright && !wasBright) out_ += ";5";
      if (!bright && wasBright) out_ += ";25";
    } else {
      AppendDecimal(out_, (bg < 8 ? 40u : 100u) + kPcToAnsi[bg & 7]);
    }
  }
  out_ += 'm';
  attrKnown_ = true;
  termFg_ = fg;
  termBg_ = bg;
}

void ScreenEncoder::Glyph(uint8_t ch) {
  if (options_.Utf8) {
    out_ += Cp437GlyphUtf8(ch);
  } else {
    out_ += RawCp437(ch);
  }
}

void ScreenEncoder::ComposeRow(int y, const ScreenCell* frame, ScreenCell* sent, int lo, int hi,
                               int termCols) {
  const int last = std::min(hi, termCols - 1);
  const int rowEnd = std::min(kCols, termCols) - 1;
  for (int x = lo; x <= last; ++x) {
    const ScreenCell c = frame[x];
    if (LooksSame(c, sent[x])) continue;
    if (EraseToEnd(y, frame, sent, x, rowEnd, termCols)) return;
    // A short run of unchanged cells in the current colours costs less to
    // write again than a cursor move over it.
    if (termY_ == y && termX_ >= 0 && termX_ < x && attrKnown_) {
      std::size_t gapCost = 0;
      bool same = true;
      for (int g = termX_; g < x && same; ++g) {
        const ScreenCell gc = frame[g];
        same = LooksSame(gc, sent[g]) && (gc.Attr & 0x0F) == termFg_ &&
               ((gc.Attr >> 4) & 0x0F) == termBg_;
        gapCost += GlyphLength(options_.Utf8, static_cast<uint8_t>(gc.Char));
      }
      if (same && gapCost <= static_cast<std::size_t>(3 + DecimalDigits(x + 1))) {
        for (int g = termX_; g < x; ++g) Glyph(static_cast<uint8_t>(frame[g].Char));
        termX_ = x;
      }
    }
    MoveTo(x, y);
    Sgr(static_cast<uint8_t>(c.Attr));
    Glyph(static_cast<uint8_t>(c.Char));
    sent[x] = c;
    // After the last column the terminal waits to wrap; the column is not relied on.
    termX_ = x + 1 < termCols ? x + 1 : -1;
  }
}

bool ScreenEncoder::EraseToEnd(int y, const ScreenCell* frame, ScreenCell* sent, int x, int rowEnd,
                               int termCols) {
  // Spaces are cheaper for a short run.
  if (rowEnd - x + 1 < 4) return false;
  auto blank = [](uint16_t ch) { return ch == 0 || ch == 32 || ch == 255; };
  const int bg = (frame[x].Attr >> 4) & 0x0F;
  for (int g = x; g <= rowEnd; ++g) {
    if (!blank(frame[g].Char) || ((frame[g].Attr >> 4) & 0x0F) != bg) return false;
  }
  // The erase would also reach the columns right of the console's 80, which
  // keep the terminal's own colours; and a background made bright by blink is
  // not one every terminal erases with.
  if (termCols > kCols) return false;
  if (bg >= 8 && (options_.LinuxConsole || options_.BlinkIsBright)) return false;
  MoveTo(x, y);
  Sgr(static_cast<uint8_t>((bg << 4) | (attrKnown_ ? termFg_ : 7)));
  out_ += "\x1b[K";
  for (int g = x; g <= rowEnd; ++g) sent[g] = frame[g];
  return true;
}

void ScreenEncoder::ScrollDown(int top, int bottom, int count, bool black) {
  // Reverse index at the top margin scrolls down.
  ScrollRegion(top, bottom, top, "\x1bM", count, black);
}

void ScreenEncoder::ScrollRegion(int top, int bottom, int atRow, std::string_view step, int count,
                                 bool black) {
  ScrollColours(black);
  out_ += "\x1b[";
  AppendDecimal(out_, static_cast<unsigned>(top + 1));
  out_ += ';';
  AppendDecimal(out_, static_cast<unsigned>(bottom + 1));
  out_ += "r\x1b[";
  AppendDecimal(out_, static_cast<unsigned>(atRow + 1));
  out_ += 'H';
  for (int i = 0; i < count; ++i) out_ += step;
  out_ += "\x1b[r";  // margins back to the whole screen; the cursor goes home
  termX_ = 0;
  termY_ = 0;
}

void ScreenEncoder::ScrollColours(bool black) {
  // The lines the terminal uncovers take the current background (and, right of
  // column 80, keep it): the console's black, or the terminal's default.
  if (black) {
    Sgr(0x07);
  } else {
    out_ += "\x1b[0m";
    attrKnown_ = false;
  }
}

void ScreenEncoder::ScrollUp(int top, int bottom, int count, bool black) {
  // Line feeds at the bottom margin scroll up.
  ScrollRegion(top, bottom, bottom, "\n", count, black);
}

}  // namespace vora
