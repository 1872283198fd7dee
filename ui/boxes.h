// Framed boxes and raised windows on the text screen.
#pragma once

#include <cstdint>
#include <string>

#include "console/drivers/m_Output.h"

namespace vora {

// A frame in one of eight character styles (BoxType 1 to 8: single, double,
// double vertical, double horizontal, solid block, block with half-block
// corners, blank, plain ASCII), raised or sunken, with an optional header on its
// top edge and an optional shadow. The first Open keeps a copy of the screen in
// Image. Callers set the fields between creating the box and opening it.
class TMenuBox {
 public:
  TMenuBox() = default;

  // Draws the box from (x1, y1) to (x2, y2), corners included; x1 < x2, y1 < y2.
  void Open(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);

  ScreenImage Image{};
  uint8_t BoxType = 6;
  uint8_t BoxAttr = 127;   // white on light grey
  bool Box3D = true;       // off: the whole frame in BoxAttr
  uint8_t BoxAttr2 = 120;  // dark grey on light grey
  uint8_t BoxAttr3 = 127;
  uint8_t BoxAttr4 = 120;
  bool Shadow = true;
  uint8_t ShadowAttr = 0;
  uint8_t HeadAttr = 31;  // white on blue
  uint8_t HeadType = 0;   // placement of the header, see Open
  std::string Header;     // up to 255 characters are drawn
  bool WasOpened = false;
  bool Sunken = false;
};

// A light-grey panel outlined in half blocks with a blue title row; colour
// (0 to 7) is the background of the outer halves of the top and bottom rows.
// Leaves the current attribute at 7.
void DrawWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour);

// DrawWindow with a sunken single-line frame inside the panel, below its title row.
void DrawWindowBox(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t colour);

}  // namespace vora
