#include "console/terminal/screen_encoder.h"

#include <algorithm>

#include "base/colours.h"
#include "console/tables/cp437.h"
#include "console/tables/vga_palette.h"

namespace vora {

namespace {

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
  // The Linux console maps 24-bit and indexed colours to its 16 anyway; its
  // own are exact.
  if (options_.LinuxConsole) options_.TrueColor = options_.Colours256 = false;
  if (options_.TrueColor) options_.Colours256 = false;
  // Bright backgrounds by blink only where there is no other way to them.
  if (options_.TrueColor || options_.Colours256) options_.BlinkIsBright = false;
  if (options_.Colours256) indexed_ = PcTo256();
}

void ScreenEncoder::Forget() {
  termX_ = termY_ = -1;
  marginsKnown_ = false;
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
  AppendMove(out_, x, y);
  termX_ = x;
  termY_ = y;
}

std::size_t ScreenEncoder::MoveCost(int x, int y) const {
  if (termY_ == y && termX_ == x) return 0;
  std::string move;
  AppendMove(move, x, y);
  return move.size();
}

void ScreenEncoder::AppendMove(std::string& out, int x, int y) const {
  // Only moves every VT100 (and so every xterm and BBS terminal) takes: CUP,
  // CUU/CUD/CUF/CUB, CR and LF. LF comes only after CR (a terminal in
  // new-line mode does CR itself) and never at the bottom row, where it would
  // scroll: the target row is on the screen, and the rows before it too.
  std::string best = "\x1b[";
  if (y != 0 || x != 0) AppendDecimal(best, static_cast<unsigned>(y + 1));
  if (x != 0) {
    best += ';';
    AppendDecimal(best, static_cast<unsigned>(x + 1));
  }
  best += 'H';
  if (termY_ >= 0) {
    auto relative = [](std::string& s, char final, int n) {
      s += "\x1b[";
      if (n != 1) AppendDecimal(s, static_cast<unsigned>(n));
      s += final;
    };
    // From column col (-1: not known, as after the last column) to x in the row.
    auto horizontal = [&](std::string& s, int col) {
      if (col == x) return;
      if (col < 0 || x == 0) {
        s += '\r';
        if (x != 0) relative(s, 'C', x);
      } else if (x > col) {
        relative(s, 'C', x - col);
      } else {
        std::string back;
        relative(back, 'D', col - x);
        std::string fromStart = "\r";
        relative(fromStart, 'C', x);
        s += back.size() <= fromStart.size() ? back : fromStart;
      }
    };
    const int dy = y - termY_;
    auto consider = [&](std::string candidate) {
      if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (dy == 0) {
      std::string s;
      horizontal(s, termX_);
      consider(std::move(s));
    } else {
      if (termX_ >= 0 && VerticalSafe(y, false)) {
        std::string s;
        relative(s, dy > 0 ? 'B' : 'A', dy > 0 ? dy : -dy);
        horizontal(s, termX_);
        consider(std::move(s));
      }
      if (dy > 0 && dy <= 3 && VerticalSafe(y, true)) {
        std::string s = "\r";
        s.append(static_cast<std::size_t>(dy), '\n');
        horizontal(s, 0);
        consider(std::move(s));
      }
    }
  }
  out += best;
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
    } else if (options_.Colours256) {
      out_ += "38;5;";
      AppendDecimal(out_, indexed_[fg]);
    } else {
      AppendDecimal(out_, (fg < 8 ? 30u : 90u) + kPcToAnsi[fg & 7]);
    }
  }
  if (!attrKnown_ || bg != termBg_) {
    separate();
    if (options_.TrueColor) {
      out_ += "48;2;";
      AppendRgb(out_, kVgaPalette[bg]);
    } else if (options_.Colours256) {
      // A bright background is just another index: nothing blinks.
      out_ += "48;5;";
      AppendDecimal(out_, indexed_[bg]);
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
    // A short run of unchanged cells costs less to write again than a move
    // over it: on this row from where the terminal is, or from the start of
    // this row after CR and LF; in the colours the terminal has, or in the
    // changed cell's own, which are sent before the run then.
    const int from = termY_ == y ? termX_ : 0;
    const int dy = termY_ >= 0 && y > termY_ && y - termY_ <= 3 && x > 0 && VerticalSafe(y, true)
                       ? y - termY_
                       : 0;
    if (attrKnown_ && ((termY_ == y && termX_ >= 0 && termX_ < x) || dy > 0)) {
      const auto own = static_cast<uint8_t>(c.Attr);
      const uint8_t current = static_cast<uint8_t>(termFg_ | (termBg_ << 4));
      const std::size_t move = MoveCost(x, y) + (dy > 0 ? 0 : 1);
      const std::size_t lead = dy > 0 ? 1 + static_cast<std::size_t>(dy) : 0;
      for (const uint8_t attr : {current, own}) {
        const std::size_t gap = RewriteCost(frame, sent, from, x, attr);
        if (gap == kNoRewrite || lead + gap >= move) continue;
        if (dy > 0) {
          out_ += '\r';
          out_.append(static_cast<std::size_t>(dy), '\n');
          termY_ = y;
        }
        termX_ = from;
        Sgr(attr);
        Rewrite(frame, from, x);
        break;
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

std::size_t ScreenEncoder::RewriteCost(const ScreenCell* frame, const ScreenCell* sent, int from,
                                       int to, uint8_t attr) const {
  std::size_t cost = 0;
  for (int g = from; g < to; ++g) {
    const ScreenCell gc = frame[g];
    if (!LooksSame(gc, sent[g]) || ((gc.Attr ^ attr) & 0xF0) != 0) return kNoRewrite;
    if (IsBlank(gc.Char)) {
      cost += 1;  // a space: any foreground shows a blank the same
    } else if (((gc.Attr ^ attr) & 0x0F) == 0) {
      cost += GlyphLength(options_.Utf8, static_cast<uint8_t>(gc.Char));
    } else {
      return kNoRewrite;
    }
  }
  return cost;
}

void ScreenEncoder::Rewrite(const ScreenCell* frame, int from, int to) {
  for (int g = from; g < to; ++g) {
    if (IsBlank(frame[g].Char)) {
      out_ += ' ';
    } else {
      Glyph(static_cast<uint8_t>(frame[g].Char));
    }
  }
  termX_ = to;
}

bool ScreenEncoder::EraseToEnd(int y, const ScreenCell* frame, ScreenCell* sent, int x, int rowEnd,
                               int termCols) {
  // Spaces are cheaper for a short run.
  if (rowEnd - x + 1 < 4) return false;
  const int bg = (frame[x].Attr >> 4) & 0x0F;
  for (int g = x; g <= rowEnd; ++g) {
    if (!IsBlank(frame[g].Char) || ((frame[g].Attr >> 4) & 0x0F) != bg) return false;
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
  // The margins stay set for the next scroll of the same band (the viewer's
  // next line); ResetMargins puts them back before the terminal is given back.
  if (!marginsKnown_ || marginTop_ != top || marginBottom_ != bottom) {
    out_ += "\x1b[";
    AppendDecimal(out_, static_cast<unsigned>(top + 1));
    out_ += ';';
    AppendDecimal(out_, static_cast<unsigned>(bottom + 1));
    out_ += 'r';
    marginsKnown_ = true;
    marginTop_ = top;
    marginBottom_ = bottom;
    termX_ = termY_ = 0;  // DECSTBM puts the cursor home
  }
  MoveTo(0, atRow);
  for (int i = 0; i < count; ++i) out_ += step;
}

void ScreenEncoder::ResetMargins() {
  if (marginsKnown_ && marginTop_ < 0) return;
  out_ += "\x1b[r";
  marginsKnown_ = true;
  marginTop_ = marginBottom_ = -1;
  termX_ = termY_ = 0;
}

bool ScreenEncoder::VerticalSafe(int y, bool byLineFeeds) const {
  if (!marginsKnown_) return false;
  if (marginTop_ < 0) return true;
  if (byLineFeeds) {
    // A line feed on the bottom margin scrolls the band.
    return !(termY_ <= marginBottom_ && marginBottom_ < y);
  }
  // Inside the band CUD and CUU stop at its margins.
  if (y > termY_) return termY_ > marginBottom_ || y <= marginBottom_;
  return termY_ < marginTop_ || y >= marginTop_;
}

void ScreenEncoder::ScrollColours(bool black) {
  // The lines the terminal uncovers take the current background (and, right of
  // column 80, keep it): the console's black, or the terminal's default.
  // Only the background counts: the foreground stays as it is.
  if (black) {
    Sgr(static_cast<uint8_t>(attrKnown_ ? termFg_ : 0x07));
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
