// What the program knows about how it was started: its arguments and its directory.
// Start-up fills both; the player reads the second argument for its "/" key.
#pragma once

#include <string>
#include <vector>

// The command-line arguments without the program's own path (ProgramArgs[0] is the first).
extern std::vector<std::string> ProgramArgs;
// Directory of the executable, ending in '/' once start-up has set it (empty before).
extern std::string ProgramDir;
