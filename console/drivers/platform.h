// The platform the program runs on, as start-up sees it: whether there is a
// console to run in, opening its device, and the process-wide hooks that device
// honours when the program ends in a way nobody planned (a signal, the console
// going away). Each platform has one source file that defines these; start-up
// names no device.
#pragma once

#include <memory>
#include <string>

#include "console/drivers/console_device.h"

namespace vora {

// Whether the program has an interactive console (checked before anything is
// drawn; without one only plain text can be given).
bool PlatformHasConsole();
// What the platform calls it, for messages: "terminal" or "console".
extern const char* const kPlatformConsoleName;

// Opens the platform's console and takes it over. Null, with why in whyNot,
// when there is none.
std::unique_ptr<ConsoleDevice> OpenPlatformConsole(std::string& whyNot);

// Puts the console back as it was found, at once, from anywhere (a signal
// handler included): async-signal-safe; does nothing when nothing is taken over.
void RestorePlatformConsole() noexcept;

// hook runs when a termination or crash signal ends the program, after the
// console is restored: async-signal-safe work only (unlink of prepared paths).
void SetPlatformSignalCleanup(void (*hook)());

// hook runs on the abnormal ways out that are not signals (Windows: a control
// event whose shutdown did not finish in time, an unhandled exception,
// std::terminate), after the console is restored and before the signal cleanup:
// it unloads the music library, whose file Windows will not delete while it is
// loaded. POSIX deletes a loaded library's file, and never calls it.
void SetPlatformUnloadHook(void (*hook)());

// A line for the reader when the console could not be set up as the magazine
// needs it (Windows: a console that cannot be made 80x25); "" when all is well.
// A terminal shows its own notice for its size, so POSIX has none here.
std::string PlatformConsoleNotice();

// handler runs when the console goes away (end of input, hang-up) and must end
// the program; if it returns, the console is restored, the signal cleanup
// runs, and the program ends with status 1.
void SetConsoleLostHandler(void (*handler)());

}  // namespace vora
