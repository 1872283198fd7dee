// The music library the magazine loads at run time: a small tracker-module player
// with the five entry points of the classic BASSMOD interface. Integers stand for
// the interface's BOOL (non-zero is true) and DWORD (32-bit unsigned).
//
// The program resolves the entry points by name (dlsym, GetProcAddress) and keeps the typedefs
// below; it never links this library directly.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VORAMUSIC_BUILD) && defined(_WIN32)
#define VORAMUSIC_API __declspec(dllexport)
#elif defined(VORAMUSIC_BUILD)
#define VORAMUSIC_API __attribute__((visibility("default")))
#else
#define VORAMUSIC_API
#endif

// Flags of BASSMOD_MusicLoad (the program passes 774 = all four together).
enum {
  VORAMUSIC_RAMP_SENSITIVE = 2,  // volume ramping, to avoid clicks
  VORAMUSIC_LOOP = 4,            // loop forever instead of stopping at the end
  VORAMUSIC_STOP_ON_JUMP = 256,  // silence every note when the position is moved
  VORAMUSIC_SURROUND = 512       // widen the stereo image
};

// Opens the output. device: -1 the default output, -2 no output at all (decoding
// only), 0 also no output, 1 and up the n-th output device the system lists.
// freq: the mixing rate, 8000 to 192000. flags: none are defined; ignored.
// False when the output cannot be opened or the library is already initialised.
VORAMUSIC_API int BASSMOD_Init(int device, unsigned freq, unsigned flags);

// Frees the loaded module and closes the output. Harmless when not initialised.
VORAMUSIC_API void BASSMOD_Free(void);

// Loads an XM, IT, S3M (or any other format the decoder knows) module, replacing
// the loaded one. mem false: file is a zero-terminated path (UTF-8 on Windows); the file is read
// from offset to its end (length 0) or length bytes, all into memory, so the file may be rewritten
// or removed afterwards. mem true: file points to length bytes in memory (offset is added to the
// pointer); they are copied. False when not initialised, when the file cannot be read, or when it
// is not a module.
VORAMUSIC_API int BASSMOD_MusicLoad(int mem, const void* file, unsigned offset, unsigned length,
                                    unsigned flags);

// Starts (or resumes) the loaded module. False when nothing is loaded.
VORAMUSIC_API int BASSMOD_MusicPlay(void);

// Stops and frees the loaded module. Harmless when nothing is loaded.
VORAMUSIC_API void BASSMOD_MusicFree(void);

// Test and diagnostic entry points, not part of the classic interface.

// Renders up to frames stereo frames (interleaved float, 2 * frames values) of the
// playing module at the mixing rate. Only when initialised with no output (device
// -2 or 0) and after BASSMOD_MusicPlay. Returns the frames rendered: less than
// asked for (down to 0) at the end of a pass that does not loop; -1 when rendering
// is not possible now.
VORAMUSIC_API int VoraMusic_Render(float* out, int frames);

// Non-zero once the output device has stopped taking sound for good (unplugged,
// its driver gone): nothing plays again until BASSMOD_Free and a new
// BASSMOD_Init. The program looks for it, optionally, to end the music cleanly.
VORAMUSIC_API int VoraMusic_OutputLost(void);

// Describes the loaded module: its format ("xm", "it", "s3m", ...), its song name
// and the length of one pass in seconds. Any pointer may be null; texts are cut to
// their buffer and always terminated. False when nothing is loaded.
VORAMUSIC_API int VoraMusic_Info(char* type, int typeLen, char* title, int titleLen,
                                 double* seconds);

typedef int (*BassModInitFn)(int device, unsigned freq, unsigned flags);
typedef void (*BassModFreeFn)(void);
typedef int (*BassModMusicLoadFn)(int mem, const void* file, unsigned offset, unsigned length,
                                  unsigned flags);
typedef int (*BassModMusicPlayFn)(void);
typedef void (*BassModMusicFreeFn)(void);
typedef int (*VoraMusicOutputLostFn)(void);

#ifdef __cplusplus
}
#endif
