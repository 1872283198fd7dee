// The module player behind the five BASSMOD entry points: libopenmpt decodes, the
// build's sound output (SDL2 on POSIX, waveOut on Windows) plays. The program calls
// in from its one thread; the output calls the mixer from a thread of its own.
// Everything the mixer touches is changed only under the output's lock, which the
// output also holds around every call of the mixer.
#include "musiclib/voramusic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "musiclib/audio_output.h"

namespace vora {

namespace {

constexpr int kChannels = 2;

struct PlayerState {
  bool Initialised = false;
  int Rate = 44100;
  std::unique_ptr<openmpt::module> Module;  // touched by the mixer
  bool Playing = false;                     // touched by the mixer
};

PlayerState State;

// libopenmpt writes its load messages to a stream; this one goes nowhere.
std::ostream& NullLog() {
  static std::ostream sink(nullptr);
  return sink;
}

// Holds the output's lock for as long as it lives.
class AudioLock {
 public:
  AudioLock() { audio_output::Lock(); }
  ~AudioLock() { audio_output::Unlock(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

// The output's thread, under its lock: mixes the playing module or silence.
void Mix(float* out, std::size_t frames) {
  std::size_t done = 0;
  if (State.Playing && State.Module) {
    try {
      done = State.Module->read_interleaved_stereo(State.Rate, frames, out);
    } catch (...) {
      done = 0;
    }
    if (done < frames) State.Playing = false;  // a pass that does not loop has ended
  }
  std::fill(out + done * kChannels, out + frames * kChannels, 0.0f);
}

bool ReadWholeFile(const char* path, unsigned offset, unsigned length,
                   std::vector<std::uint8_t>& data) {
#ifdef _WIN32
  // The program's paths are UTF-8 on Windows; the stream opens them wide.
  const std::string bytes(path);
  std::ifstream in(std::filesystem::path(std::u8string(bytes.begin(), bytes.end())),
                   std::ios::binary);
#else
  std::ifstream in(path, std::ios::binary);
#endif
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::streamoff>(offset) > size) return false;
  std::streamoff count = size - static_cast<std::streamoff>(offset);
  if (length != 0) {
    if (static_cast<std::streamoff>(length) > count) return false;
    count = static_cast<std::streamoff>(length);
  }
  data.resize(static_cast<std::size_t>(count));
  in.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  in.read(reinterpret_cast<char*>(data.data()), count);
  return in.gcount() == count;
}

// Applies the load flags to a fresh module. What libopenmpt 0.6 offers for each:
// - looping: a repeat count of -1 plays the song again and again without a gap.
// - ramping: libopenmpt's volume ramping at its own default strength, which ramps
//   volume and sample changes over a fraction of a millisecond; without the flag 0.
// - stop notes on a position jump: the library has no seek entry point; the one
//   position move it makes (a reload from the start) builds a new module, which
//   starts with every channel silent. The module's own jump commands play as the
//   tracker would, so that the music sounds as composed.
// - surround: libopenmpt has no surround processor (no ctl or render parameter
//   for one). It honours the surround commands written in the module, and offers
//   the stereo separation, which the flag raises from 100 % to 130 % for a wider image.
void ApplyFlags(openmpt::module& module, unsigned flags) {
  module.set_repeat_count((flags & VORAMUSIC_LOOP) != 0 ? -1 : 0);
  module.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH,
                          (flags & VORAMUSIC_RAMP_SENSITIVE) != 0 ? -1 : 0);
  module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT,
                          (flags & VORAMUSIC_SURROUND) != 0 ? 130 : 100);
}

void CopyText(const std::string& text, char* out, int outLen) {
  if (out == nullptr || outLen <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(outLen - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void DropModule() {
  std::unique_ptr<openmpt::module> old;
  {
    AudioLock lock;
    State.Playing = false;
    old = std::move(State.Module);
  }
  // Destroyed outside the lock: the callback can no longer reach it.
}

}  // namespace

extern "C" {

VORAMUSIC_API int BASSMOD_Init(int device, unsigned freq, unsigned /*flags*/) {
  try {
    if (State.Initialised) return 0;
    if (freq < 8000 || freq > 192000 || device < -2) return 0;
    State.Rate = static_cast<int>(freq);
    if (device == -1 || device >= 1) {
      if (!audio_output::Open(device, State.Rate, Mix)) {
        audio_output::Close();
        return 0;
      }
    }
    State.Initialised = true;
    return 1;
  } catch (...) {
    audio_output::Close();
    return 0;
  }
}

VORAMUSIC_API void BASSMOD_Free(void) {
  if (!State.Initialised) return;
  DropModule();
  audio_output::Close();
  State.Initialised = false;
}

VORAMUSIC_API int BASSMOD_MusicLoad(int mem, const void* file, unsigned offset, unsigned length,
                                    unsigned flags) {
  if (!State.Initialised || file == nullptr) return 0;
  try {
    std::vector<std::uint8_t> data;
    if (mem != 0) {
      if (length == 0) return 0;
      const auto* bytes = static_cast<const std::uint8_t*>(file) + offset;
      data.assign(bytes, bytes + length);
    } else if (!ReadWholeFile(static_cast<const char*>(file), offset, length, data)) {
      return 0;
    }
    if (data.empty()) return 0;
    auto module = std::make_unique<openmpt::module>(data, NullLog());
    ApplyFlags(*module, flags);
    std::unique_ptr<openmpt::module> old;
    {
      AudioLock lock;
      State.Playing = false;
      old = std::move(State.Module);
      State.Module = std::move(module);
    }
    return 1;
  } catch (...) {
    return 0;  // openmpt::exception for a file that is not a module, or out of memory
  }
}

VORAMUSIC_API int BASSMOD_MusicPlay(void) {
  if (!State.Initialised) return 0;
  AudioLock lock;
  if (!State.Module) return 0;
  State.Playing = true;
  return 1;
}

VORAMUSIC_API void BASSMOD_MusicFree(void) {
  if (!State.Initialised) return;
  DropModule();
}

VORAMUSIC_API int VoraMusic_Render(float* out, int frames) {
  if (!State.Initialised || audio_output::IsOpen() || out == nullptr || frames < 0) return -1;
  if (!State.Module || !State.Playing) return -1;
  try {
    const std::size_t done =
        State.Module->read_interleaved_stereo(State.Rate, static_cast<std::size_t>(frames), out);
    if (done < static_cast<std::size_t>(frames)) State.Playing = false;
    return static_cast<int>(done);
  } catch (...) {
    return -1;
  }
}

VORAMUSIC_API int VoraMusic_OutputLost(void) {
  return State.Initialised && audio_output::Lost() ? 1 : 0;
}

VORAMUSIC_API int VoraMusic_Info(char* type, int typeLen, char* title, int titleLen,
                                 double* seconds) {
  if (!State.Initialised) return 0;
  try {
    AudioLock lock;
    if (!State.Module) return 0;
    CopyText(State.Module->get_metadata("type"), type, typeLen);
    CopyText(State.Module->get_metadata("title"), title, titleLen);
    if (seconds != nullptr) *seconds = State.Module->get_duration_seconds();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"

}  // namespace vora
