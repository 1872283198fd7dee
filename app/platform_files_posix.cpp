#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "app/files_by_name.h"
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

}  // namespace

namespace {

// WriteFileReplacing inside the run folder: the fresh file is made, written
// and renamed relative to the folder's handle.
std::string WriteInRunFolder(int dirFd, const std::string& fileName, const std::string& name,
                             const uint8_t* data, std::size_t size) {
  static std::minstd_rand fresh(static_cast<unsigned>(getpid()));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string freshName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    freshName = ".vora-";
    for (int i = 0; i < 8; ++i) freshName += kLetters[fresh() % (sizeof kLetters - 1)];
    fd = openat(dirFd, freshName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0644);
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return std::strerror(EEXIST);
  const std::string freshPath = DirectoryOf(fileName) + freshName;
  RegisterTemporaryFile(freshPath);
  const bool written = WriteAll(fd, data, size);
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    unlinkat(dirFd, freshName.c_str(), 0);
    ForgetTemporaryFile(freshPath);
    return std::strerror(error);
  }
  RegisterTemporaryFile(fileName);
  if (renameat(dirFd, freshName.c_str(), dirFd, name.c_str()) != 0) {
    const int renameError = errno;
    unlinkat(dirFd, freshName.c_str(), 0);
    ForgetTemporaryFile(freshPath);
    ForgetTemporaryFile(fileName);
    return std::strerror(renameError);
  }
  ForgetTemporaryFile(freshPath);
  return "";
}

}  // namespace

std::string WriteFileReplacing(const std::string& fileName, const uint8_t* data, std::size_t size) {
  std::string relative;
  if (InRunFolder(fileName, relative) && relative.find('/') == std::string::npos) {
    return WriteInRunFolder(RunFolderFd(), fileName, relative, data, size);
  }
  return WriteReplacingByName(fileName, data, size);
}

bool IsExistingFile(const std::string& name) {
  struct stat st {};
  std::string relative;
  if (InRunFolder(name, relative)) {
    return fstatat(RunFolderFd(), relative.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           !S_ISDIR(st.st_mode);
  }
  return lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RemoveFile(const std::string& name) {
  std::string relative;
  if (InRunFolder(name, relative)) {
    unlinkat(RunFolderFd(), relative.c_str(), 0);
  } else {
    unlink(name.c_str());
  }
}

std::string ExecutableDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return AddSlash(".");
  std::string full(path, static_cast<std::size_t>(n));
  const std::size_t slash = full.rfind('/');
  return AddSlash(slash == std::string::npos ? std::string(".") : full.substr(0, slash));
}

std::string MakeRunFolder(std::string& error, const std::string& label) {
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
  std::string folder =
      (base == "/" ? "" : base) + "/vora-" + (label.empty() ? "" : label + "-") + "XXXXXX";
  if (folder.size() >= kPathMax - 64) {
    error =
        "cannot make a folder for this run's files in " + base + ": " + std::strerror(ENAMETOOLONG);
    return "";
  }
  if (mkdtemp(folder.data()) == nullptr) {
    error = "cannot make a folder for this run's files in " + base + ": " + std::strerror(errno);
    return "";
  }
  // Held from here on. What the handle holds is checked once: a folder of
  // ours that only we can enter (mkdtemp's promise, which a link or a folder
  // swapped in at once would break).
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
      (st.st_mode & 07777) != 0700) {
    const int why = fd < 0 ? errno : EPERM;
    if (fd >= 0) close(fd);
    error = "the folder made for this run's files, " + folder +
            ", is not the private folder it should be: " + std::strerror(why);
    return "";
  }
  // Where the system offers a name that reaches the folder through its
  // handle, it is kept for the program to use (RunFolderViaHandle).
  const std::string viaHandle = "/proc/self/fd/" + std::to_string(fd);
  struct stat seen {};
  const bool reachable =
      stat(viaHandle.c_str(), &seen) == 0 && seen.st_dev == st.st_dev && seen.st_ino == st.st_ino;
  RegisterRunFolder(folder, fd, reachable ? viaHandle : "");
  return folder + "/";
}

bool EnvironmentIsUtf8() {
  return LocaleCodesetIsUtf8() == 1;
}

// A POSIX run's folder is private (mode 0700, a fresh name): nothing marks it.
void ReleaseRunFolderLock() noexcept {}

}  // namespace vora
