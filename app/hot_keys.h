// The global hot keys that work in every light-bar menu of the magazine.
#pragma once

#include <cstdint>

namespace vora {

// Installed as OnKey of every menu: X, T/M, P, H, A, "-", "+".
void HotKeyHandler(char key, int32_t index);

// Thrown by the X key: it unwinds every open menu and page up to start-up,
// which shuts down and ends the program with status 0.
struct QuitRequested {};

// Puts the form App.AsciiSuffix names into effect: the screen's ASCII mode, in
// which everything drawn from now on is drawn in plain-ASCII look-alikes. (The
// viewer takes the form from App.AsciiSuffix whenever a page opens.)
void ApplyAsciiSuffix();

}  // namespace vora
