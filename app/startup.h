// Start-up, the command line, and shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vora {

// Runs the magazine with the process's arguments; returns the exit status.
int RunMagazine(int argc, char** argv);

// The pace the player's "/" key puts back: the second command-line argument
// read as a number (StrToInt), 0 without one.
int32_t SlashPaceFromArguments(const std::vector<std::string>& args);

// Writes the usage text and ends the program with status 0.
[[noreturn]] void ShowUsage();
// Writes the exit banner.
void ShowExitBanner();
// Stops the music, writes the exit banner, removes the temporary files and frees
// the screen and keyboard objects.
void ShutDown();

}  // namespace vora
