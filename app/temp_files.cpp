#include "app/temp_files.h"

#include <atomic>
#include <cstring>

#include "base/fd_io.h"

namespace vora {

namespace {

// Enough for every file the program keeps at once (library, module, menu
// backgrounds, a page's or an article's two files, tmp.ans) with room to spare.
constexpr int kSlots = 32;
constexpr std::size_t kPathMax = 4096;

struct Slot {
  std::atomic<bool> Used{false};
  char Path[kPathMax] = {};
};

Slot slots[kSlots];
Slot runFolder;

}  // namespace

void RegisterTemporaryFile(const std::string& path) {
  if (path.empty() || path.size() >= kPathMax) return;
  for (Slot& s : slots) {
    if (s.Used.load() && path == s.Path) return;
  }
  for (Slot& s : slots) {
    if (!s.Used.load()) {
      std::memcpy(s.Path, path.c_str(), path.size() + 1);
      s.Used.store(true);
      return;
    }
  }
}

void ForgetTemporaryFile(const std::string& path) {
  for (Slot& s : slots) {
    if (s.Used.load() && path == s.Path) s.Used.store(false);
  }
}

void RegisterRunFolder(const std::string& path) {
  if (path.empty() || path.size() >= kPathMax) return;
  std::memcpy(runFolder.Path, path.c_str(), path.size() + 1);
  runFolder.Used.store(true);
}

void RemoveTemporaryFilesNow() {
  // Each path is forgotten only after it is gone: a signal that interrupts
  // this (shutdown runs it too) finds what is left still listed and removes
  // it in its own run; a second unlink of a gone file does no harm.
  for (Slot& s : slots) {
    if (s.Used.load()) {
      RemovePath(s.Path);
      s.Used.store(false);
    }
  }
  if (runFolder.Used.load()) {
    ReleaseRunFolderLock();
    RemoveFolderPath(runFolder.Path);
    runFolder.Used.store(false);
  }
}

}  // namespace vora
