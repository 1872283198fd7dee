// The sound output behind the module player. One output at a time: it opens a
// device at a mixing rate and, from a thread of its own, asks the mixer for each
// buffer of float stereo frames. The player changes what the mixer reads only
// inside a lock the output also holds around every call of the mixer.
//
// Two outputs exist, chosen at build time: SDL2's audio (POSIX) and waveOut
// (Windows).
#pragma once

#include <cstddef>

namespace vora {

namespace audio_output {

// Fills frames interleaved stereo frames (2 * frames floats) at out.
using MixFn = void (*)(float* out, std::size_t frames);

// Opens device -1 (the system's default output) or n >= 1 (the n-th output the
// system lists) at rate frames per second, and starts calling mix. False when
// the device cannot be opened; Close is still to be called then.
bool Open(int device, int rate, MixFn mix);
// Stops calling the mixer and closes the device. Harmless when nothing is open.
void Close();
// Whether a device is open (false means the player decodes only).
bool IsOpen();
// Whether the open device has stopped taking sound for good (unplugged, its
// driver gone): the output calls the mixer no more, and only Close helps.
bool Lost();
// Holds the mixer off while the player changes its state; does nothing without
// an open device (nothing else runs then).
void Lock();
void Unlock();

}  // namespace audio_output

}  // namespace vora
