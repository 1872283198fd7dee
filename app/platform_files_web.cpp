// The program's own files in the browser: emscripten's in-memory file system.
// The program's folder is /vora, this run's files go into a folder of their own
// under /tmp and are removed as on the desktop; nothing outlives the page.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/files_by_name.h"
#include "app/platform_files.h"
#include "app/temp_files.h"
#include "base/fd_io.h"

namespace vora {

namespace {

constexpr const char* kProgramFolder = "/vora";

}  // namespace

std::string WriteFileReplacing(const std::string& fileName, const uint8_t* data, std::size_t size) {
  return WriteReplacingByName(fileName, data, size);
}

bool IsExistingFile(const std::string& name) {
  struct stat st {};
  return lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RemoveFile(const std::string& name) {
  unlink(name.c_str());
}

std::string ExecutableDirectory() {
  mkdir(kProgramFolder, 0755);
  return std::string(kProgramFolder) + "/";
}

// The page is one reader's: no node to name the folder after.
std::string MakeRunFolder(std::string& error, const std::string& /*label*/) {
  mkdir("/tmp", 0777);
  std::string folder = "/tmp/vora-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    error =
        std::string("cannot make a folder for this run's files in /tmp: ") + std::strerror(errno);
    return "";
  }
  RegisterRunFolder(folder);
  return folder + "/";
}

// Nothing marks the page's folder as in use: no other run shares its memory.
void ReleaseRunFolderLock() noexcept {}

// The page's terminal shows UTF-8, and a saved text is offered as UTF-8.
bool EnvironmentIsUtf8() {
  return true;
}

}  // namespace vora
