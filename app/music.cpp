// Background music: the module player library is written out of the resources next
// to the executable, loaded with the dynamic loader and driven through its five entry
// points; the tracks menu picks one of the five modules.
#include "app/music.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/library_loader.h"
#include "app/menu_keys.h"
#include "app/resources.h"
#include "musiclib/voramusic.h"
#include "process/program_env.h"
#include "text/console_helpers.h"
#include "ui/light_bar.h"

namespace vora {

namespace {

constexpr const char* kModuleName = "music.mod";

// Load flags: sensitive ramping (2), loop (4), stop notes on a position jump (256),
// surround (512).
constexpr unsigned kLoadFlags = 774;
constexpr unsigned kMixRate = 44100;

// The entry points, resolved once by StartMusic and kept for the whole run.
BassModInitFn Init = nullptr;
BassModFreeFn Free = nullptr;
BassModMusicLoadFn MusicLoad = nullptr;
BassModMusicPlayFn MusicPlay = nullptr;
BassModMusicFreeFn MusicFree = nullptr;
void* Library = nullptr;  // the loaded library, kept until the program ends

struct Track {
  const char* Row;
  const char* Resource;
};

const Track kTracks[] = {
    {"blinded monarch          -  36kb  - 3:12", "music1"},
    {"chip party               -  87kb  - 4:18", "music2"},
    {"sparta external remix    -  54kb  - 1:50", "music3"},
    {"aryx                     -  21kb  - 2:20", "music4"},
    {"mechanism eight          - 746kb  - 6:25", "music5"},
};
constexpr const char* kCloseRow = "[ c l o s e ]";
constexpr int32_t kTrackCount = 5;

// The tracks window, rows 1 to 10, in code page 437: DB full block, B2 B1 B0 dark,
// medium and light shade, DC lower half block, DF upper half block.
const char* const kWindow[10] = {
    "|04\xDB\xDB|12|20\xDB\xDB\xDB\xB2\xB1\xB0|00  |12Tracks...|00                     "
    "|04\xDC\xDC\xDB\xDC|15\xB0|04     |12\xB2\xDF|04|16\xDB|07 \xB0|04 |07 ",
    "|04\xB2\xDB|12|20\xDB|04|16\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB|20\xDB\xDB\xDC\xDB\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC  \xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB|00 |04\xDB\xDB\xDB\xDB |12\xB2|04|16\xDB\xDB|07 \xB2\xB0",
    "|04\xB2\xDB|12|20\xDB|04|16\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB|00|20         |04\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB|00 "
    "|04\xDB\xDB\xDB\xDB\xDC|12\xB0|04|16\xDB\xDB|07 \xDB\xB2",
    "|04\xB1\xDB\xDB\xDB\xDB|00|20                                              |04|16\xDB\xDB"
    "|07 \xDF\xDB",
    "|04\xB0\xDB\xDB\xDB\xDB\xDB|00|20                            |04|16\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF|07 \xDB|15|23\xB0|16\xB0|07",
    "|04\xB0\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB|00|20 |04|16\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB|12|20\xDB|04|16\xDB|07 \xDB\xDB\xDB",
    "|12 |00|20                                  |04|16\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB|12|20\xB0\xB1\xB2\xDB\xDF|04|16\xDB|07 \xDB\xDB",
    "|12 |00|20             |04|16\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB"
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDF\xDF\xDF"
    "\xDF|07 \xDC\xDB\xDB",
    "|04 |07\xDC\xDC\xDC\xDC|15\xDC|07\xDC\xDC\xDC\xDC|15\xDC\xDC|07\xDC\xDC|15\xDC|07\xDC\xDC"
    "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC"
    "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDB\xDB\xDB\xDB\xDF\xDF ",
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF|15\xDF\xDF|07\xDF\xDF\xDF|15\xDF|07\xDF\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF"
    "\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
};

// While the music library is loaded, descriptor 2 points at /dev/null: the
// audio stack prints from its own threads at any moment, and that would land on
// the terminal behind the screen. The program's own standard error is kept and
// put back when the library goes (or for a fatal error's message).
int savedStderr = -1;

void SilenceStderr() {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // The Windows music library's waveOut output prints nothing, and the C
  // runtime has no F_DUPFD_CLOEXEC; in the page standard error is the
  // browser's console: standard error stays as it is.
  return;
#else
  if (savedStderr >= 0) return;
  std::fflush(stderr);
  savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (savedStderr >= 0 && null >= 0) {
    dup2(null, STDERR_FILENO);
  } else if (savedStderr >= 0) {
    close(savedStderr);
    savedStderr = -1;
  }
  if (null >= 0) close(null);
#endif
}

void ClearEntryPoints() {
  Init = nullptr;
  Free = nullptr;
  MusicLoad = nullptr;
  MusicPlay = nullptr;
  MusicFree = nullptr;
}

// The terminal is brought up to date only when the program waits, and the logo that
// follows would overwrite these lines first: send them now, so that they show.
void ShowMessage(const std::string& line) {
  WriteLine(line);
  SyncConsole();
}

void ReportLoadFailure(const std::string& message) {
  WriteLine("Error loading DLL");
  ShowMessage(message);
  App.MusicFailed = true;
}

template <typename Fn>
bool Resolve(void* library, const char* name, Fn& entry, std::string& message) {
  void* address = LibraryEntry(library, name, message);
  if (address == nullptr) return false;
  entry = reinterpret_cast<Fn>(address);
  return true;
}

void LoadAndPlay() {
  if (MusicLoad(0, App.MusicFile.c_str(), 0, 0, kLoadFlags) != 0) {
    MusicPlay();
    App.MusicPlaying = true;
  }
}

}  // namespace

void StartMusic() {
  App.LibraryFile = RunDir + kLibraryFileName;
  ExtractResource("bassmodl", App.LibraryFile);

  SilenceStderr();
  std::string message;
  void* library = LoadLibraryFile(App.LibraryFile, message);
  if (library == nullptr) {
    RestoreProgramStderr();
    ReportLoadFailure(message);
    return;
  }
  // A library that lacks one of the entry points is treated as one that did not load:
  // it is unloaded again, and none of its calls is made.
  if (!Resolve(library, "BASSMOD_Init", Init, message) ||
      !Resolve(library, "BASSMOD_Free", Free, message) ||
      !Resolve(library, "BASSMOD_MusicLoad", MusicLoad, message) ||
      !Resolve(library, "BASSMOD_MusicPlay", MusicPlay, message) ||
      !Resolve(library, "BASSMOD_MusicFree", MusicFree, message)) {
    ClearEntryPoints();
    UnloadLibraryFile(library);
    RestoreProgramStderr();
    ReportLoadFailure(message);
    return;
  }

  if (Init(-1, kMixRate, 0) == 0) {
    Init(-2, kMixRate, 0);
    App.MusicFailed = true;
  }
  if (App.MusicFailed) {
    App.MusicPlaying = false;
    MusicFree();
    Free();
    // Nothing may call into the library once it is unloaded.
    ClearEntryPoints();
    UnloadLibraryFile(library);
    RestoreProgramStderr();
    ShowMessage("Init failed");
    return;
  }
  // The library stays loaded until the program ends.
  Library = library;
  PlayModule("music1");
}

void PlayModule(const std::string& name) {
  if (!MusicAvailable() || !MusicLibraryInUse()) return;
  App.MusicFile = RunDir + kModuleName;
  ExtractResource(name, App.MusicFile);
  App.MusicPlaying = false;
  MusicFree();
  LoadAndPlay();
}

void ToggleMusic() {
  if (!MusicAvailable() || !MusicLibraryInUse()) return;
  if (App.MusicPlaying) {
    App.MusicPlaying = false;
    MusicFree();
    return;
  }
  if (!App.MusicFile.empty()) LoadAndPlay();
}

void TracksMenu() {
  App.InTracksMenu = true;
  for (uint8_t row = 1; row <= 10; ++row) {
    GotoXY(1, row);
    WritePipeHere(kWindow[row - 1]);
    Delay(10);
  }

  {
    TBar bar;
    for (const Track& t : kTracks) bar.AddItem(t.Row);
    bar.AddItem(kCloseRow);
    bar.HighlightCodes = "|14|20";
    bar.NormalCodes = "|12|20";
    bar.WaveLowerAttr = 78;
    bar.WaveUpperAttr = 78;
    bar.OnKey = MenuKeyHandler();
    // Every key that ends Run acts on the highlighted row, whatever Run returned.
    int32_t start = 0;
    for (;;) {
      bar.Run(6, 2, 45, 6, start);
      start = bar.Current;
      if (bar.Current < 0 || bar.Current >= kTrackCount) break;
      PlayModule(kTracks[bar.Current].Resource);
    }
  }
  App.InTracksMenu = false;

  SetTextColor(7);
  ClearScreen();
  if (!App.BackgroundFile.empty()) PlayAnsiFile(App.BackgroundFile, 10000);
}

void ReleaseMusic() {
  if (!MusicAvailable() || MusicFree == nullptr) return;
  App.MusicPlaying = false;
  MusicFree();
  Free();
  // Where a loaded library's file cannot be deleted, it is unloaded here, before
  // shutdown deletes the file; its entry points go with it.
  if (kUnloadBeforeDelete && Library != nullptr) {
    UnloadLibraryFile(Library);
    Library = nullptr;
    ClearEntryPoints();
  }
  RestoreProgramStderr();
}

bool MusicLibraryInUse() {
  return Init != nullptr && Free != nullptr && MusicLoad != nullptr && MusicPlay != nullptr &&
         MusicFree != nullptr;
}

void RestoreProgramStderr() {
  if (savedStderr < 0) return;
  std::fflush(stderr);
  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  savedStderr = -1;
}

}  // namespace vora
