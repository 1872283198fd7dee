// The application-wide state shared by start-up, the menus, the pages and the music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/program_env.h"  // ProgramDir, ProgramArgs

// One template field found on a header screen.
struct TCoord {
  uint8_t X = 0;       // column of the first cell, 1 to 80
  uint8_t Y = 0;       // row of the first cell, 1 to 25
  uint8_t Attr = 0;    // attribute of the first cell as found on the screen
  uint8_t Length = 0;  // number of marker cells in the run
};

extern std::string AsciiSuffix;     // "" or "_asc"
extern bool Silent;                 // the reader asked for no music
extern bool MusicFailed;            // the music library could not be loaded or initialised
extern bool MusicPlaying;           // a module is loaded and playing
extern int32_t Pace;                // pace for content screens, starts at 30
extern bool InTracksMenu;           // the tracks menu is open
extern std::string BackgroundFile;  // screen file of the menu that is open
extern std::string MusicFile;       // module file being played
extern std::string LibraryFile;     // the written-out music library
extern std::vector<TCoord> TemplateFields;

// Music is available when the reader did not ask for silence and the library works.
inline bool MusicAvailable() {
  return !Silent && !MusicFailed;
}
