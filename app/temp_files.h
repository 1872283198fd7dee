// The temporary files the program has on disk right now, and the private folder
// they live in. A termination signal removes them as shutdown would, so the list
// is kept in fixed storage that a signal handler can walk without allocating.
//
// The run's folder is held by a handle from the moment it is made: its files
// are made, replaced and removed relative to that handle, never through its
// name, so a folder swapped in under the same name neither receives nor loses
// a file.
#pragma once

#include <string>

namespace vora {

// Remember a path that now exists and is the program's own (a path inside
// the run's folder is kept relative to its handle).
void RegisterTemporaryFile(const std::string& path);
// The same for a folder of the program's own inside the run's folder:
// removed after the files.
void RegisterTemporaryFolder(const std::string& path);
// Forget a path (it was deleted, or is about to be).
void ForgetTemporaryFile(const std::string& path);
// Remember the run's folder and its handle (-1 where there is none): removed
// (when empty) after the files, and only while its name still names it.
// viaHandle, when not empty, is the name the program uses for it instead, one
// that reaches the folder through the handle (/proc/self/fd/N).
void RegisterRunFolder(const std::string& path, int fd = -1, const std::string& viaHandle = "");
// The run folder's handle, -1 before it is made.
int RunFolderFd();
// The name that reaches the run's folder through its handle, with a
// trailing '/' ("" where the system offers none): what the program reads and
// loads there then comes from the folder it made even if another is put in
// its place.
std::string RunFolderViaHandle();
// The path as a reader knows it: a path through the handle's name given with
// the folder's own path instead (for messages).
std::string ShownPath(const std::string& path);
// When path lies inside the run's folder (held by a handle): true, with the
// part after the folder in relative.
bool InRunFolder(const std::string& path, std::string& relative);
// Unlink every registered path, then remove the run's folder; async-signal-safe.
void RemoveTemporaryFilesNow();
// Gives up the mark that tells other runs this run's folder is in use (on
// Windows an open lock file inside it; nothing on POSIX), just before the
// folder goes. Safe on every way out; each platform's files module defines it.
void ReleaseRunFolderLock() noexcept;

// Makes this run's private folder (mode 0700) under $XDG_RUNTIME_DIR when that is
// a folder of ours, else under $TMPDIR, else /tmp (on Windows: in the reader's
// temporary folder, where folders that runs no longer alive left behind are
// removed first), registers it and returns it with a trailing separator.
// label, when not empty, becomes part of the folder's name ("node3" gives
// vora-node3-XXXXXX). On failure returns "" and sets error to a sentence
// naming the folder it tried and the reason. Each platform's files module
// defines it.
std::string MakeRunFolder(std::string& error, const std::string& label = "");

}  // namespace vora
