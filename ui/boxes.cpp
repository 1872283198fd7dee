// Boxes are drawn with WriteXY, which reaches the console only; the window panel
// goes through the cursor and the current attribute, so the screen model keeps it.
#include "ui/boxes.h"

#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

namespace {

// Per style: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
constexpr uint8_t kFrames[8][8] = {
    {218, 196, 191, 179, 179, 192, 196, 217},   // 1 single line
    {201, 205, 187, 186, 186, 200, 205, 188},   // 2 double line
    {214, 196, 183, 186, 186, 211, 196, 189},   // 3 double vertical, single horizontal
    {213, 205, 184, 179, 179, 212, 205, 190},   // 4 single vertical, double horizontal
    {219, 223, 219, 219, 219, 219, 220, 219},   // 5 solid block
    {219, 223, 220, 219, 219, 223, 220, 219},   // 6 block with half-block corners
    {32, 32, 32, 32, 32, 32, 32, 32},           // 7 blank
    {'.', '-', '.', '|', '|', '`', '-', '\''},  // 8 plain ASCII
};

std::string Chars(uint8_t ch, int count) {
  return count > 0 ? RepeatChar(static_cast<char>(ch), static_cast<uint8_t>(count)) : std::string();
}

// WriteXY at a computed column that may fall left of the screen (a header wider
// than its box): the part left of column 1 is cut off, as the screen would.
void WriteClipped(int x, int y, uint8_t attr, std::string text) {
  if (y < 1 || y > 255) return;
  if (x < 1) {
    const auto cut = static_cast<std::size_t>(1 - x);
    if (cut >= text.size()) return;
    text.erase(0, cut);
    x = 1;
  }
  if (x > 255 || text.empty()) return;
  WriteXY(static_cast<uint8_t>(x), static_cast<uint8_t>(y), attr, text);
}

void WriteAt(uint8_t x, uint8_t y, uint8_t ch) {
  GotoXY(x, y);
  WriteText(std::string(1, static_cast<char>(ch)));
}

}  // namespace

void TMenuBox::Open(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  if (!WasOpened) {
    SaveScreen(Image);
    WasOpened = true;
  }
  const int inner = x2 - x1 - 1;
  if (!Box3D) {
    BoxAttr2 = BoxAttr;
    BoxAttr3 = BoxAttr;
    BoxAttr4 = BoxAttr;
  }
  const uint8_t type = BoxType >= 1 && BoxType <= 8 ? BoxType : 1;
  const uint8_t* f = kFrames[type - 1];

  // Raised: light top and left, dark right and bottom; sunken: the reverse.
  const uint8_t topAttr = Sunken ? BoxAttr4 : BoxAttr;
  const uint8_t topRightAttr = Sunken ? BoxAttr : BoxAttr4;
  const uint8_t leftAttr = Sunken ? BoxAttr2 : BoxAttr;
  const uint8_t rightAttr = Sunken ? BoxAttr : BoxAttr2;
  const uint8_t bottomLeftAttr = Sunken ? BoxAttr2 : BoxAttr3;
  const uint8_t bottomAttr = Sunken ? BoxAttr3 : BoxAttr2;

  WriteXY(x1, y1, topAttr, Chars(f[0], 1) + Chars(f[1], inner));
  WriteXY(x2, y1, topRightAttr, Chars(f[2], 1));
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    const auto r = static_cast<uint8_t>(row);
    WriteXY(x1, r, leftAttr, Chars(f[3], 1) + Chars(' ', inner));
    WriteXY(x2, r, rightAttr, Chars(f[4], 1));
  }
  WriteXY(x1, y2, bottomLeftAttr, Chars(f[5], 1));
  WriteXY(static_cast<uint8_t>(x1 + 1), y2, bottomAttr, Chars(f[6], inner) + Chars(f[7], 1));

  if (!Header.empty()) {
    const std::string head = ShortStr(Header);
    const int len = static_cast<int>(head.size());
    const auto width = static_cast<uint8_t>(x2 - x1 + 1);
    switch (HeadType) {
      case 0:
        WriteClipped(x1 + 1 + (inner - len) / 2, y1, HeadAttr, head);
        break;
      case 1:
        WriteClipped(x1 + 1, y1, HeadAttr, head);
        break;
      case 2:
        WriteClipped(x2 - len, y1, HeadAttr, head);
        break;
      case 4:
        WriteXY(x1, y1, HeadAttr, PadCenter(head, width, ' '));
        break;
      case 5:
        WriteXY(x1, y1, HeadAttr, PadRight(head, width, ' '));
        break;
      case 6:
        WriteXY(x1, y1, HeadAttr, PadLeft(head, width, ' '));
        break;
      default:
        break;  // 3, 7 and more: no header
    }
  }

  if (Shadow) {
    // Each shadow cell keeps its character and takes the shadow's attribute.
    auto shade = [this](int x, int y) {
      if (x > 255 || y > 255) return;
      const auto cx = static_cast<uint8_t>(x);
      const auto cy = static_cast<uint8_t>(y);
      WriteXY(cx, cy, ShadowAttr, std::string(1, ReadCharAt(cx, cy)));
    };
    for (int row = y1 + 1; row <= y2 + 1; ++row) {
      shade(x2 + 1, row);
      shade(x2 + 2, row);
    }
    for (int col = x1 + 2; col <= x2 + 2; ++col) shade(col, y2 + 1);
  }
}

void DrawWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour) {
  const int width = x2 - x1 + 1;
  const int inner = x2 - x1 - 1;
  const auto bg = static_cast<uint8_t>((colour & 0x07) * 16);

  SetAttr(static_cast<uint8_t>(bg + 15));
  GotoXY(x1, y1);
  WriteText(Chars(220, width));  // lower half block
  SetAttr(127);
  for (int row = y1 + 1; row <= y2 - 1; ++row) WriteAt(x1, static_cast<uint8_t>(row), 221);
  SetAttr(static_cast<uint8_t>(bg + 8));
  GotoXY(x1, y2);
  WriteText(Chars(223, width));  // upper half block
  SetAttr(120);
  for (int row = y1 + 1; row <= y2 - 1; ++row) WriteAt(x2, static_cast<uint8_t>(row), 222);
  SetAttr(112);
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    GotoXY(static_cast<uint8_t>(x1 + 1), static_cast<uint8_t>(row));
    WriteText(Chars(' ', inner));
  }
  // The title bar across the first inside row.
  const auto title = static_cast<uint8_t>(y1 + 1);
  SetAttr(31);
  WriteAt(x1, title, 221);
  SetAttr(24);
  WriteAt(x2, title, 222);
  GotoXY(static_cast<uint8_t>(x1 + 1), title);
  WriteText(Chars(' ', inner));
  SetAttr(7);
}

void DrawWindowBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour) {
  DrawWindow(x1, y1, x2, y2, colour);
  TMenuBox box;
  box.Shadow = false;
  box.BoxType = 1;
  box.Sunken = true;
  box.Open(static_cast<uint8_t>(x1 + 1), static_cast<uint8_t>(y1 + 2), static_cast<uint8_t>(x2 - 1),
           static_cast<uint8_t>(y2 - 1));
}

}  // namespace vora
