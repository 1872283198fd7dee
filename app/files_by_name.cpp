#include "app/files_by_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/temp_files.h"
#include "base/fd_io.h"

namespace vora {

std::string DirectoryOf(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  if (slash == std::string::npos) return "";
  return fileName.substr(0, slash + 1);
}

std::string WriteReplacingByName(const std::string& fileName, const uint8_t* data,
                                 std::size_t size) {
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

}  // namespace vora
