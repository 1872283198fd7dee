#include "app/main_menu.h"

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/catalogues.h"
#include "app/issue.h"
#include "app/menu_keys.h"
#include "app/resources.h"
#include "app/wipes.h"
#include "text/console_helpers.h"
#include "ui/light_bar.h"

namespace vora {

void ShowLogo() {
  const Issue& issue = CurrentIssue();
  ShowResourceScreen(issue.Logo.For(!App.AsciiSuffix.empty()));
  if (!issue.LogoCredit.empty()) FlashText(3, 24, issue.LogoCredit);
}

void ShowHelp() {
  ShowResourceScreen(CurrentIssue().Help.For(!App.AsciiSuffix.empty()));
  WaitKey();
  SetTextColor(7);
  ClearScreen();
  PlayAnsiFile(App.BackgroundFile, App.Pace);
}

void MainMenu() {
  const Issue& issue = CurrentIssue();
  TBar bar;
  for (const MainMenuItem& item : issue.MainItems) bar.AddItem(item.Text);
  // The form is chosen once: switching it later changes what opens next, not this menu.
  const bool ascii = !App.AsciiSuffix.empty();
  const BarLook& look = ascii ? issue.MainAscii : issue.MainBlock;
  bar.HighlightCodes = look.Highlight;
  bar.NormalCodes = look.Normal;
  bar.WaveLowerAttr = look.Wave;
  bar.WaveUpperAttr = look.Wave;
  bar.OnKey = MenuKeyHandler();

  const std::string menuFile = RunDir + "menu1.ans";
  ExtractResource(issue.MainBackground.For(ascii), menuFile);

  const MenuPlace& at = issue.MainPlace;
  int32_t lastChosen = 0;
  bool leave = false;
  while (!leave) {
    App.BackgroundFile = menuFile;
    TransitionEffect();
    PlayAnsiFile(App.BackgroundFile, 1000);
    const int32_t result = bar.Run(at.X, at.Y, at.Width, at.Rows, lastChosen);
    if (result == kBarEscape) continue;
    lastChosen = bar.Current;
    if (bar.Current < 0 || static_cast<std::size_t>(bar.Current) >= issue.MainItems.size()) {
      continue;
    }
    switch (issue.MainItems[static_cast<std::size_t>(bar.Current)].Opens) {
      case MainAction::Editorial:
        ShowEditorial();
        break;
      case MainAction::Articles:
        ArticlesMenu();
        break;
      case MainAction::Tutorials:
        TutorialsMenu();
        break;
      case MainAction::About:
        ShowAbout();
        break;
      case MainAction::Exit:
        leave = true;
        break;
    }
  }
  DeleteIfExists(menuFile);
}

}  // namespace vora
