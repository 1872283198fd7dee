// The one way the program ends on a failure it does not handle: a missing
// resource or a file that cannot be written. No shutdown work is done.
#pragma once

#include <string>

namespace vora {

// Called before the message is written: puts the terminal back (set by start-up).
void SetFatalRestore(void (*restore)());

// Restores the terminal, writes "vora: <message>" on standard error, ends with status 1.
[[noreturn]] void FatalError(const std::string& message);

}  // namespace vora
