// The temporary files the program has on disk right now, and the private folder
// they live in. A termination signal removes them as shutdown would, so the list
// is kept in fixed storage that a signal handler can walk without allocating.
#pragma once

#include <string>

namespace vora {

// Remember a path that now exists and is the program's own.
void RegisterTemporaryFile(const std::string& path);
// Forget a path (it was deleted, or is about to be).
void ForgetTemporaryFile(const std::string& path);
// Remember the run's folder: removed (when empty) after the files.
void RegisterRunFolder(const std::string& path);
// Unlink every registered path, then remove the run's folder; async-signal-safe.
void RemoveTemporaryFilesNow();
// Gives up the mark that tells other runs this run's folder is in use (on
// Windows an open lock file inside it; nothing on POSIX), just before the
// folder goes. Safe on every way out; each platform's files module defines it.
void ReleaseRunFolderLock() noexcept;

// Makes this run's private folder (mode 0700) under $XDG_RUNTIME_DIR when that is
// a folder of ours, else under $TMPDIR, else /tmp (on Windows: in the reader's
// temporary folder, where folders that runs no longer alive left behind are
// removed first), registers it and returns it with a trailing separator. On
// failure returns "" and sets error to a sentence naming the folder it tried and
// the reason. Each platform's files module defines it.
std::string MakeRunFolder(std::string& error);

}  // namespace vora
