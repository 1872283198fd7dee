// The application-wide state shared by start-up, the menus, the pages and the music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "process/program_env.h"  // ProgramDir, ProgramArgs

namespace vora {

// One template field found on a header screen.
struct TCoord {
  uint8_t X = 0;       // column of the first cell, 1 to 80
  uint8_t Y = 0;       // row of the first cell, 1 to 25
  uint8_t Attr = 0;    // attribute of the first cell as found on the screen
  uint8_t Length = 0;  // number of marker cells in the run
};

// What the magazine knows while it runs, in one place: the reader's choices and
// what the music and the open menu are doing.
struct AppState {
  std::string AsciiSuffix;             // "" or "_asc"
  bool Silent = false;                 // the reader asked for no music
  bool MusicFailed = false;            // the music library could not be loaded or initialised
  bool MusicPlaying = false;           // a module is loaded and playing
  int32_t Pace = 30;                   // pace for content screens
  bool InTracksMenu = false;           // the tracks menu is open
  std::string BackgroundFile;          // screen file of the menu that is open
  std::string MusicFile;               // module file being played
  std::string LibraryFile;             // the written-out music library
  std::vector<TCoord> TemplateFields;  // the fields found on the open header screen
};

extern AppState App;

// Music is available when the reader did not ask for silence and the library works.
inline bool MusicAvailable() {
  return !App.Silent && !App.MusicFailed;
}

}  // namespace vora
