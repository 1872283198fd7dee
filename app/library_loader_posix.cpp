#include <dlfcn.h>

#include "app/library_loader.h"

namespace vora {

const char* const kLibraryFileName = "bassmod.so";
// A mapped shared object's file can be unlinked; the library stays loaded to the
// end, so no audio thread of it outlives its code.
const bool kUnloadBeforeDelete = false;

namespace {

// The loader's explanation of the last failure, at most 255 characters.
std::string LoaderMessage() {
  const char* message = dlerror();
  std::string text = message != nullptr ? message : "unknown error";
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace

void* LoadLibraryFile(const std::string& path, std::string& message) {
  // RTLD_NODELETE: after a failed Init the library is closed, but the audio
  // stack it pulled in keeps caches it never frees (ALSA's configuration);
  // keeping the code mapped lets a leak report still name those libraries.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) message = LoaderMessage();
  return library;
}

void* LibraryEntry(void* library, const char* name, std::string& message) {
  dlerror();  // clear any earlier error, so a failure below is this lookup's
  void* address = dlsym(library, name);
  if (address == nullptr) message = LoaderMessage();
  return address;
}

void UnloadLibraryFile(void* library) {
  dlclose(library);
}

}  // namespace vora
