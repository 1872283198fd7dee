// The temporary files the program has on disk right now. A termination signal
// removes them as shutdown would, so the list is kept in fixed storage that a
// signal handler can walk without allocating.
#pragma once

#include <string>

// Remember a path that now exists and is the program's own.
void RegisterTemporaryFile(const std::string& path);
// Forget a path (it was deleted, or is about to be).
void ForgetTemporaryFile(const std::string& path);
// Unlink every registered path; async-signal-safe.
void RemoveTemporaryFilesNow();
