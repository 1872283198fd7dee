// Shared pieces of the fuzz targets: a memory console with the shared screen
// and keyboard handed to the helpers, a file in memory and a scratch directory
// for the targets that go through files, and a check that aborts with a
// message, so a broken invariant is reported as a crash with its input.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/memory/memory_device.h"
#include "text/console_helpers.h"

namespace vora {

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// A copy of up to 50 rows of 80 cells, taken and compared as bytes (the cell
// type has default values, so the library copies a vector of cells one cell
// at a time, which would cost these harnesses a large share of their time).
struct GridImage {
  static constexpr std::size_t kMaxCells = 80 * 50;
  std::size_t Count = 0;
  alignas(ScreenCell) unsigned char Bytes[kMaxCells * sizeof(ScreenCell)];

  void Take(const ScreenCell* cells, std::size_t count) {
    FUZZ_CHECK(count <= kMaxCells);
    Count = count;
    std::memcpy(Bytes, static_cast<const void*>(cells), count * sizeof(ScreenCell));
  }
  // Every row of the memory console.
  void Take(const MemoryDevice& dev) {
    Take(dev.Grid().Row(0), static_cast<std::size_t>(dev.Rows()) * CellGrid::kCols);
  }
  ScreenCell At(std::size_t i) const {
    ScreenCell c;
    std::memcpy(static_cast<void*>(&c), Bytes + i * sizeof c, sizeof c);
    return c;
  }
  bool operator==(const GridImage& o) const {
    return Count == o.Count && std::memcmp(Bytes, o.Bytes, Count * sizeof(ScreenCell)) == 0;
  }
};

// A memory console of 25 or 50 rows with fresh screen and keyboard objects for
// the length of one input.
class FuzzConsole {
 public:
  explicit FuzzConsole(int rows = 25) : dev(rows) {
    SetConsoleDevice(&dev);
    screen = std::make_unique<TOutput>(true);
    keyboard = std::make_unique<TInput>();
    SetConsoleObjects(screen.get(), keyboard.get());
  }
  ~FuzzConsole() {
    SetConsoleObjects(nullptr, nullptr);
    keyboard.reset();
    screen.reset();
    SetConsoleDevice(nullptr);
  }
  FuzzConsole(const FuzzConsole&) = delete;
  FuzzConsole& operator=(const FuzzConsole&) = delete;

  // The driver's cursor stands inside its window, or in the column just right
  // of it (the pending wrap), which is only reached on the row above the bottom
  // and which a line feed carries down to the bottom row; the device agrees on
  // its size and keeps its cursor on its grid.
  void CheckScreen() const {
    const TOutput& s = *screen;
    FUZZ_CHECK(s.Rows == 25 || s.Rows == 50);
    FUZZ_CHECK(s.Window.Left == 0 && s.Window.Top == 0);
    FUZZ_CHECK(s.Window.Right == 79 && s.Window.Bottom == s.Rows - 1);
    FUZZ_CHECK(s.Cursor.Y >= s.Window.Top && s.Cursor.Y <= s.Window.Bottom);
    const bool inside = s.Cursor.X >= s.Window.Left && s.Cursor.X <= s.Window.Right;
    const bool pendingWrap = s.Cursor.X == s.Window.Right + 1 && s.Cursor.Y >= s.Window.Bottom - 1;
    FUZZ_CHECK(inside || pendingWrap);
    FUZZ_CHECK(dev.Rows() == s.Rows);
    FUZZ_CHECK(dev.CursorX >= 0 && dev.CursorX < 80);
    FUZZ_CHECK(dev.CursorY >= 0 && dev.CursorY < dev.Rows());
    FUZZ_CHECK(dev.Rows() <= 50);
  }

  MemoryDevice dev;
  std::unique_ptr<TOutput> screen;
  std::unique_ptr<TInput> keyboard;
};

// A directory of this process for the targets' files, made on first use and
// kept for the run (libFuzzer ends the process without running destructors).
// It lies under TMPDIR, else on the memory file system /dev/shm where there is one.
inline const std::string& FuzzScratchDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string root = base != nullptr && *base != 0 ? base : "";
    if (root.empty()) root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = root + "/vora-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern + "/";
  }();
  return dir;
}

// A file that lives in memory (memfd), opened by the code under test through
// its /proc/self/fd name like any file. One per process and name, rewritten
// for every input: nothing touches a disk, nothing is created or removed.
class FuzzMemFile {
 public:
  explicit FuzzMemFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0);
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  FuzzMemFile(const FuzzMemFile&) = delete;
  FuzzMemFile& operator=(const FuzzMemFile&) = delete;

  // The file now holds exactly these bytes; returns its name.
  const std::string& Hold(const void* data, std::size_t size) {
    FUZZ_CHECK(ftruncate(fd_, 0) == 0);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n =
          pwrite(fd_, static_cast<const char*>(data) + done, size - done, static_cast<off_t>(done));
      FUZZ_CHECK(n > 0);
      done += static_cast<std::size_t>(n);
    }
    return path_;
  }
  const std::string& Path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The whole file; aborts when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
  std::string out;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    FUZZ_CHECK(n >= 0);
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return out;
}

}  // namespace vora
