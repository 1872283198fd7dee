#include "app/main_menu.h"

#include <random>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/catalogues.h"
#include "app/menu_keys.h"
#include "app/resources.h"
#include "text/console_helpers.h"
#include "text/strings.h"
#include "ui/light_bar.h"

namespace vora {

const char* const kLogoCredit = "logo by umbra of vora";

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

void ShowLogo() {
  ShowResourceScreen("logo" + App.AsciiSuffix);
  FlashText(3, 24, kLogoCredit);
}

void ShowHelp() {
  ShowResourceScreen("help");
  WaitKey();
  SetTextColor(7);
  ClearScreen();
  PlayAnsiFile(App.BackgroundFile, App.Pace);
}

void MainMenu() {
  static const char* const kRows[] = {"e d i t o r i a l", "a r t i c l e s", "t u t o r s     ",
                                      "a b o u t", "e x i t"};
  TBar bar;
  for (const char* row : kRows) bar.AddItem(row);
  // The form is chosen once: switching it later changes what opens next, not this menu.
  const bool ascii = !App.AsciiSuffix.empty();
  bar.HighlightCodes = "|15|16";
  bar.NormalCodes = ascii ? "|07|16" : "|08|16";
  bar.WaveLowerAttr = 15;
  bar.WaveUpperAttr = 15;
  bar.OnKey = MenuKeyHandler();

  const std::string menuFile = RunDir + "menu1.ans";
  ExtractResource("menu" + App.AsciiSuffix, menuFile);

  int32_t lastChosen = 0;
  bool leave = false;
  while (!leave) {
    App.BackgroundFile = menuFile;
    TransitionEffect();
    PlayAnsiFile(App.BackgroundFile, 1000);
    const int32_t result = bar.Run(53, 10, 17, 7, lastChosen);
    if (result == kBarEscape) continue;
    lastChosen = bar.Current;
    switch (bar.Current) {
      case 0:
        ShowEditorial();
        break;
      case 1:
        ArticlesMenu();
        break;
      case 2:
        TutorialsMenu();
        break;
      case 3:
        ShowAbout();
        break;
      default:
        leave = true;
        break;
    }
  }
  DeleteIfExists(menuFile);
}

}  // namespace vora
