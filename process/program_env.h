// What the program knows about how it was started: its arguments, its directory
// and the private folder of this run. Start-up fills them; the player reads the
// second argument for its "/" key.
#pragma once

#include <string>
#include <vector>

namespace vora {

// The command-line arguments without the program's own path (ProgramArgs[0] is the first).
extern std::vector<std::string> ProgramArgs;
// Directory of the executable, ending in '/' once start-up has set it (empty before).
extern std::string ProgramDir;
// This run's own folder for its temporary files (mode 0700, made at start-up),
// ending in '/'. Many readers may share one installed copy: nothing of one run
// lives where another run could touch it. Empty before start-up.
extern std::string RunDir;
// True when the reader's locale is UTF-8: saved texts are then written in UTF-8
// (the glyphs the reader saw) and typed file names are taken as UTF-8.
extern bool LocaleUtf8;

}  // namespace vora
