// Files written by their path, as the POSIX systems and the page's in-memory
// file system both take them: the part of the platforms' files modules that
// the two share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vora {

// The folder part of fileName, with its trailing '/' ("" when it has none).
std::string DirectoryOf(const std::string& fileName);

// WriteFileReplacing by the path alone: the bytes go to a fresh name in the
// same folder, which is then renamed over fileName, so an existing file or link
// there is replaced, never followed. Both names are registered as temporary
// files while they exist. "" when written, else the reason.
std::string WriteReplacingByName(const std::string& fileName, const uint8_t* data,
                                 std::size_t size);

}  // namespace vora
