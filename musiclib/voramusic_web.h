// The browser's music library beside its five entry points: the loader hands it
// the library file's script (the audio worklet) and takes it back.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The worklet's script, size bytes of UTF-8; the page's audio loads it when the
// output opens.
void VoraMusicWeb_Attach(const char* script, int size);
// Closes the output (as BASSMOD_Free) and forgets the script.
void VoraMusicWeb_Detach(void);

#ifdef __cplusplus
}
#endif
