// Reading, writing and opening file descriptors with the retries every caller
// needs: a call a signal interrupts (EINTR) is made again; and the few calls on
// a path by name. Only system calls, so everything here but CurrentFolder may
// also run in a signal handler. Paths are bytes on POSIX; on Windows they are
// UTF-8 and reach the system through its wide-character calls.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace vora {

// Writes all size bytes; false on an error (errno says which) or when the
// descriptor would block (a non-blocking one that is full).
bool WriteAll(int fd, const void* data, std::size_t size) noexcept;

// read(), again while interrupted: bytes read, 0 at the end, -1 on an error.
ssize_t ReadRetrying(int fd, void* buffer, std::size_t size) noexcept;

// open(), again while interrupted: the descriptor, or -1 with errno set.
int OpenRetrying(const char* path, int flags, mode_t mode = 0) noexcept;

// Deletes a file; 0 on success, -1 with errno set.
int RemovePath(const char* path) noexcept;
// Removes an empty folder; 0 on success, -1 with errno set.
int RemoveFolderPath(const char* path) noexcept;
// True when path names an existing entry that is not a folder.
bool IsFileNotFolder(const char* path) noexcept;
// The working folder, without a separator at its end; "" when it cannot be had.
std::string CurrentFolder();

// Flags for open() that mean the same on every platform. Every file the program
// reads or writes is raw bytes: the Windows C runtime opens files in text mode
// unless told otherwise (a Ctrl-Z ends the read, LF is written as CR LF).
#ifdef _WIN32
// Binary, and not inherited by child processes.
inline constexpr int kOpenRaw = O_BINARY | O_NOINHERIT;
// Windows files opened by name are not links the program would follow.
inline constexpr int kOpenNoFollow = 0;
#else
inline constexpr int kOpenRaw = O_CLOEXEC;
inline constexpr int kOpenNoFollow = O_NOFOLLOW;
#endif

}  // namespace vora
