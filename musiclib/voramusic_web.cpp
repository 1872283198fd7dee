// The music library in the browser: the five entry points over the page's Web
// Audio. The modules are played by libopenmpt (built for WebAssembly) inside an
// audio worklet, on the browser's audio thread, so that the program's drawing
// never holds up the sound. The worklet's script is the library's file: the
// program writes it out of its resources and "loads" it (app/library_loader_web.cpp),
// which hands the script to the page's audio (web/page.js, voraMusic).
//
// Browsers start sound only after a gesture: the output opens at BASSMOD_Init
// and stays silent until the reader's first key or click, which the page waits
// for. Everything the library is asked to play meanwhile plays from then on.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "musiclib/voramusic.h"
#include "musiclib/voramusic_web.h"

// --- the page's side (web/page.js) ---

EM_JS(void, vora_music_attach, (const char* script, int size),
      { Module.voraMusic.attach(UTF8ToString(script, size)); });
EM_JS(void, vora_music_detach, (), { Module.voraMusic.detach(); });
EM_JS(int, vora_music_open, (int device, int rate),
      { return Module.voraMusic.open(device, rate) ? 1 : 0; });
EM_JS(void, vora_music_close, (), { Module.voraMusic.close(); });
EM_JS(void, vora_music_load, (const uint8_t* data, int size, int loop, int ramp, int separation), {
  Module.voraMusic.load(HEAPU8.slice(data, data + size), loop != 0, ramp != 0, separation);
});
EM_JS(void, vora_music_play, (), { Module.voraMusic.play(); });
EM_JS(void, vora_music_stop, (), { Module.voraMusic.stop(); });

namespace {

struct {
  bool Attached = false;
  bool Initialised = false;
  bool Loaded = false;
} State;

// The first length bytes of the file from offset (all of it for length 0).
bool ReadWholeFile(const char* path, unsigned offset, unsigned length,
                   std::vector<std::uint8_t>& data) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  bool ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
  std::uint8_t block[65536];
  while (ok) {
    const std::size_t n = std::fread(block, 1, sizeof block, f);
    data.insert(data.end(), block, block + n);
    if (n < sizeof block) {
      ok = std::ferror(f) == 0;
      break;
    }
    if (length != 0 && data.size() >= length) break;
  }
  std::fclose(f);
  if (length != 0 && data.size() > length) data.resize(length);
  return ok;
}

// The module's first bytes name one of the formats the magazine carries (or
// another that libopenmpt knows by its signature): a file that is none of them
// is refused here, as the native library refuses what libopenmpt cannot open.
bool LooksLikeModule(const std::vector<std::uint8_t>& d) {
  auto at = [&](std::size_t offset, const char* text) {
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
      if (offset + i >= d.size() || d[offset + i] != static_cast<std::uint8_t>(text[i])) {
        return false;
      }
    }
    return true;
  };
  return at(0, "Extended Module: ") || at(0, "IMPM") || at(44, "SCRM") || at(1080, "M.K.") ||
         at(0, "MTM") || at(0, "MMD") || at(0, "OKTASONG") || at(0, "PSM ");
}

}  // namespace

extern "C" {

void VoraMusicWeb_Attach(const char* script, int size) {
  vora_music_attach(script, size);
  State.Attached = true;
}

void VoraMusicWeb_Detach() {
  if (State.Initialised) BASSMOD_Free();
  vora_music_detach();
  State.Attached = false;
}

int BASSMOD_Init(int device, unsigned freq, unsigned /*flags*/) {
  if (!State.Attached || State.Initialised) return 0;
  if (freq < 8000 || freq > 192000 || device < -2) return 0;
  // -2 and 0: no output, nothing to open; otherwise the page's audio output.
  if (device == -1 || device >= 1) {
    if (vora_music_open(device, static_cast<int>(freq)) == 0) return 0;
  }
  State.Initialised = true;
  return 1;
}

void BASSMOD_Free(void) {
  if (!State.Initialised) return;
  BASSMOD_MusicFree();
  vora_music_close();
  State.Initialised = false;
}

int BASSMOD_MusicLoad(int mem, const void* file, unsigned offset, unsigned length, unsigned flags) {
  if (!State.Initialised || file == nullptr) return 0;
  std::vector<std::uint8_t> data;
  if (mem != 0) {
    if (length == 0) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(file) + offset;
    data.assign(bytes, bytes + length);
  } else if (!ReadWholeFile(static_cast<const char*>(file), offset, length, data)) {
    return 0;
  }
  if (data.empty() || !LooksLikeModule(data)) return 0;
  BASSMOD_MusicFree();
  // The flags as the native library reads them (voramusic.cpp, ApplyFlags).
  vora_music_load(data.data(), static_cast<int>(data.size()), (flags & VORAMUSIC_LOOP) != 0,
                  (flags & VORAMUSIC_RAMP_SENSITIVE) != 0,
                  (flags & VORAMUSIC_SURROUND) != 0 ? 130 : 100);
  State.Loaded = true;
  return 1;
}

int BASSMOD_MusicPlay(void) {
  if (!State.Initialised || !State.Loaded) return 0;
  vora_music_play();
  return 1;
}

void BASSMOD_MusicFree(void) {
  if (!State.Initialised || !State.Loaded) return;
  vora_music_stop();
  State.Loaded = false;
}

}  // extern "C"
