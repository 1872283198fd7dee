// Background music: the module player library is written out of the resources next
// to the executable, loaded with the dynamic loader and driven through its five entry
// points; the tracks menu picks one of the five modules.
#include "app/music.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ansi/ansi_player.h"
#include "app/app_state.h"
#include "app/issue.h"
#include "app/issue_store.h"
#include "app/library_loader.h"
#include "app/menu_keys.h"
#include "app/resources.h"
#include "musiclib/voramusic.h"
#include "process/program_env.h"
#include "text/console_helpers.h"
#include "ui/light_bar.h"
#include "viewer/viewer.h"

namespace vora {

namespace {

constexpr const char* kModuleName = "music.mod";

// Load flags: sensitive ramping (2), loop (4), stop notes on a position jump (256),
// surround (512).
constexpr unsigned kLoadFlags = 774;
constexpr unsigned kMixRate = 44100;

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

// The music library as the program holds it: its entry points, resolved once
// by StartMusic and kept for the whole run, and the loaded library.
struct MusicLibrary {
  BassModInitFn Init = nullptr;
  BassModFreeFn Free = nullptr;
  BassModMusicLoadFn MusicLoad = nullptr;
  BassModMusicPlayFn MusicPlay = nullptr;
  BassModMusicFreeFn MusicFree = nullptr;
  // Optional: a library without it never reports a lost device.
  VoraMusicOutputLostFn OutputLost = nullptr;
  // Optional: measures a loaded module (the classic interface has none).
  int (*Info)(char*, int, char*, int, double*) = nullptr;
  // The loaded library, kept until the program ends; taken by whoever unloads
  // it (shutdown, or a fallback on another thread when shutdown could not run).
  std::atomic<void*> Handle{nullptr};
  // While the library is loaded, descriptor 2 points at /dev/null: the audio
  // stack prints from its own threads at any moment, and that would land on the
  // terminal behind the screen. The program's own standard error is kept here
  // and put back when the library goes (or for a fatal error's message).
  int SavedStderr = -1;

  void ClearEntryPoints() {
    OutputLost = nullptr;
    Info = nullptr;
    Init = nullptr;
    Free = nullptr;
    MusicLoad = nullptr;
    MusicPlay = nullptr;
    MusicFree = nullptr;
  }
};

MusicLibrary player;

void SilenceStderr() {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  // The Windows music library's waveOut output prints nothing, and the C
  // runtime has no F_DUPFD_CLOEXEC; in the page standard error is the
  // browser's console: standard error stays as it is.
  return;
#else
  if (player.SavedStderr >= 0) return;
  std::fflush(stderr);
  player.SavedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (player.SavedStderr >= 0 && null >= 0) {
    dup2(null, STDERR_FILENO);
  } else if (player.SavedStderr >= 0) {
    close(player.SavedStderr);
    player.SavedStderr = -1;
  }
  if (null >= 0) close(null);
#endif
}

// The terminal is brought up to date only when the program waits, and the logo that
// follows would overwrite these lines first: send them now, so that they show.
void ShowMessage(const std::string& line) {
  WriteLine(line);
  SyncConsole();
}

void ReportLoadFailure(const std::string& message) {
  WriteLine("Error loading DLL");
  // The loader's text comes in UTF-8 on Windows and in a UTF-8 locale; the
  // screen shows code page 437.
#ifdef _WIN32
  ShowMessage(Utf8ToCp437(message));
#else
  ShowMessage(LocaleUtf8 ? Utf8ToCp437(message) : message);
#endif
  App.MusicFailed = true;
}

template <typename Fn>
bool Resolve(void* library, const char* name, Fn& entry, std::string& message) {
  void* address = LibraryEntry(library, name, message);
  if (address == nullptr) return false;
  entry = reinterpret_cast<Fn>(address);
  return true;
}

// The output device went away while the music played (unplugged, its driver
// gone): the music ends for the rest of the run, as after a failed start, and
// the reader is told so in the line where the tracks window would stand.
bool EndMusicIfOutputLost() {
  if (!MusicAvailable() || !MusicLibraryInUse() || player.OutputLost == nullptr ||
      player.OutputLost() == 0) {
    return false;
  }
  App.MusicPlaying = false;
  player.MusicFree();
  player.Free();
  void* library = player.Handle.exchange(nullptr);
  player.ClearEntryPoints();
  if (library != nullptr) UnloadLibraryFile(library);
  RestoreProgramStderr();
  App.MusicFailed = true;
  GotoXY(1, 1);
  ShowMessage("Device lost");
  return true;
}

// A track the issue gives no time for shows the length the player measures,
// once, while nothing plays yet.
void MeasureUntimedTracks() {
  const std::vector<IssueTrack>& list = CurrentIssue().Tracks.List;
  if (player.Info == nullptr) return;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].Time.empty()) continue;
    const std::string path = RunDir + kModuleName;
    ExtractResource(list[i].Module.Resource, path);
    double seconds = 0;
    if (player.MusicLoad(0, path.c_str(), 0, 0, kLoadFlags) != 0 &&
        player.Info(nullptr, 0, nullptr, 0, &seconds) != 0) {
      const long whole = static_cast<long>(seconds + 0.5);
      char text[32];
      std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
      SetMeasuredTrackTime(i, text);
    }
    player.MusicFree();
  }
}

void LoadAndPlay() {
  if (player.MusicLoad(0, App.MusicFile.c_str(), 0, 0, kLoadFlags) != 0) {
    player.MusicPlay();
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
  if (!Resolve(library, "BASSMOD_Init", player.Init, message) ||
      !Resolve(library, "BASSMOD_Free", player.Free, message) ||
      !Resolve(library, "BASSMOD_MusicLoad", player.MusicLoad, message) ||
      !Resolve(library, "BASSMOD_MusicPlay", player.MusicPlay, message) ||
      !Resolve(library, "BASSMOD_MusicFree", player.MusicFree, message)) {
    player.ClearEntryPoints();
    UnloadLibraryFile(library);
    RestoreProgramStderr();
    ReportLoadFailure(message);
    return;
  }

  if (player.Init(-1, kMixRate, 0) == 0) {
    player.Init(-2, kMixRate, 0);
    App.MusicFailed = true;
  }
  if (App.MusicFailed) {
    App.MusicPlaying = false;
    player.MusicFree();
    player.Free();
    // Nothing may call into the library once it is unloaded.
    player.ClearEntryPoints();
    UnloadLibraryFile(library);
    RestoreProgramStderr();
    ShowMessage("Init failed");
    return;
  }
  // Optional: what the library says when its output device is lost.
  std::string ignored;
  player.OutputLost = reinterpret_cast<VoraMusicOutputLostFn>(
      LibraryEntry(library, "VoraMusic_OutputLost", ignored));
  // The library stays loaded until the program ends.
  player.Handle.store(library);
  player.Info = reinterpret_cast<int (*)(char*, int, char*, int, double*)>(
      LibraryEntry(library, "VoraMusic_Info", ignored));
  MeasureUntimedTracks();
  const Issue& issue = CurrentIssue();
  if (!issue.Tracks.List.empty()) PlayModule(issue.Tracks.List.front().Module.Resource);
}

void PlayModule(const std::string& name) {
  if (!MusicAvailable() || !MusicLibraryInUse() || EndMusicIfOutputLost()) return;
  App.MusicFile = RunDir + kModuleName;
  ExtractResource(name, App.MusicFile);
  App.MusicPlaying = false;
  player.MusicFree();
  LoadAndPlay();
}

void ToggleMusic() {
  if (!MusicAvailable() || !MusicLibraryInUse() || EndMusicIfOutputLost()) return;
  if (App.MusicPlaying) {
    App.MusicPlaying = false;
    player.MusicFree();
    return;
  }
  if (!App.MusicFile.empty()) LoadAndPlay();
}

void TracksMenu() {
  if (EndMusicIfOutputLost()) return;  // the line stands in the window's place
  const IssueTracks& tracks = CurrentIssue().Tracks;
  App.InTracksMenu = true;
  for (uint8_t row = 1; row <= 10; ++row) {
    GotoXY(1, row);
    WritePipeHere(kWindow[row - 1]);
    Delay(10);
  }

  {
    TBar bar;
    for (std::size_t i = 0; i < tracks.List.size(); ++i) {
      IssueTrack shown = tracks.List[i];
      if (shown.Time.empty()) shown.Time = MeasuredTrackTime(i);
      const std::size_t bytes = IssueContentSize(shown.Module.Resource);
      const int size = shown.SizeKb >= 0 ? shown.SizeKb : static_cast<int>((bytes + 1023) / 1024);
      bar.AddItem(TrackRowText(shown, size));
    }
    bar.AddItem(tracks.CloseText);
    bar.HighlightCodes = tracks.Look.Highlight;
    bar.NormalCodes = tracks.Look.Normal;
    bar.WaveLowerAttr = tracks.Look.Wave;
    bar.WaveUpperAttr = tracks.Look.Wave;
    bar.OnKey = MenuKeyHandler();
    // Every key that ends Run acts on the highlighted row, whatever Run returned.
    int32_t start = 0;
    for (;;) {
      bar.Run(tracks.Place.X, tracks.Place.Y, tracks.Place.Width, tracks.Place.Rows, start);
      start = bar.Current;
      if (bar.Current < 0 || static_cast<std::size_t>(bar.Current) >= tracks.List.size()) break;
      PlayModule(tracks.List[static_cast<std::size_t>(bar.Current)].Module.Resource);
    }
  }
  App.InTracksMenu = false;

  SetTextColor(7);
  ClearScreen();
  if (!App.BackgroundFile.empty()) PlayAnsiFile(App.BackgroundFile, 10000);
}

void ReleaseMusic() {
  if (!MusicAvailable() || player.MusicFree == nullptr) return;
  App.MusicPlaying = false;
  player.MusicFree();
  player.Free();
  // Where a loaded library's file cannot be deleted, it is unloaded here, before
  // shutdown deletes the file; its entry points go with it.
  if (kUnloadBeforeDelete) {
    void* library = player.Handle.exchange(nullptr);
    if (library != nullptr) {
      player.ClearEntryPoints();
      UnloadLibraryFile(library);
    }
  }
  RestoreProgramStderr();
}

void UnloadMusicNow() {
  // Whoever takes the library unloads it: shutdown on the program's thread, or
  // this fallback, never both.
  void* library = player.Handle.exchange(nullptr);
  if (library == nullptr) return;
  BassModFreeFn free = player.Free;
  if (free != nullptr) free();  // the output's thread stops before its code goes
  UnloadLibraryFile(library);
}

bool MusicLibraryInUse() {
  return player.Init != nullptr && player.Free != nullptr && player.MusicLoad != nullptr &&
         player.MusicPlay != nullptr && player.MusicFree != nullptr;
}

void RestoreProgramStderr() {
  if (player.SavedStderr < 0) return;
  std::fflush(stderr);
  dup2(player.SavedStderr, STDERR_FILENO);
  close(player.SavedStderr);
  player.SavedStderr = -1;
}

}  // namespace vora
