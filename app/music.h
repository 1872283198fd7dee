// Background music: the module player library loaded at run time, and the tracks menu.
#pragma once

#include <string>

namespace vora {

// Writes the library out, loads and initialises it, starts "music1"; or reports
// the failure and sets MusicFailed.
void StartMusic();
// Replaces the playing module with the module resource name ("music1" to "music5").
void PlayModule(const std::string& name);
// Stops the playing module, or starts the last one again from its beginning.
void ToggleMusic();
// The tracks window and its menu over the current screen.
void TracksMenu();
// Releases the music at shutdown (free the module, then the library).
void ReleaseMusic();
// The music library unloaded at once, on an abnormal way out (a control event
// whose shutdown came too late, an unhandled exception, std::terminate), so that
// its file can be deleted with the run's folder. Does nothing once unloaded.
void UnloadMusicNow();
// Whether the library's entry points are held: loaded and initialised.
bool MusicLibraryInUse();
// While the library is loaded standard error goes nowhere (the audio stack
// writes to it at any time); this puts the program's own back at once.
void RestoreProgramStderr();

}  // namespace vora
