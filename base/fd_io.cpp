#include "base/fd_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <windows.h>
// windows.h first: io.h and direct.h use its types.
#include <direct.h>
#include <io.h>

#include "base/wide_path.h"
#endif

namespace vora {

namespace {

#ifdef _WIN32
// Windows paths reach 32767 characters with the long-path prefix.
constexpr std::size_t kWidePathMax = 32768;

// errno for the system's last error, for the calls made without the C runtime.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}
#endif

// One read or write of at most this many bytes: the Windows C runtime counts
// them in an unsigned int.
constexpr std::size_t kChunkMax = INT_MAX;

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t size) noexcept {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t chunk = size < kChunkMax ? size : kChunkMax;
#ifdef _WIN32
    const int n = write(fd, p, static_cast<unsigned>(chunk));
#else
    const ssize_t n = write(fd, p, chunk);
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ssize_t ReadRetrying(int fd, void* buffer, std::size_t size) noexcept {
  const std::size_t chunk = size < kChunkMax ? size : kChunkMax;
  ssize_t n;
  do {
#ifdef _WIN32
    n = read(fd, buffer, static_cast<unsigned>(chunk));
#else
    n = read(fd, buffer, chunk);
#endif
  } while (n < 0 && errno == EINTR);
  return n;
}

int OpenRetrying(const char* path, int flags, mode_t mode) noexcept {
#ifdef _WIN32
  wchar_t wide[kWidePathMax];
  if (!Utf8ToWideInto(path, wide, kWidePathMax)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  // The C runtime knows read and write permission only.
  const int permission = (mode & 0200) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD;
  int fd;
  do {
    fd = _wopen(wide, flags, permission);
  } while (fd < 0 && errno == EINTR);
  return fd;
#else
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
#endif
}

int RemovePath(const char* path) noexcept {
#ifdef _WIN32
  wchar_t wide[kWidePathMax];
  if (!Utf8ToWideInto(path, wide, kWidePathMax)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (DeleteFileW(wide)) return 0;
  errno = ErrnoOf(GetLastError());
  return -1;
#else
  return unlink(path);
#endif
}

int RemoveFolderPath(const char* path) noexcept {
#ifdef _WIN32
  wchar_t wide[kWidePathMax];
  if (!Utf8ToWideInto(path, wide, kWidePathMax)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (RemoveDirectoryW(wide)) return 0;
  errno = ErrnoOf(GetLastError());
  return -1;
#else
  return rmdir(path);
#endif
}

bool IsFileNotFolder(const char* path) noexcept {
#ifdef _WIN32
  wchar_t wide[kWidePathMax];
  if (!Utf8ToWideInto(path, wide, kWidePathMax)) return false;
  const DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
#else
  struct stat info {};
  return stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
#endif
}

std::string CurrentFolder() {
#ifdef _WIN32
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return "";
  std::wstring wide(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, wide.data());
  if (got == 0 || got >= n) return "";
  wide.resize(got);
  std::string folder = WideToUtf8(wide);
  // A drive's root comes as "C:\": the separator is the caller's to add.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
#else
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  std::string folder = cwd;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
#endif
}

}  // namespace vora
