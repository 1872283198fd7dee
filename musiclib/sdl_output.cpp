// The sound output through SDL2's audio: SDL's audio thread calls the mixer, and
// SDL's device lock is the output's lock.
#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "musiclib/audio_output.h"

namespace vora {

namespace {

// Float stereo, 8192 frames per callback (186 ms at 44.1 kHz). The sound server
// wakes the audio thread for every quarter of that buffer, so a large one keeps
// the wake-ups few: 2048 frames cost twice the CPU. Background music needs no low
// latency; a stop is heard within half a second.
constexpr int kChannels = 2;
constexpr Uint16 kCallbackFrames = 8192;

bool sdlAudioUp = false;       // SDL's audio subsystem is ours to quit
SDL_AudioDeviceID device = 0;  // 0 when nothing is open
audio_output::MixFn mixer = nullptr;

// The audio stack (libasound, PulseAudio) prints on standard error while it is set
// up and torn down, which would garble the terminal the program draws on. For the
// lifetime of one of these, descriptor 2 points at /dev/null.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// Threads inherit the signal mask of the thread that starts them. While one of
// these lives, the calling thread blocks every signal that is not a fault of its
// own making, so the threads the audio stack starts (SDL's audio thread, the
// sound server client's) never run the program's signal handlers: those belong
// to the program's one thread.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t set;
    sigfillset(&set);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
      sigdelset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_{};
};

void SilentLog(void*, int, SDL_LogPriority, const char*) {}

// SDL's audio thread, with the device locked.
void Callback(void*, Uint8* stream, int bytes) {
  auto* out = reinterpret_cast<float*>(stream);
  mixer(out, static_cast<std::size_t>(bytes) / (sizeof(float) * kChannels));
}

}  // namespace

namespace audio_output {

bool Open(int which, int rate, MixFn mix) {
  QuietStderr quiet;
  SignalsBlocked blocked;
  mixer = mix;
  SDL_LogSetOutputFunction(SilentLog, nullptr);
  // SDL would otherwise catch SIGINT and SIGTERM, and the program would no longer end on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  sdlAudioUp = true;

  const char* name = nullptr;
  if (which >= 1) {
    if (which > SDL_GetNumAudioDevices(0)) return false;
    name = SDL_GetAudioDeviceName(which - 1, 0);
    if (name == nullptr) return false;
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kCallbackFrames;
  want.callback = Callback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants.
  device = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (device == 0) return false;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void Close() {
  QuietStderr quiet;
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
  }
  if (sdlAudioUp) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioUp = false;
  }
}

// SDL stops a device that went away (SDL_AUDIODEVICEREMOVED).
bool Lost() {
  return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

bool IsOpen() {
  return device != 0;
}

void Lock() {
  if (device != 0) SDL_LockAudioDevice(device);
}

void Unlock() {
  if (device != 0) SDL_UnlockAudioDevice(device);
}

}  // namespace audio_output

}  // namespace vora
