// The hot keys that change the content pace, and the music library when its
// output cannot be opened: nothing of it is kept, and standard error is the
// program's own again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hot_keys.h"
#include "app/music.h"
#include "app/startup.h"
#include "app_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace vora;

namespace {

class PaceKeys : public AppTest {
 protected:
  PaceKeys() : saved_(App.Pace) {}
  ~PaceKeys() override { App.Pace = saved_; }
  int32_t saved_;
};

TEST_F(PaceKeys, SlowerStopsAtTheSlowestStepAndNeverTurnsThePausesOff) {
  struct Case {
    int32_t start;
    const char* keys;
    int32_t pace;
  };
  const Case cases[] = {
      {30, "-", 10},   {30, "--", 10}, {30, "-----", 10}, {30, "--+", 30},  {30, "+", 50},
      {50, "---", 10}, {20, "-", 20},  {21, "-", 1},      {30, "-+-+", 30},
  };
  for (const Case& c : cases) {
    App.Pace = c.start;
    for (const char* k = c.keys; *k != '\0'; ++k) HotKeyHandler(*k, 0);
    EXPECT_EQ(App.Pace, c.pace) << c.start << " then " << c.keys;
    EXPECT_GT(App.Pace, 0) << "a pace of 0 draws without pauses";
  }
}

TEST(SlashPace, TheSecondArgumentReadAsANumber) {
  const struct {
    std::vector<std::string> args;
    int32_t pace;
  } cases[] = {
      {{}, 0},           {{"--silent"}, 0},      {{"--silent", "abc"}, 0}, {{"--ascii", "10"}, 10},
      {{"x", "$A"}, 10}, {{"x", "-5", "7"}, -5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SlashPaceFromArguments(c.args), c.pace) << c.args.size() << " arguments";
  }
}

TEST_F(PaceKeys, QuitUnwindsInsteadOfEndingTheProgramInsideAMenu) {
  EXPECT_THROW(HotKeyHandler('x', 0), QuitRequested);
  EXPECT_THROW(HotKeyHandler('X', 3), QuitRequested);
}

// The SDL output and the standard error sent to /dev/null are the POSIX music
// library's; the Windows one (waveOut) is tested under wine by the Windows tests.
#ifndef _WIN32
bool IsDevNull(int fd) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && stat("/dev/null", &b) == 0 && a.st_rdev == b.st_rdev &&
         S_ISCHR(a.st_mode);
}

class MusicStart : public AppTest {
 protected:
  MusicStart() : savedRunDir_(RunDir) {
    char tmpl[] = "/tmp/vora-music-XXXXXX";
    dir_ = mkdtemp(tmpl);
    RunDir = dir_ + "/";
    App.Silent = false;
    App.MusicFailed = false;
    // Standard error is a file of the test's own for the test's length, so the
    // checks below tell the library's /dev/null from wherever the runner sent it.
    savedStderr_ = dup(STDERR_FILENO);
    const int log = open((dir_ + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(log, STDERR_FILENO);
    close(log);
  }
  ~MusicStart() override {
    ReleaseMusic();
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(dir_);
    App.MusicFailed = false;
    RunDir = savedRunDir_;
  }
  std::string savedRunDir_;
  std::string dir_;
  int savedStderr_ = -1;
};

TEST_F(MusicStart, AnOutputThatFailsLeavesNothingOfTheLibrary) {
  ASSERT_FALSE(IsDevNull(STDERR_FILENO));
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
#if defined(__SANITIZE_ADDRESS__)
    // The audio stack keeps a few bytes of a start that failed; not ours to free.
    __lsan::ScopedDisabler audioStackLeaks;
#endif
    StartMusic();
  }
  EXPECT_TRUE(App.MusicFailed);
  EXPECT_FALSE(MusicLibraryInUse()) << "entry points into an unloaded library";
  EXPECT_FALSE(IsDevNull(STDERR_FILENO)) << "standard error is the program's again";
  ToggleMusic();  // nothing to call
  ReleaseMusic();
}

TEST_F(MusicStart, StandardErrorGoesNowhereWhileTheLibraryIsLoaded) {
  ASSERT_FALSE(IsDevNull(STDERR_FILENO));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  StartMusic();
  ASSERT_FALSE(App.MusicFailed);
  EXPECT_TRUE(MusicLibraryInUse());
  EXPECT_TRUE(IsDevNull(STDERR_FILENO)) << "the audio stack cannot write behind the screen";
  RestoreProgramStderr();  // as a fatal error does before its message
  EXPECT_FALSE(IsDevNull(STDERR_FILENO));
  ReleaseMusic();
  EXPECT_FALSE(IsDevNull(STDERR_FILENO));
}

#endif

}  // namespace
