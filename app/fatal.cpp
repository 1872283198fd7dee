#include "app/fatal.h"

#include <unistd.h>

#include "base/fd_io.h"

namespace vora {

namespace {
void (*fatalRestore)() = nullptr;
}

void SetFatalRestore(void (*restore)()) {
  fatalRestore = restore;
}

void FatalError(const std::string& message) {
  if (fatalRestore) fatalRestore();
  const std::string line = "\r\nvora: " + message + "\r\n";
  WriteAll(STDERR_FILENO, line.data(), line.size());
  _exit(1);
}

}  // namespace vora
