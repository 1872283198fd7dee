// The logo, the main menu, the help screen and the screen wipes.
#pragma once

namespace vora {

void MainMenu();
void ShowHelp();
void ShowLogo();
void TransitionEffect();
void WipeColumns();
void WipeRows();
void WipeQuarters();

// The artist credit flashed under the logo.
extern const char* const kLogoCredit;

}  // namespace vora
