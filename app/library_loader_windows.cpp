#include <windows.h>

#include "app/library_loader.h"
#include "app/windows_text.h"

namespace vora {

const char* const kLibraryFileName = "bassmod.dll";
// Windows refuses to delete the file of a loaded DLL.
const bool kUnloadBeforeDelete = true;

void* LoadLibraryFile(const std::string& path, std::string& message) {
  HMODULE library = LoadLibraryW(WidePath(path).c_str());
  if (library == nullptr) message = SystemMessage(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* LibraryEntry(void* library, const char* name, std::string& message) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
  if (address == nullptr) {
    message = SystemMessage(GetLastError());
    return nullptr;
  }
  return reinterpret_cast<void*>(address);
}

void UnloadLibraryFile(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

}  // namespace vora
