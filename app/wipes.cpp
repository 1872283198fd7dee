// The screen wipes played before a menu is drawn.
#include "app/wipes.h"

#include <cstdint>
#include <random>

#include "text/console_helpers.h"
#include "text/strings.h"

namespace vora {

namespace {

void Pause(uint16_t ms) {
  Delay(ms);
}

void BlankRow(uint8_t x, uint8_t y, uint8_t width) {
  WriteXY(x, y, 0, RepeatChar(' ', width));
}

}  // namespace

void WipeQuarters() {
  for (uint8_t y = 1; y <= 12; ++y) BlankRow(1, y, 40);
  Pause(200);
  for (uint8_t y = 13; y <= 25; ++y) BlankRow(41, y, 40);
  Pause(200);
  for (uint8_t y = 1; y <= 12; ++y) BlankRow(41, y, 40);
  Pause(200);
  for (uint8_t y = 13; y <= 25; ++y) BlankRow(1, y, 40);
}

void WipeRows() {
  for (uint8_t y = 1; y <= 25; ++y) {
    if (y % 2 == 1) BlankRow(1, y, 80);
    Pause(30);
  }
  ClearScreen();
}

void WipeColumns() {
  for (uint8_t first : {uint8_t{2}, uint8_t{1}}) {
    for (uint8_t x = first; x <= 80; x = static_cast<uint8_t>(x + 2)) {
      for (uint8_t y = 1; y <= 25; ++y) {
        WriteXY(x, y, 0, " ");
        Pause(1);
      }
    }
  }
}

void TransitionEffect() {
  // Seeded from the millisecond tick count on every call, as the wipes always were.
  std::mt19937 generator(static_cast<uint32_t>(TickCount()));
  std::uniform_int_distribution<int> pick(1, 3);
  // The wipes blank in black; the one by rows ends with a clear in the current
  // colour, which a screen stopped half-way may have left with a background.
  SetAttr(7);
  switch (pick(generator)) {
    case 1:
      WipeColumns();
      break;
    case 2:
      WipeRows();
      break;
    default:
      WipeQuarters();
      break;
  }
  // The next screen is played from the cursor in the current colour; after a
  // wipe it starts at the top left in the default colour, as on a cleared
  // screen, wherever and in whatever colour the last menu left off.
  GotoXY(1, 1);
  SetAttr(7);
}

}  // namespace vora
