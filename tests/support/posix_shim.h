// The few POSIX calls the unit tests use to make scratch files, for the Windows
// C runtime (force-included into every test on Windows). Scratch files are raw
// bytes there too: O_CLOEXEC, which the tests pass to open(), also asks for
// binary mode, as the program's own kOpenRaw (base/fd_io.h) does.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#ifndef O_CLOEXEC
#define O_CLOEXEC (O_BINARY | O_NOINHERIT)
#endif

// A fresh folder from a template ending in XXXXXX, as POSIX mkdtemp.
inline char* mkdtemp(char* tmpl) {
  const size_t n = strlen(tmpl) + 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char* p = tmpl + n - 7;
    for (int i = 0; i < 6; ++i) p[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[rand() % 36];
    if (_mkdir(tmpl) == 0) return tmpl;
  }
  return nullptr;
}

#ifdef __cplusplus
#include <cstddef>
// The C runtime counts bytes in an unsigned int; the tests pass sizes.
inline int write(int fd, const void* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size));
}
#endif
#endif
