// The handler every light-bar menu of the magazine gives its ordinary keys to.
// Start-up hands it over (the global hot keys); the menus only pass it on, so
// they need not know what the keys do.
#pragma once

#include "ui/light_bar.h"

namespace vora {

void SetMenuKeyHandler(TBarKeyProc handler);
TBarKeyProc MenuKeyHandler();

}  // namespace vora
