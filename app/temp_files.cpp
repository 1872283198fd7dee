#include "app/temp_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "base/fd_io.h"

#include "base/fd_io.h"

namespace vora {

namespace {

// Enough for every file the program keeps at once (library, module, menu
// backgrounds, a page's or an article's two files, tmp.ans, a file being
// sent) with room to spare.
constexpr int kSlots = 32;
constexpr std::size_t kPathMax = 4096;

struct Slot {
  std::atomic<bool> Used{false};
  bool Relative = false;  // Path is relative to the run folder's handle
  bool Folder = false;
  char Path[kPathMax] = {};
};

Slot slots[kSlots];
Slot runFolder;
// The name the program knows the folder by, when not its path.
char runFolderAlias[kPathMax] = {};
std::atomic<int> runFolderFd{-1};

void Register(const std::string& path, bool folder) {
  std::string relative;
  const bool inside = InRunFolder(path, relative);
  const std::string& kept = inside ? relative : path;
  if (kept.empty() || kept.size() >= kPathMax) return;
  for (Slot& s : slots) {
    if (s.Used.load() && s.Relative == inside && kept == s.Path) return;
  }
  for (Slot& s : slots) {
    if (!s.Used.load()) {
      std::memcpy(s.Path, kept.c_str(), kept.size() + 1);
      s.Relative = inside;
      s.Folder = folder;
      s.Used.store(true);
      return;
    }
  }
}

void Remove(const Slot& s) {
#ifdef _WIN32
  if (s.Folder) {
    RemoveFolderPath(s.Path);
  } else {
    RemovePath(s.Path);
  }
#else
  const int fd = runFolderFd.load();
  if (s.Relative && fd >= 0) {
    unlinkat(fd, s.Path, s.Folder ? AT_REMOVEDIR : 0);
  } else if (s.Folder) {
    rmdir(s.Path);
  } else {
    unlink(s.Path);
  }
#endif
}

}  // namespace

void RegisterTemporaryFile(const std::string& path) {
  Register(path, false);
}

void RegisterTemporaryFolder(const std::string& path) {
  Register(path, true);
}

void ForgetTemporaryFile(const std::string& path) {
  std::string relative;
  const bool inside = InRunFolder(path, relative);
  const std::string& kept = inside ? relative : path;
  for (Slot& s : slots) {
    if (s.Used.load() && s.Relative == inside && kept == s.Path) s.Used.store(false);
  }
}

void RegisterRunFolder(const std::string& path, int fd, const std::string& viaHandle) {
  if (path.empty() || path.size() >= kPathMax || viaHandle.size() >= kPathMax) return;
  std::memcpy(runFolder.Path, path.c_str(), path.size() + 1);
  std::memcpy(runFolderAlias, viaHandle.c_str(), viaHandle.size() + 1);
  const int old = runFolderFd.exchange(fd);
  if (old >= 0 && old != fd) close(old);  // a run makes one; tests make several
  runFolder.Used.store(true);
}

int RunFolderFd() {
  return runFolder.Used.load() ? runFolderFd.load() : -1;
}

std::string RunFolderViaHandle() {
  if (!runFolder.Used.load() || runFolderAlias[0] == '\0') return "";
  return std::string(runFolderAlias) + "/";
}

std::string ShownPath(const std::string& path) {
  const std::size_t n = std::strlen(runFolderAlias);
  if (!runFolder.Used.load() || n == 0 || path.compare(0, n, runFolderAlias) != 0 ||
      (path.size() > n && path[n] != '/')) {
    return path;
  }
  return runFolder.Path + path.substr(n);
}

bool InRunFolder(const std::string& path, std::string& relative) {
  if (!runFolder.Used.load() || runFolderFd.load() < 0) return false;
  for (const char* name :
       {static_cast<const char*>(runFolder.Path), static_cast<const char*>(runFolderAlias)}) {
    const std::size_t n = std::strlen(name);
    if (n == 0 || path.size() <= n + 1 || path.compare(0, n, name) != 0 || path[n] != '/') {
      continue;
    }
    relative = path.substr(n + 1);
    return true;
  }
  return false;
}

void RemoveTemporaryFilesNow() {
  // Each path is forgotten only after it is gone: a signal that interrupts
  // this (shutdown runs it too) finds what is left still listed and removes
  // it in its own run; a second unlink of a gone file does no harm. Files
  // first, then the folders they were in.
  for (const bool folders : {false, true}) {
    for (Slot& s : slots) {
      if (s.Used.load() && s.Folder == folders) {
        Remove(s);
        s.Used.store(false);
      }
    }
  }
  if (runFolder.Used.load()) {
    ReleaseRunFolderLock();
#ifdef _WIN32
    RemoveFolderPath(runFolder.Path);
#else
    // The folder goes by its name only while that name is still the folder
    // held: one swapped in under it is not ours to remove.
    const int fd = runFolderFd.load();
    struct stat held {
    }, named{};
    if (fd < 0 || (fstat(fd, &held) == 0 && lstat(runFolder.Path, &named) == 0 &&
                   held.st_dev == named.st_dev && held.st_ino == named.st_ino)) {
      rmdir(runFolder.Path);
    }
#endif
    runFolder.Used.store(false);
  }
}

}  // namespace vora
