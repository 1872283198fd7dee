// Loading the music library at run time with the platform's loader: dlopen and
// dlsym on POSIX, LoadLibraryW and GetProcAddress on Windows. Failures come
// with the loader's own explanation (dlerror, or the system's message text).
#pragma once

#include <string>

namespace vora {

// The library's file name on this platform, written into the program's folder.
extern const char* const kLibraryFileName;

// Loads the library at path; null on failure, with message set.
void* LoadLibraryFile(const std::string& path, std::string& message);
// The entry point name of a loaded library; null when it has none, with message set.
void* LibraryEntry(void* library, const char* name, std::string& message);
// Unloads the library.
void UnloadLibraryFile(void* library);
// Whether a loaded library's file can be deleted: Windows keeps the file of a
// loaded DLL, so the library is unloaded first there.
extern const bool kUnloadBeforeDelete;

}  // namespace vora
