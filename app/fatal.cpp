#include "app/fatal.h"

#include <unistd.h>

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
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  _exit(1);
}

}  // namespace vora
