// The program's own files on the platform: writing a file whole through a fresh
// name renamed into place, deleting, the folder of the executable and the
// character set of the reader's texts. POSIX and Windows each build their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vora {

// Writes size bytes to fileName as raw bytes: first to a fresh file beside it,
// then renamed over it, so an existing file (or a link planted under that name)
// is replaced, never written through. "" on success, otherwise the reason; no
// fresh file is left behind either way.
std::string WriteFileReplacing(const std::string& fileName, const uint8_t* data, std::size_t size);

// True when name is an existing entry that is not a folder (a link is not followed).
bool IsExistingFile(const std::string& name);

// Deletes the file; the result is not examined.
void RemoveFile(const std::string& name);

// The folder of the running executable, ending in the path separator.
std::string ExecutableDirectory();

// Whether texts the program writes for the reader (a saved article) are UTF-8:
// the codeset of the environment's LC_CTYPE on POSIX; never on Windows, whose
// console and files use the code page.
bool EnvironmentIsUtf8();

}  // namespace vora
