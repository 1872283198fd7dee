// The logo, the main menu and the help screen.
#pragma once

namespace vora {

void MainMenu();
void ShowHelp();
void ShowLogo();

}  // namespace vora
