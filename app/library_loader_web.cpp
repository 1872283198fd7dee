// Loading the music library in the browser. There is no loader of native code
// in a page: the library's entry points are linked into the program
// (musiclib/voramusic_web.cpp), and its file, written out of the resources as
// elsewhere, is the audio worklet script they play through. Loading reads that
// file and hands it to the page's audio; the names resolve to the entry points.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/library_loader.h"
#include "musiclib/voramusic.h"
#include "musiclib/voramusic_web.h"

namespace vora {

const char* const kLibraryFileName = "bassmod.js";
// The file is read whole at load time; nothing holds it afterwards.
const bool kUnloadBeforeDelete = false;

namespace {

struct Entry {
  const char* Name;
  void* Address;
};

// The handle a load returns: there is one library.
int loaded = 0;

const Entry kEntries[] = {
    {"BASSMOD_Init", reinterpret_cast<void*>(&BASSMOD_Init)},
    {"BASSMOD_Free", reinterpret_cast<void*>(&BASSMOD_Free)},
    {"BASSMOD_MusicLoad", reinterpret_cast<void*>(&BASSMOD_MusicLoad)},
    {"BASSMOD_MusicPlay", reinterpret_cast<void*>(&BASSMOD_MusicPlay)},
    {"BASSMOD_MusicFree", reinterpret_cast<void*>(&BASSMOD_MusicFree)},
};

}  // namespace

void* LoadLibraryFile(const std::string& path, std::string& message) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    message = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::vector<char> script;
  char block[65536];
  std::size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    script.insert(script.end(), block, block + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || script.empty()) {
    message = path + ": cannot be read";
    return nullptr;
  }
  VoraMusicWeb_Attach(script.data(), static_cast<int>(script.size()));
  loaded = 1;
  return &loaded;
}

void* LibraryEntry(void* library, const char* name, std::string& message) {
  if (library == &loaded) {
    for (const Entry& e : kEntries) {
      if (std::strcmp(e.Name, name) == 0) return e.Address;
    }
  }
  message = std::string("undefined symbol: ") + name;
  return nullptr;
}

void UnloadLibraryFile(void* library) {
  if (library != &loaded || loaded == 0) return;
  VoraMusicWeb_Detach();
  loaded = 0;
}

}  // namespace vora
