#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "app/platform_files.h"
#include "app/temp_files.h"
#include "base/fd_io.h"
#include "console/terminal/terminal_caps.h"
#include "text/strings.h"

namespace vora {

namespace {

// The longest path the temporary-file slots hold.
constexpr std::size_t kPathMax = 4096;

// A base folder is used only when it is a real folder that belongs to us and
// nobody else can write: a runtime folder of another user, or a link, is passed by.
bool UsableBase(const char* path) {
  if (path == nullptr || path[0] != '/') return false;
  struct stat st {};
  if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == geteuid() && (st.st_mode & 022) == 0 && access(path, W_OK | X_OK) == 0;
}

std::string DirectoryOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return "";
  return fileName.substr(0, slash + 1);
}

}  // namespace

std::string WriteFileReplacing(const std::string& fileName, const uint8_t* data, std::size_t size) {
  std::string fresh = DirectoryOf(fileName) + ".vora-XXXXXX";
  if (fresh.size() >= 4096) return std::strerror(ENAMETOOLONG);
  const int fd = mkstemp(fresh.data());
  if (fd < 0) return std::strerror(errno);
  RegisterTemporaryFile(fresh);
  fchmod(fd, 0644);
  const bool written = WriteAll(fd, data, size);
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    unlink(fresh.c_str());
    ForgetTemporaryFile(fresh);
    return std::strerror(error);
  }
  RegisterTemporaryFile(fileName);
  if (rename(fresh.c_str(), fileName.c_str()) != 0) {
    const int renameError = errno;
    unlink(fresh.c_str());
    ForgetTemporaryFile(fresh);
    ForgetTemporaryFile(fileName);
    return std::strerror(renameError);
  }
  ForgetTemporaryFile(fresh);
  return "";
}

bool IsExistingFile(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RemoveFile(const std::string& name) {
  unlink(name.c_str());
}

std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return AddSlash(".");
  std::string full(path, static_cast<std::size_t>(n));
  const std::size_t slash = full.rfind('/');
  return AddSlash(slash == std::string::npos ? std::string(".") : full.substr(0, slash));
}

std::string MakeRunFolder(std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* tmp = std::getenv("TMPDIR");
  std::string base;
  if (UsableBase(runtime)) {
    base = runtime;
  } else if (tmp != nullptr && tmp[0] == '/') {
    base = tmp;  // the reader's choice; mkdtemp still makes a folder only we can enter
  } else {
    base = "/tmp";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string folder = (base == "/" ? "" : base) + "/vora-XXXXXX";
  if (folder.size() >= kPathMax - 64) {
    error =
        "cannot make a folder for this run's files in " + base + ": " + std::strerror(ENAMETOOLONG);
    return "";
  }
  if (mkdtemp(folder.data()) == nullptr) {
    error = "cannot make a folder for this run's files in " + base + ": " + std::strerror(errno);
    return "";
  }
  RegisterRunFolder(folder);
  return folder + "/";
}

bool EnvironmentIsUtf8() {
  return LocaleCodesetIsUtf8() == 1;
}

// A POSIX run's folder is private (mode 0700, a fresh name): nothing marks it.
void ReleaseRunFolderLock() noexcept {}

}  // namespace vora
