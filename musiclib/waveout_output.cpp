// The sound output through the Windows waveOut interface (winmm): a ring of four
// buffers of 16-bit stereo, each refilled by a thread of this output as soon as
// the device has played it. The device signals an event for every buffer done.
#include <windows.h>
// mmsystem.h needs the types windows.h declares.
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "musiclib/audio_output.h"

namespace vora {

namespace {

// Four buffers of 4096 frames (93 ms each at 44.1 kHz): a stop is heard within
// 0.4 s, and the thread wakes about eleven times a second.
constexpr int kBuffers = 4;
constexpr std::size_t kFrames = 4096;
constexpr int kChannels = 2;
// A device plays a buffer every 93 ms; one that has played none for this long
// has gone (some drivers take the buffers of an unplugged device and never
// hand them back). Time the system spends asleep does not count here.
constexpr DWORD kStallMs = 3000;

struct Output {
  HWAVEOUT Device = nullptr;
  HANDLE BufferDone = nullptr;  // signalled by the device for each buffer played
  HANDLE Thread = nullptr;
  DWORD ThreadId = 0;
  volatile LONG Stop = 0;
  volatile LONG Lost = 0;  // a write the device refused: the output has ended
  WAVEHDR Headers[kBuffers] = {};
  std::vector<int16_t> Samples[kBuffers];
  std::vector<float> Scratch;
  audio_output::MixFn Mixer = nullptr;
  int Rate = 44100;
};

Output out;
CRITICAL_SECTION lock;
bool lockReady = false;

void EnsureLock() {
  if (!lockReady) {
    InitializeCriticalSection(&lock);
    lockReady = true;
  }
}

int16_t ToSample(float v) {
  const float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lround(scaled));
}

// Mixes one buffer under the lock and hands it to the device; false when the
// device refuses it (MMSYSERR_NODRIVER once it is unplugged, for one).
bool Fill(int i) {
  {
    EnterCriticalSection(&lock);
    out.Mixer(out.Scratch.data(), kFrames);
    LeaveCriticalSection(&lock);
  }
  std::vector<int16_t>& samples = out.Samples[i];
  for (std::size_t k = 0; k < kFrames * kChannels; ++k) samples[k] = ToSample(out.Scratch[k]);
  WAVEHDR& h = out.Headers[i];
  h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  return waveOutWrite(out.Device, &h, sizeof h) == MMSYSERR_NOERROR;
}

// A buffer the device refused never comes back done, so the ring would wait
// forever: the output ends instead, and says so (Lost) for the player to see;
// so it does when no buffer comes back for kStallMs.
DWORD WINAPI Refill(LPVOID) {
  for (int i = 0; i < kBuffers; ++i) {
    if (!Fill(i)) {
      InterlockedExchange(&out.Lost, 1);
      return 0;
    }
  }
  while (InterlockedCompareExchange(&out.Stop, 0, 0) == 0) {
    const bool signalled = WaitForSingleObject(out.BufferDone, kStallMs) == WAIT_OBJECT_0;
    if (InterlockedCompareExchange(&out.Stop, 0, 0) != 0) break;
    bool anyDone = false;
    for (int i = 0; i < kBuffers; ++i) {
      if ((out.Headers[i].dwFlags & WHDR_DONE) == 0) continue;
      anyDone = true;
      if (!Fill(i)) {
        InterlockedExchange(&out.Lost, 1);
        return 0;
      }
    }
    if (!signalled && !anyDone) {
      // Nothing played for kStallMs: a device that went away without a word.
      InterlockedExchange(&out.Lost, 1);
      return 0;
    }
  }
  return 0;
}

}  // namespace

namespace audio_output {

bool Open(int which, int rate, MixFn mix) {
  EnsureLock();
  if (out.Device != nullptr) return false;
  UINT id = WAVE_MAPPER;
  if (which >= 1) {
    if (static_cast<UINT>(which) > waveOutGetNumDevs()) return false;
    id = static_cast<UINT>(which - 1);
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = kChannels;
  format.nSamplesPerSec = static_cast<DWORD>(rate);
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(kChannels * 2);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

  out.BufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (out.BufferDone == nullptr) return false;
  if (waveOutOpen(&out.Device, id, &format, reinterpret_cast<DWORD_PTR>(out.BufferDone), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    out.Device = nullptr;
    Close();
    return false;
  }
  out.Mixer = mix;
  out.Rate = rate;
  out.Scratch.assign(kFrames * kChannels, 0.0f);
  for (WAVEHDR& h : out.Headers) h = WAVEHDR{};
  for (int i = 0; i < kBuffers; ++i) {
    out.Samples[i].assign(kFrames * kChannels, 0);
    WAVEHDR& h = out.Headers[i];
    h.lpData = reinterpret_cast<LPSTR>(out.Samples[i].data());
    h.dwBufferLength = static_cast<DWORD>(kFrames * kChannels * sizeof(int16_t));
    if (waveOutPrepareHeader(out.Device, &h, sizeof h) != MMSYSERR_NOERROR) {
      audio_output::Close();  // the headers prepared so far, the device, the event
      return false;
    }
  }
  out.Stop = 0;
  out.Lost = 0;
  out.Thread = CreateThread(nullptr, 0, Refill, nullptr, 0, &out.ThreadId);
  if (out.Thread == nullptr) {
    audio_output::Close();
    return false;
  }
  return true;
}

void Close() {
  if (out.Thread != nullptr) {
    InterlockedExchange(&out.Stop, 1);
    SetEvent(out.BufferDone);
    // Called on the output's own thread (a crash there, cleaned up on the way
    // out), a wait for that thread would never end.
    if (GetCurrentThreadId() != out.ThreadId) WaitForSingleObject(out.Thread, INFINITE);
    CloseHandle(out.Thread);
    out.Thread = nullptr;
    out.ThreadId = 0;
  }
  if (out.Device != nullptr) {
    waveOutReset(out.Device);
    for (WAVEHDR& h : out.Headers) {
      if ((h.dwFlags & WHDR_PREPARED) != 0) waveOutUnprepareHeader(out.Device, &h, sizeof h);
    }
    waveOutClose(out.Device);
    out.Device = nullptr;
  }
  if (out.BufferDone != nullptr) {
    CloseHandle(out.BufferDone);
    out.BufferDone = nullptr;
  }
}

bool IsOpen() {
  return out.Device != nullptr;
}

bool Lost() {
  return out.Device != nullptr && InterlockedCompareExchange(&out.Lost, 0, 0) != 0;
}

void Lock() {
  if (out.Device != nullptr) EnterCriticalSection(&lock);
}

void Unlock() {
  if (out.Device != nullptr) LeaveCriticalSection(&lock);
}

}  // namespace audio_output

}  // namespace vora
